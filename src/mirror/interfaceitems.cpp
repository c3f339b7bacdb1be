#include "mirror/interfaceitems.hpp"

#include "mirror/interfaceitem.hpp"

#include <algorithm>

namespace
{
// The same key for a name held as text and as Latin-1 bytes off the wire.
uint32_t nameKey(QStringView name)
{
  uint32_t key = static_cast<uint32_t>(name.size());
  for(QChar c : name)
    key = key * 31u + c.unicode();
  return key;
}

uint32_t nameKey(QLatin1StringView name)
{
  uint32_t key = static_cast<uint32_t>(name.size());
  for(char c : name)
    key = key * 31u + static_cast<unsigned char>(c);
  return key;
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

InterfaceItems::Entry InterfaceItems::entry(InterfaceItem* item, BaseProperty::Kind kind)
{
  static_assert(alignof(InterfaceItem) > kindMask && static_cast<uintptr_t>(BaseProperty::Kind::ObjectVectorProperty) <= kindMask);
  return {reinterpret_cast<uintptr_t>(item) | static_cast<uintptr_t>(kind)};
}

void InterfaceItems::add(InterfaceItem& item)
{
  const uint32_t key = nameKey(QStringView(item.name()));
  const auto* property = qobject_cast<const BaseProperty*>(&item);
  const BaseProperty::Kind kind = property ? property->kind() : BaseProperty::Kind::Other;
  for(size_t i = 0; i < m_entries.size(); ++i)
    if(m_keys[i] == key && m_entries[i].item()->name() == item.name())
      m_entries[i] = entry(&item, kind);
  m_keys.push_back(key);
  m_entries.push_back(entry(&item, kind));
}

void InterfaceItems::clear()
{
  m_keys.clear();
  m_entries.clear();
}

void InterfaceItems::shrink()
{
  m_keys.shrink_to_fit();
  m_entries.shrink_to_fit();
}

template<class Name>
InterfaceItem* InterfaceItems::findItem(Name name, BaseProperty::Kind* kind) const
{
  const uint32_t key = nameKey(name);
  for(size_t i = 0; i < m_keys.size(); ++i)
    if(m_keys[i] == key && sameName(m_entries[i].item()->name(), name))
    {
      if(kind)
        *kind = m_entries[i].kind();
      return m_entries[i].item();
    }
  return nullptr;
}

InterfaceItem* InterfaceItems::find(const QString& name) const
{
  return findItem(QStringView(name));
}

InterfaceItem* InterfaceItems::find(QLatin1StringView name) const
{
  return findItem(name);
}

InterfaceItem* InterfaceItems::find(QLatin1StringView name, BaseProperty::Kind& kind) const
{
  return findItem(name, &kind);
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
