/*
 * Answers reads from a local list and turns element writes into events for the server. A setter
 * leaves the list untouched, so a getter keeps returning the old element until applyEcho() brings
 * in a new list.
 */
#include "mirror/vectorproperty.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

namespace
{

// Writes handle, property name, index, value tag and value, in that order. The tag follows the C++
// type of the argument, not the declared type of the property: setInt(2, 5) sends index 2, the
// Integer tag and 5.
template<class T>
void sendSetVectorProperty(VectorProperty& property, int index, const T& value)
{
  auto message = Message::newEvent(Message::Command::SetVectorProperty);
  message->write<uint32_t>(property.object().handle());
  message->write(property.name().toLatin1());
  message->write(static_cast<uint32_t>(index));
  if constexpr(std::is_same_v<T, bool>)
  {
    message->write(ValueType::Boolean);
    message->write(value);
  }
  else if constexpr(std::is_same_v<T, int> || std::is_same_v<T, qint64>)
  {
    message->write(ValueType::Integer);
    // Widened so that int and qint64 arguments have the same 64-bit form on the wire.
    message->write(static_cast<int64_t>(value));
  }
  else if constexpr(std::is_same_v<T, double>)
  {
    message->write(ValueType::Float);
    message->write(value);
  }
  else
  {
    // A type without a branch above stops the build here instead of going out as text.
    static_assert(std::is_same_v<T, QString>);
    message->write(ValueType::String);
    message->write(value.toUtf8());
  }
  property.object().connection()->send(message);
}

}

VectorProperty::VectorProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags, const QList<QVariant>& values)
  : AbstractVectorProperty(object, name, type, flags)
  , m_values(values)
{
  setKind(Kind::VectorProperty);
}

// An index outside the list gives false, just like a stored false; check size() where the
// difference matters.
bool VectorProperty::getBool(int index) const
{
  return contains(index) ? m_values[index].toBool() : false;
}

int VectorProperty::getInt(int index) const
{
  return contains(index) ? m_values[index].toInt() : 0;
}

qint64 VectorProperty::getInt64(int index) const
{
  return contains(index) ? m_values[index].toLongLong() : 0;
}

double VectorProperty::getDouble(int index) const
{
  return contains(index) ? m_values[index].toDouble() : 0.0;
}

QString VectorProperty::getString(int index) const
{
  return contains(index) ? m_values[index].toString() : QString();
}

// Outside the list this gives an invalid QVariant, where the typed getters give false, zero or an
// empty string.
QVariant VectorProperty::getVariant(int index) const
{
  return contains(index) ? m_values[index] : QVariant();
}

void VectorProperty::setBool(int index, bool value)
{
  sendSetVectorProperty(*this, index, value);
}

void VectorProperty::setInt(int index, int value)
{
  sendSetVectorProperty(*this, index, value);
}

void VectorProperty::setInt64(int index, qint64 value)
{
  sendSetVectorProperty(*this, index, value);
}

void VectorProperty::setDouble(int index, double value)
{
  sendSetVectorProperty(*this, index, value);
}

void VectorProperty::setString(int index, const QString& value)
{
  sendSetVectorProperty(*this, index, value);
}

void VectorProperty::applyEcho(QList<QVariant> values)
{
  // Replaced before the signal, so receivers already read the new elements and size. The lists are
  // not compared: an echo with equal contents signals too.
  m_values = std::move(values);
  if(hasReceivers())
    emitValueChanged();
}
