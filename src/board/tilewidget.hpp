#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class Object;
class QTabWidget;
class SubObjectTab;

// The editor of one tile object (and of a booster): the tile's picture, the
// form of its uncategorised properties beside it, and below them one tab per
// category and per sub-object.
class TileWidget : public QWidget
{
public:
  TileWidget(std::shared_ptr<Object> object, QWidget* parent = nullptr);
  //! Withdraws the sub-object fetches, then deletes the pages before the
  //! object goes.
  ~TileWidget() override;

  //! Null when the object gave no tab.
  QTabWidget* tabWidget() const { return m_tabWidget; }

private:
  std::shared_ptr<Object> m_object;
  QTabWidget* m_tabWidget;
  std::vector<std::unique_ptr<SubObjectTab>> m_subObjectTabs;
};
