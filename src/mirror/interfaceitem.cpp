#include "mirror/interfaceitem.hpp"

#include "foundation/locale.hpp"
#include "mirror/object.hpp"

InterfaceItem::InterfaceItem(Object& object, const QString& name)
  : QObject(&object)
  , m_name{name}
{
}

Object& InterfaceItem::object()
{
  return *static_cast<Object*>(parent());
}

const Object& InterfaceItem::object() const
{
  return *static_cast<const Object*>(parent());
}

QVariant InterfaceItem::getAttribute(AttributeName name, const QVariant& defaultValue) const
{
  return m_attributes.value(name, defaultValue);
}

bool InterfaceItem::getAttributeBool(AttributeName name, bool defaultValue) const
{
  const auto it = m_attributes.constFind(name);
  return it != m_attributes.cend() ? it->toBool() : defaultValue;
}

int InterfaceItem::getAttributeInt(AttributeName name, int defaultValue) const
{
  const auto it = m_attributes.constFind(name);
  return it != m_attributes.cend() ? it->toInt() : defaultValue;
}

qint64 InterfaceItem::getAttributeInt64(AttributeName name, qint64 defaultValue) const
{
  const auto it = m_attributes.constFind(name);
  return it != m_attributes.cend() ? it->toLongLong() : defaultValue;
}

double InterfaceItem::getAttributeDouble(AttributeName name, double defaultValue) const
{
  const auto it = m_attributes.constFind(name);
  return it != m_attributes.cend() ? it->toDouble() : defaultValue;
}

QString InterfaceItem::getAttributeString(AttributeName name, const QString& defaultValue) const
{
  const auto it = m_attributes.constFind(name);
  return it != m_attributes.cend() ? it->toString() : defaultValue;
}

QString InterfaceItem::displayName() const
{
  const auto it = m_attributes.constFind(AttributeName::DisplayName);
  const QString key = it != m_attributes.cend() ? it->toString() : object().classId() + QLatin1Char(':') + m_name;
  return Locale::tr(key);
}

QString InterfaceItem::helpText() const
{
  QString key;
  if(auto it = m_attributes.constFind(AttributeName::Help); it != m_attributes.cend())
    key = it->toString();
  else if(auto dn = m_attributes.constFind(AttributeName::DisplayName); dn != m_attributes.cend())
    key = dn->toString() + QStringLiteral("/help");
  else
    key = object().classId() + QLatin1Char(':') + m_name + QStringLiteral("/help");

  if(!Locale::instance)
    return {};
  const QString text = Locale::instance->translate(key);
  return text == key ? QString() : text;
}

void InterfaceItem::updateAttribute(AttributeName name, const QVariant& value)
{
  m_attributes.insert(name, value);
  Q_EMIT attributeChanged(name, value);
}
