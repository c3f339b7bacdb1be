#include "mirror/baseproperty.hpp"

#include <QMetaMethod>

#include "mirror/object.hpp"

// Qt's private headers, where installed: where the connection data lies
// and how it is laid out.
#if __has_include(<QtCore/private/qobject_p.h>)
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qobject_p_p.h>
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
  // An emission reads the connection data, then the signal vector and the
  // signal's list of connections, then the connection and its slot object,
  // each only once the one before it has arrived. A property's first
  // connection makes them all at once, next to each other on the heap: the
  // slot object, the connection, the connection data, the signal vector. So
  // where they then lie is known from the data's place, and they are fetched
  // while the emission waits for the data itself: the vector's list for all
  // signals (its count shares that line or the data's) and the list of
  // valueChanged(), the connection's fields from its next pointer to its
  // flags, and the call of a slot object of a small functor. Where they lie
  // elsewhere (later connections, a heap that gave other places), the
  // fetches are wasted. Into the second-level cache only: fetching them
  // into the first competes with the processor's own fetching ahead when
  // echoes come in a steady order.
  struct Offsets
  {
    ptrdiff_t allSignals;
    ptrdiff_t signal;
    ptrdiff_t connectionFirst;
    ptrdiff_t connectionLast;
    ptrdiff_t slotCall;
  };
  static const Offsets offsets = [this]()
  {
    // a heap block: 8 bytes of header before it, 16-byte aligned
    const auto block = [](size_t size) { return static_cast<ptrdiff_t>((size + 8 + 15) / 16 * 16); };
    const ptrdiff_t allSignals = block(sizeof(QObjectPrivate::ConnectionData)) + static_cast<ptrdiff_t>(sizeof(QObjectPrivate::SignalVector));
    const int index = QObjectPrivate::get(this)->signalIndex("valueChanged()");
    const ptrdiff_t connection = -block(sizeof(QObjectPrivate::Connection));
    // a slot object holding a functor of one pointer: its call function
    const ptrdiff_t slot = connection - block(sizeof(QtPrivate::QSlotObjectBase) + sizeof(void*)) + static_cast<ptrdiff_t>(sizeof(void*));
    return Offsets{allSignals, allSignals + static_cast<ptrdiff_t>(sizeof(QObjectPrivate::ConnectionList)) * (index + 1),
      connection + static_cast<ptrdiff_t>(2 * sizeof(void*)), connection + static_cast<ptrdiff_t>(sizeof(QObjectPrivate::Connection)) - 1, slot};
  }();
  // addresses, not pointers into the data: some lie outside it
  if(const auto data = reinterpret_cast<uintptr_t>(QObjectPrivate::get(this)->connections.loadRelaxed()))
    for(const ptrdiff_t offset : {offsets.allSignals, offsets.signal, offsets.connectionFirst, offsets.connectionLast, offsets.slotCall})
      __builtin_prefetch(reinterpret_cast<const void*>(data + static_cast<uintptr_t>(offset)), 0, 1);
#endif
  Q_EMIT valueChanged();
}
