#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class InterfaceItem;

// The items of one object by name, remembering the order they were added in.
// Does not own them: they are the object's QObject children.
class InterfaceItems
{
public:
  //! Stores the item under its name (replacing an item of equal name) and
  //! appends the name to the order.
  void add(InterfaceItem& item);
  void clear();

  InterfaceItem* find(const QString& name) const { return m_items.value(name, nullptr); }
  int size() const { return static_cast<int>(m_items.size()); }

  //! The items in the order they were added.
  std::vector<InterfaceItem*> items() const;
  //! The items whose Category attribute is category (none: the empty text).
  std::vector<InterfaceItem*> items(const QString& category) const;
  //! The distinct categories of items(), in order of first appearance.
  QStringList categories() const;

private:
  QMap<QString, InterfaceItem*> m_items;
  QStringList m_order;
};
