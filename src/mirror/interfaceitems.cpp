#include "mirror/interfaceitems.hpp"

#include "mirror/interfaceitem.hpp"
#include "mirror/property.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
constexpr qsizetype keyedLength = 15;
constexpr uint64_t hashedMark = uint64_t(0xff) << 56;

// The same key for a name held as text and as Latin-1 bytes off the wire,
// put together in registers (bytes stored and read back as words would wait
// on the store).
template<class Char>
InterfaceItems::Key keyOf(const Char* name, qsizetype size)
{
  using Unit = std::make_unsigned_t<Char>;
  if(size <= keyedLength)
  {
    uint64_t low = 0;
    uint64_t high = static_cast<uint64_t>(size) << 56;
    uint32_t units = 0;
    const qsizetype first = size < 8 ? size : 8;
    if constexpr(sizeof(Char) == 1)
    {
      if(first == 8)
        std::memcpy(&low, name, 8);
      else
        for(qsizetype i = 0; i < first; ++i)
          low |= static_cast<uint64_t>(static_cast<Unit>(name[i])) << (8 * i);
    }
    else
      for(qsizetype i = 0; i < first; ++i)
      {
        const Unit c = static_cast<Unit>(name[i]);
        units |= c;
        low |= static_cast<uint64_t>(c & 0xff) << (8 * i);
      }
    for(qsizetype i = 8; i < size; ++i)
    {
      const Unit c = static_cast<Unit>(name[i]);
      units |= c;
      high |= static_cast<uint64_t>(c & 0xff) << (8 * (i - 8));
    }
    if(units <= 0xff)
      return {low, high};
  }
  uint64_t hash = 0;
  for(qsizetype i = 0; i < size; ++i)
    hash = hash * 31u + static_cast<Unit>(name[i]);
  return {hash, hashedMark | static_cast<uint32_t>(size)};
}

static_assert(sizeof(InterfaceItems::Key) == 16);

InterfaceItems::Key keyOf(QStringView name)
{
  return keyOf(name.utf16(), name.size());
}

InterfaceItems::Key keyOf(QLatin1StringView name)
{
  return keyOf(name.data(), name.size());
}

// A short Latin-1 name's key is the name.
bool isWholeName(const InterfaceItems::Key& key)
{
  return (key.high & hashedMark) != hashedMark;
}

// Names compared as they are held: the item's text against the same text or
// against Latin-1 bytes off the wire, one character per byte.
bool sameName(const QString& name, QStringView other)
{
  return name == other;
}

bool sameName(const QString& name, QLatin1StringView other)
{
  if(name.size() != other.size())
    return false;
  const char16_t* a = QStringView(name).utf16();
  const char* b = other.data();
  for(qsizetype i = 0; i < other.size(); ++i)
    if(a[i] != static_cast<unsigned char>(b[i]))
      return false;
  return true;
}
}

InterfaceItems::Entry InterfaceItems::entry(InterfaceItem* item, BaseProperty::Kind kind, bool plain)
{
  static_assert(alignof(InterfaceItem) > tagMask && static_cast<uintptr_t>(BaseProperty::Kind::ObjectVectorProperty) < plainUnitTag);
  const uintptr_t tag = !plain ? static_cast<uintptr_t>(kind) : kind == BaseProperty::Kind::UnitProperty ? plainUnitTag : plainTag;
  return {reinterpret_cast<uintptr_t>(item) | tag};
}

InterfaceItems::Entry InterfaceItems::updatedEntry(Entry e)
{
  const BaseProperty::Kind kind = e.kind();
  const bool scalar = kind == BaseProperty::Kind::Property || kind == BaseProperty::Kind::UnitProperty;
  return entry(e.item(), kind, scalar && static_cast<const Property*>(e.item())->isPlain());
}

void InterfaceItems::receiverConnected(const InterfaceItem& item)
{
  for(auto& e : m_entries)
    if(e.item() == &item)
      e = entry(e.item(), e.kind(), false);
}

