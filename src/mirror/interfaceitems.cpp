#include "mirror/interfaceitems.hpp"

#include "mirror/interfaceitem.hpp"

void InterfaceItems::add(InterfaceItem& item)
{
  m_items.insert(item.name(), &item);
  m_order.append(item.name());
}

void InterfaceItems::clear()
{
  m_items.clear();
  m_order.clear();
}

std::vector<InterfaceItem*> InterfaceItems::items() const
{
  std::vector<InterfaceItem*> result;
  result.reserve(static_cast<size_t>(m_order.size()));
  for(const auto& name : m_order)
    if(auto it = m_items.constFind(name); it != m_items.cend())
      result.push_back(it.value());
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
