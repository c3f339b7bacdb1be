#pragma once

#include <QWidget>

class InterfaceItem;
class QHBoxLayout;
class QLabel;
class QToolButton;

// Left cell of a form row: the item's translated name and, when the item has
// a help text, a small help button carrying it as tool tip. Follows the
// item's Visible, DisplayName and Help attributes.
class InterfaceItemNameLabel : public QWidget
{
  Q_OBJECT

public:
  InterfaceItemNameLabel(InterfaceItem& item, QWidget* parent = nullptr);

  QLabel* label() const { return m_label; }
  //! Null while the item has no help button.
  QToolButton* helpButton() const { return m_helpButton; }

private:
  void createHelpButton(const QString& helpText);

  InterfaceItem& m_item;
  QHBoxLayout* m_layout;
  QLabel* m_label;
  QToolButton* m_helpButton = nullptr;
};
