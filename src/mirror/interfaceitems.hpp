#pragma once

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QList>
#include <QSet>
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
  // A name as the look-up compares it. A name of up to 15 Latin-1
  // characters is its key: its bytes and its length. A longer one (or one
  // beyond Latin-1) has a hash and its length, and a match is confirmed by
  // comparing the text.
  struct Key
  {
    uint64_t low = 0;
    uint64_t high = 0;

    friend bool operator==(const Key&, const Key&) = default;
    friend size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.low, key.high); }
  };
  //! Key lists by their keys: the mirrors of one class share theirs. The
  //! list shared last is tried first, mirrors of a class mostly coming
  //! together.
  struct SharedKeys
  {
    QSet<QList<Key>> lists;
    QList<Key> last;
  };

  //! Stores the item under its name (replacing an item of equal name) and
  //! appends the name to the order.
  void add(InterfaceItem& item, const SharedKeys& shared);
  void clear();
  //! Frees what was reserved beyond the items added, and takes the keys from
  //! shared when an equal list is there (puts them there otherwise): for an
  //! object complete.
  void shrink(SharedKeys& shared);

  //! The item added last under that name, or null.
  InterfaceItem* find(const QString& name) const;
  int size() const;

  //! Clears the marks of the item's entries: a receiver was connected to it.
  void receiverConnected(const InterfaceItem& item);

  //! The items in the order they were added.
  std::vector<InterfaceItem*> items() const;
  //! The items whose Category attribute is category (none: the empty text).
  std::vector<InterfaceItem*> items(const QString& category) const;
  //! The distinct categories of items(), in order of first appearance.
  QStringList categories() const;

  class View;
  //! Where the keys and entries lie now: valid until an item is added or
  //! the items are cleared or shrunk.
  View view();

private:
  // One entry per add(), in order: the item, with its property kind in the
  // low bits of its pointer, or a kind of its own for a plain Property or
  // UnitProperty. A name added again points its earlier entries at the newer
  // item too.
  struct Entry
  {
    uintptr_t bits;

    InterfaceItem* item() const { return reinterpret_cast<InterfaceItem*>(bits & ~tagMask); }
    bool plain() const { return (bits & tagMask) >= plainUnitTag; }
    BaseProperty::Kind kind() const
    {
      const uintptr_t tag = bits & tagMask;
      return tag == plainTag ? BaseProperty::Kind::Property : tag == plainUnitTag ? BaseProperty::Kind::UnitProperty : static_cast<BaseProperty::Kind>(tag);
    }
  };
  static constexpr uintptr_t tagMask = 7;
  static constexpr uintptr_t plainUnitTag = 6;
  static constexpr uintptr_t plainTag = 7;
  // Not plain when added: the first echo, read in full, marks a plain
  // property, and the decoder reads no value of the item for it.
  static Entry entry(InterfaceItem* item, BaseProperty::Kind kind, bool plain = false);
  static Entry updatedEntry(Entry e);

  template<class Name>
  static qsizetype indexOfName(const Key* keys, const Entry* entries, qsizetype count, Name name);

  // Searched straight through: the keys alone, a few dozen of them in a few
  // lines that the mirrors of a class share (so mostly cached), and only a
  // long name whose key matches has its text compared. The entries' keys
  // are the first of m_keys; while the items are read it may hold more.
  QList<Key> m_keys;
  std::vector<Entry> m_entries;
};

// The items of an object as the echo dispatcher reads them: kept beside the
// object's handle, so that a look-up reads neither the object nor its list
// before the keys and entries.
class InterfaceItems::View
{
public:
  //! The entry of a name as it came off the wire, or -1.
  qsizetype indexOf(QLatin1StringView name) const;
  InterfaceItem* itemAt(qsizetype index) const { return m_entries[index].item(); }
  BaseProperty::Kind kindAt(qsizetype index) const { return m_entries[index].kind(); }
  //! A Property or UnitProperty without receivers holding a bool, integer
  //! or double (see Property::isPlain()): an echo of such a value (and unit)
  //! may be written over it without reading it first.
  bool isPlainAt(qsizetype index) const { return m_entries[index].plain(); }
  //! Sets the entry's mark again from its property, after an echo that may
  //! have changed the type of its value.
  void updatePlainAt(qsizetype index) const;

private:
  friend class InterfaceItems;
  const Key* m_keys = nullptr;
  Entry* m_entries = nullptr;
  qsizetype m_count = 0;
};

