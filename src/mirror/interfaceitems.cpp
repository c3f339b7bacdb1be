#include "mirror/interfaceitems.hpp"

#include "mirror/interfaceitem.hpp"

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
}

void InterfaceItems::add(InterfaceItem& item)
{
  const uint32_t key = nameKey(QStringView(item.name()));
  for(size_t i = 0; i < m_keys.size(); ++i)
    if(m_keys[i] == key && m_items[i]->name() == item.name())
      m_items[i] = &item;
  m_keys.push_back(key);
  m_items.push_back(&item);
}

void InterfaceItems::clear()
{
  m_keys.clear();
  m_items.clear();
}

template<class Name>
InterfaceItem* InterfaceItems::findItem(Name name) const
{
  const uint32_t key = nameKey(name);
  for(size_t i = 0; i < m_keys.size(); ++i)
    if(m_keys[i] == key && m_items[i]->name() == name)
      return m_items[i];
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

int InterfaceItems::size() const
{
  // distinct names, as a map by name would count them
  int count = 0;
  for(size_t i = 0; i < m_items.size(); ++i)
  {
    bool earlier = false;
    for(size_t j = 0; j < i && !earlier; ++j)
      earlier = m_keys[j] == m_keys[i] && m_items[j]->name() == m_items[i]->name();
    if(!earlier)
      ++count;
  }
  return count;
}

std::vector<InterfaceItem*> InterfaceItems::items() const
{
  return m_items;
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