void InterfaceItems::add(InterfaceItem& item, const SharedKeys& shared)
{
  const Key key = keyOf(QStringView(item.name()));
  const auto* property = qobject_cast<const BaseProperty*>(&item);
  const BaseProperty::Kind kind = property ? property->kind() : BaseProperty::Kind::Other;
  const auto count = static_cast<qsizetype>(m_entries.size());
  for(qsizetype i = 0; i < count; ++i)
    if(m_keys.at(i) == key && m_entries[static_cast<size_t>(i)].item()->name() == item.name())
      m_entries[static_cast<size_t>(i)] = entry(&item, kind);
  // The keys of the last class read are taken as they are while the names
  // follow them: the mirrors of a class make no key list of their own.
  if(count == 0 && m_keys.isEmpty())
    m_keys = shared.last;
  if(count < m_keys.size() && m_keys.at(count) != key)
    m_keys.resize(count);
  if(count == m_keys.size())
    m_keys.push_back(key);
  m_entries.push_back(entry(&item, kind));
}

void InterfaceItems::clear()
{
  m_keys = QList<Key>();
  m_entries.clear();
}

void InterfaceItems::shrink(SharedKeys& shared)
{
  m_entries.shrink_to_fit();
  const auto count = static_cast<qsizetype>(m_entries.size());
  if(count == 0)
  {
    m_keys = QList<Key>();
    return;
  }
  if(m_keys.size() != count)
    m_keys.resize(count);
  if(m_keys.isSharedWith(shared.last))
    return;
  if(m_keys == shared.last)
    m_keys = shared.last;
  else
  {
    m_keys.squeeze();
    m_keys = *shared.lists.insert(m_keys);
    shared.last = m_keys;
  }
}

template<class Name>
qsizetype InterfaceItems::indexOfName(const Key* keys, const Entry* entries, qsizetype count, Name name)
{
  const Key key = keyOf(name);
  const bool whole = isWholeName(key);
  // the keys are mostly cached, being shared, the entries of this object
  // mostly not: fetched while the keys are compared
  const char* lines = reinterpret_cast<const char*>(entries);
  for(qsizetype offset = 0; offset < count * qsizetype(sizeof(Entry)) && offset < 256; offset += 64)
    __builtin_prefetch(lines + offset);
  for(qsizetype i = 0; i < count; ++i)
    if(keys[i] == key && (whole || sameName(entries[i].item()->name(), name)))
      return i;
  return -1;
}

InterfaceItem* InterfaceItems::find(const QString& name) const
{
  const qsizetype i = indexOfName(m_keys.constData(), m_entries.data(), static_cast<qsizetype>(m_entries.size()), QStringView(name));
  return i < 0 ? nullptr : m_entries[static_cast<size_t>(i)].item();
}

InterfaceItems::View InterfaceItems::view()
{
  View view;
  view.m_keys = m_keys.constData();
  view.m_entries = m_entries.data();
  view.m_count = static_cast<qsizetype>(m_entries.size());
  return view;
}

[[gnu::hot]] qsizetype InterfaceItems::View::indexOf(QLatin1StringView name) const
{
  return indexOfName(m_keys, m_entries, m_count, name);
}

void InterfaceItems::View::updatePlainAt(qsizetype index) const
{
  m_entries[index] = updatedEntry(m_entries[index]);
}

int InterfaceItems::size() const
{
  // distinct names, as a map by name would count them: the entries of a
  // name all point at its newest item
  int count = 0;
  for(auto it = m_entries.begin(); it != m_entries.end(); ++it)
    if(std::none_of(m_entries.begin(), it, [&](const Entry& earlier) { return earlier.item() == it->item(); }))
      ++count;
  return count;
}

std::vector<InterfaceItem*> InterfaceItems::items() const
{
  std::vector<InterfaceItem*> result;
  result.reserve(m_entries.size());
  for(const auto& entry : m_entries)
    result.push_back(entry.item());
  return result;
}

std::vector<InterfaceItem*> InterfaceItems::items(const QString& category) const
{
  std::vector<InterfaceItem*> result;
  for(auto* item : items())
    if(item->getAttributeString(AttributeName::Category, QString()) == category)
      result.push_back(item);
  return result;
}

QStringList InterfaceItems::categories() const
{
  QStringList result;
  for(auto* item : items())
  {
    const QString category = item->getAttributeString(AttributeName::Category, QString());
    if(!result.contains(category))
      result.append(category);
  }
  return result;
}
