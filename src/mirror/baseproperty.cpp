#include "mirror/baseproperty.hpp"

#include <QMetaMethod>

#include "mirror/object.hpp"

// Qt's private header, where installed: where the connection data lies.
#if __has_include(<QtCore/private/qobject_p.h>)
#include <QtCore/private/qobject_p.h>
#define MORV_QT_PRIVATE 1
#else
#define MORV_QT_PRIVATE 0
#endif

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

void BaseProperty::emitValueChanged()
{
#if MORV_QT_PRIVATE
  // An emission reads the connection data, then the signal vector, then the
  // signal's list of connections, each only once the one before it has
  // arrived. The vector is made with the first connection, right after the
  // connection data, so the lines after that data are fetched now, while the
  // emission waits for the data itself (a vector elsewhere costs three
  // wasted fetches). Into the second-level cache only: fetching them into
  // the first competes with the processor's own fetching ahead when echoes
  // come in a steady order.
  if(const char* data = reinterpret_cast<const char*>(QObjectPrivate::get(this)->connections.loadRelaxed()))
    for(int offset = 64; offset <= 192; offset += 64)
      __builtin_prefetch(data + offset, 0, 1);
#endif
  Q_EMIT valueChanged();
}
