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
  // One entry per add(), in order: the item, its property kind in the low
  // bits of its pointer, and a hash of its name. A name added again points
  // its earlier entries at the newer item too.
  struct Entry
  {
    uintptr_t bits;

    InterfaceItem* item() const { return reinterpret_cast<InterfaceItem*>(bits & ~kindMask); }
    BaseProperty::Kind kind() const { return static_cast<BaseProperty::Kind>(bits & kindMask); }
  };
  static constexpr uintptr_t kindMask = 7;
  static Entry entry(InterfaceItem* item, BaseProperty::Kind kind);

  template<class Name>
  InterfaceItem* findItem(Name name, BaseProperty::Kind* kind = nullptr) const;

  // Searched straight through: the keys alone, a few dozen of them in a
  // line or two, and only an item whose key matches has its name compared.
  std::vector<uint32_t> m_keys;
  std::vector<Entry> m_entries;
};
