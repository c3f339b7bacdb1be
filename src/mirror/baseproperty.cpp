#include "mirror/baseproperty.hpp"

const QString BaseProperty::enumOrSetNameEmpty;

BaseProperty::BaseProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags)
  : InterfaceItem(object, name)
  , m_type{type}
  , m_flags{flags}
{
}

void BaseProperty::connectNotify(const QMetaMethod& signal)
{
  m_hasReceivers = true;
  InterfaceItem::connectNotify(signal);
}
