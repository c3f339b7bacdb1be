#include "mirror/baseproperty.hpp"

#include <QMetaMethod>

#include "mirror/object.hpp"

const QString BaseProperty::enumOrSetNameEmpty;

BaseProperty::BaseProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags)
  : InterfaceItem(object, name)
  , m_type{type}
  , m_flags{flags}
{
}

void BaseProperty::connectNotify(const QMetaMethod& signal)
{
  m_receivers |= receiverOf(signal);
  object().m_interfaceItems.receiverConnected(*this);
  InterfaceItem::connectNotify(signal);
}

BaseProperty::Receiver BaseProperty::receiverOf(const QMetaMethod& signal) const
{
  static const QMetaMethod valueChangedSignal = QMetaMethod::fromSignal(&BaseProperty::valueChanged);
  return signal == valueChangedSignal ? ValueChangedReceiver : OtherReceiver;
}
