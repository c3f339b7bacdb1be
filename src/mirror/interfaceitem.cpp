/*
 * Stores attributes as a short list of name and value pairs and answers the typed getters from it.
 * Each getter goes through findAttribute() and falls back to its default only when the name is
 * absent. The display and help texts take a translation key from the attributes, or build one from
 * the owner's class id and the item name, and look it up in Locale. updateAttribute() changes or
 * appends a single pair and announces it.
 */
#include "mirror/interfaceitem.hpp"

#include <algorithm>

#include "foundation/locale.hpp"
#include "mirror/object.hpp"

InterfaceItem::InterfaceItem(Object& object, const QString& name)
  : QObject(&object)
  , m_name{name}
{
}

Object& InterfaceItem::object()
{
  // The constructor takes an Object as parent, which makes the unchecked cast valid; reparenting
  // the item to another kind of QObject would break it.
  return *static_cast<Object*>(parent());
}

const Object& InterfaceItem::object() const
{
  return *static_cast<const Object*>(parent());
}

QMap<AttributeName, QVariant> InterfaceItem::attributes() const
{
  QMap<AttributeName, QVariant> map;
  for(const auto& [name, value] : std::as_const(m_attributes))
    map.insert(name, value);
  return map;
}

// The pointer leads into the list, so use it before the attributes change again.
const QVariant* InterfaceItem::findAttribute(AttributeName name) const
{
  for(const auto& attribute : std::as_const(m_attributes))
    if(attribute.first == name)
      return &attribute.second;
  return nullptr;
}

QVariant InterfaceItem::getAttribute(AttributeName name, const QVariant& defaultValue) const
{
  const QVariant* value = findAttribute(name);
  return value ? *value : defaultValue;
}

bool InterfaceItem::getAttributeBool(AttributeName name, bool defaultValue) const
{
  const QVariant* value = findAttribute(name);
  return value ? value->toBool() : defaultValue;
}

int InterfaceItem::getAttributeInt(AttributeName name, int defaultValue) const
{
  const QVariant* value = findAttribute(name);
  return value ? value->toInt() : defaultValue;
}

qint64 InterfaceItem::getAttributeInt64(AttributeName name, qint64 defaultValue) const
{
  const QVariant* value = findAttribute(name);
  return value ? value->toLongLong() : defaultValue;
}

double InterfaceItem::getAttributeDouble(AttributeName name, double defaultValue) const
{
  const QVariant* value = findAttribute(name);
  return value ? value->toDouble() : defaultValue;
}

QString InterfaceItem::getAttributeString(AttributeName name, const QString& defaultValue) const
{
  const QVariant* value = findAttribute(name);
  return value ? value->toString() : defaultValue;
}

QString InterfaceItem::displayName() const
{
  const QVariant* value = findAttribute(AttributeName::DisplayName);
  const QString key = value ? value->toString() : object().classId() + QLatin1Char(':') + m_name;
  return Locale::tr(key);
}

QString InterfaceItem::helpText() const
{
  // A Help attribute is the complete key; the other two sources get "/help" appended, for example
  // "board:add_tile/help".
  QString key;
  if(const QVariant* help = findAttribute(AttributeName::Help))
    key = help->toString();
  else if(const QVariant* dn = findAttribute(AttributeName::DisplayName))
    key = dn->toString() + QStringLiteral("/help");
  else
    key = object().classId() + QLatin1Char(':') + m_name + QStringLiteral("/help");

  if(!Locale::instance)
    return {};
  const QString text = Locale::instance->translate(key);
  // A key without a translation is recognised by coming back unchanged.
  return text == key ? QString() : text;
}

void InterfaceItem::updateAttribute(AttributeName name, const QVariant& value)
{
  // writes through the list's non-const access, which copies a shared list first
  auto it = std::find_if(m_attributes.cbegin(), m_attributes.cend(), [name](const Attribute& attribute) { return attribute.first == name; });
  if(it != m_attributes.cend())
    m_attributes[it - m_attributes.cbegin()].second = value;
  else
    m_attributes.append({name, value});
  // Emitted even when the new value equals the old one.
  Q_EMIT attributeChanged(name, value);
}
