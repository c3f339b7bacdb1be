#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "mirror/baseproperty.hpp"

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
  //! Frees what was reserved beyond the items added: for an object complete.
  void shrink();

  //! The item added last under that name, or null.
  InterfaceItem* find(const QString& name) const;
  //! The same for a name as it came off the wire, without converting it;
  //! kind tells the class of a property, Other for every other item.
  InterfaceItem* find(QLatin1StringView name) const;
  InterfaceItem* find(QLatin1StringView name, BaseProperty::Kind& kind) const;
  int size() const;

  //! The items in the order they were added.
  std::vector<InterfaceItem*> items() const;
  //! The items whose Category attribute is category (none: the empty text).
  std::vector<InterfaceItem*> items(const QString& category) const;
  //! The distinct categories of items(), in order of first appearance.
  QStringList categories() const;

private:
  // One entry per add(), in order: the item and a hash of its name. A name
  // added again points its earlier entries at the newer item too.
  struct Entry
  {
    uint32_t key;
    BaseProperty::Kind kind; // in the padding before the pointer
    InterfaceItem* item;
  };

  template<class Name>
  InterfaceItem* findItem(Name name, BaseProperty::Kind* kind = nullptr) const;

  // Searched straight through: an object has a few dozen items, the keys sit
  // beside the pointers in a few cache lines read in order, and only an item
  // whose key matches has its name compared.
  std::vector<Entry> m_entries;
};
