#pragma once

#include <QItemDelegate>

#include "lists/stackedobjectlistwidget.hpp"

// The world's interfaces as cards in a stacked list, with the add-interface
// wizard among the classes to create.
class InterfaceListWidget : public StackedObjectListWidget
{
public:
  InterfaceListWidget(const ObjectPtr& object, QWidget* parent = nullptr);
};

// A card of the interface list: the class icon, the name above the id, and
// the state with its icon on the right. Reads the columns id, name, state
// and class id of the row.
class InterfaceListItemDelegate : public QItemDelegate
{
public:
  static constexpr int iconSize = 40;
  static constexpr int stateIconSize = 16;

  using QItemDelegate::QItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  //! The icon of an interface state, or "" for a state that is not a plain name.
  static QString stateIconFile(const QString& state);
};
