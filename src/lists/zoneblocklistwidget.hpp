#pragma once

#include <QMap>
#include <QPointer>

#include "board/color.hpp"
#include "lists/objectlistwidget.hpp"

class BlockHighlight;

// The blocks of a zone; its highlight tool shows every block of the zone on
// every board in one colour of the shared block highlight.
class ZoneBlockListWidget : public ObjectListWidget
{
public:
  //! On the main window's block highlight.
  ZoneBlockListWidget(const ObjectPtr& list, QWidget* parent = nullptr);
  ZoneBlockListWidget(const ObjectPtr& list, BlockHighlight* highlight, QWidget* parent = nullptr);
  //! Takes its highlight away and gives its colour back.
  ~ZoneBlockListWidget() override;

  QAction* highlightAction() const { return m_highlightAction; }
  Color highlightColor() const { return m_highlightColor; }
  //! The blocks this list highlights, each with the colour it was added in.
  const QMap<QString, Color>& highlightedBlocks() const { return m_highlightedBlocks; }

  //! Brings the highlight in line with the action and the table's rows.
  void updateHighlight();

protected:
  void setTableModel(const std::shared_ptr<TableModel>& model) override;

private:
  //! Null once its owner deleted it, so a late close touches nothing.
  QPointer<BlockHighlight> m_highlight;
  Color m_highlightColor = Color::None;
  // a block added while the pool was exhausted keeps Color::None and is
  // removed with it, also after the list got a colour later
  QMap<QString, Color> m_highlightedBlocks;
  QAction* m_highlightAction = nullptr;
};
