/*
 * Sends new values for a property to the server and takes in the values that come back. The
 * setters only build and send a SetProperty message, as an event or, with a callback, as a
 * request; m_value stays as it is until applyEcho() stores a value and emits the signals that have
 * receivers. Storing reuses the memory of the old value where it is not shared.
 */
#include "mirror/property.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "protocol/message.hpp"

namespace
{

// Writes the type tag first and then the value. An int is widened, so int and int64_t produce the
// same bytes, and a type without a branch here fails to compile.
template<class T>
void writeValue(Message& message, const T& value)
{
  if constexpr(std::is_same_v<T, bool>)
  {
    message.write(ValueType::Boolean);
    message.write(value);
  }
  else if constexpr(std::is_same_v<T, int> || std::is_same_v<T, int64_t>)
  {
    message.write(ValueType::Integer);
    message.write(static_cast<int64_t>(value));
  }
  else if constexpr(std::is_same_v<T, double>)
  {
    message.write(ValueType::Float);
    message.write(value);
  }
  else
  {
    static_assert(std::is_same_v<T, QString>);
    message.write(ValueType::String);
    message.write(value.toUtf8());
  }
}

// Events and requests share this layout: handle, name, type tag, value. The name goes out as
// Latin-1, while a text value is UTF-8.
template<class T>
void writeSetProperty(Message& message, const Property& property, const T& value)
{
  message.write<uint32_t>(property.object().handle());
  message.write(property.name().toLatin1());
  writeValue(message, value);
}

template<class T>
void sendSetPropertyEvent(Property& property, const T& value)
{
  auto message = Message::newEvent(Message::Command::SetProperty);
  writeSetProperty(*message, property, value);
  property.object().connection()->send(message);
}

}

template<class T>
int setPropertyValue(Property& property, const T& value, std::function<void(std::optional<Error>)> callback)
{
  auto message = Message::newRequest(Message::Command::SetProperty);
  writeSetProperty(*message, property, value);
  const int requestId = message->requestId();
  // The handler captures the callback but not the property, so it does not depend on the property
  // still existing when the reply arrives. The callback is called without a test and must not be
  // empty.
  property.object().connection()->send(message,
    [callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
        callback(Error::fromReply(*reply));
      else
        callback(std::nullopt);
    });
  return requestId;
}

// The template body is visible only in this file, so callers elsewhere can link just these
// instantiations. A further type needs a line here and a branch in writeValue().
template int setPropertyValue<bool>(Property&, const bool&, std::function<void(std::optional<Error>)>);
template int setPropertyValue<int>(Property&, const int&, std::function<void(std::optional<Error>)>);
template int setPropertyValue<int64_t>(Property&, const int64_t&, std::function<void(std::optional<Error>)>);
template int setPropertyValue<double>(Property&, const double&, std::function<void(std::optional<Error>)>);
template int setPropertyValue<QString>(Property&, const QString&, std::function<void(std::optional<Error>)>);

Property::Property(Object& object, const QString& name, ValueType type, PropertyFlags flags, const QVariant& value)
  : AbstractProperty(object, name, type, flags)
  , m_value{value}
{
  setKind(Kind::Property);
}

int Property::setValueBool(bool value, std::function<void(std::optional<Error>)> callback)
{
  return setPropertyValue(*this, value, std::move(callback));
}

int Property::setValueInt(int value, std::function<void(std::optional<Error>)> callback)
{
  return setPropertyValue(*this, value, std::move(callback));
}

int Property::setValueInt64(int64_t value, std::function<void(std::optional<Error>)> callback)
{
  return setPropertyValue(*this, value, std::move(callback));
}

int Property::setValueDouble(double value, std::function<void(std::optional<Error>)> callback)
{
  return setPropertyValue(*this, value, std::move(callback));
}

int Property::setValueString(const QString& value, std::function<void(std::optional<Error>)> callback)
{
  return setPropertyValue(*this, value, std::move(callback));
}

void Property::setValueBool(bool value)
{
  sendSetPropertyEvent(*this, value);
}

void Property::setValueInt(int value)
{
  sendSetPropertyEvent(*this, value);
}

void Property::setValueInt64(int64_t value)
{
  sendSetPropertyEvent(*this, value);
}

void Property::setValueDouble(double value)
{
  sendSetPropertyEvent(*this, value);
}

void Property::setValueString(const QString& value)
{
  sendSetPropertyEvent(*this, value);
}

namespace
{
// Below 0x80 one UTF-8 byte is one character, so bytes can be copied one to one. The cast matters
// where char is signed: 0xC3 would compare as -61 and pass for ASCII.
bool isAscii(QByteArrayView bytes)
{
  for(char c : bytes)
    if(static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}
}

// Writing through constData() bypasses the copy-on-write of QVariant. The type must therefore
// match and the variant must be detached, or a copy taken earlier would change along with it;
// otherwise a new value is assigned.
template<class T>
void Property::storeValue(T value)
{
  if constexpr(std::is_same_v<T, QByteArrayView>)
  {
    // ASCII text over a text of its own with room for it: written where it is
    if(!value.isEmpty() && m_value.metaType() == QMetaType::fromType<QString>() && m_value.isDetached())
    {
      QString& text = *static_cast<QString*>(const_cast<void*>(m_value.constData()));
      // The QString shares its buffer separately from the variant, so it needs its own test. With
      // a capacity of 8, the 5 bytes of "green" are written in place, while 9 bytes get a new
      // string. The scan of the bytes comes last, as it costs the most.
      if(text.isDetached() && text.capacity() >= value.size() && isAscii(value))
      {
        text.resize(value.size());
        QChar* out = text.data();
        for(qsizetype i = 0; i < value.size(); ++i)
          out[i] = QChar(static_cast<unsigned char>(value[i]));
        return;
      }
    }
    // as the value reader makes it, so an empty text stays what it was
    m_value = value.isEmpty() ? QString::fromUtf8(QByteArray(value.data(), 0)) : QString::fromUtf8(value);
  }
  else if(m_value.metaType() == QMetaType::fromType<T>() && m_value.isDetached())
    *static_cast<T*>(const_cast<void*>(m_value.constData())) = value;
  else
    m_value = QVariant::fromValue(value);
}

// The value is stored first, so receivers that read the property see the new one. It is not
// compared with the old value, so an equal echo emits the signals again.
template<class T>
void Property::applyEcho(T value)
{
  storeValue(value);
  emitValueSignals();
}

// Integers arrive as qint64 and text as raw bytes. storeValue() is instantiated as well, for
// storing a value without emitting signals.
template void Property::applyEcho(bool);
template void Property::applyEcho(qint64);
template void Property::applyEcho(double);
template void Property::applyEcho(QByteArrayView);
template void Property::storeValue(bool);
template void Property::storeValue(qint64);
template void Property::storeValue(double);
template void Property::storeValue(QByteArrayView);

void Property::emitValueSignals()
{
  if(!hasReceivers())
    return;
  if(hasReceivers(ValueChangedReceiver))
    emitValueChanged();
  // The type of the stored value selects the typed signal, not the declared type of the property.
  switch(m_value.typeId())
  {
    case QMetaType::Bool:
      if(hasReceivers(BoolReceiver))
        Q_EMIT valueChangedBool(m_value.toBool());
      break;
    case QMetaType::LongLong:
    {
      const qint64 v = m_value.toLongLong();
      if(hasReceivers(Int64Receiver))
        Q_EMIT valueChangedInt64(v);
      // A value that fits emits both integer signals: 5 goes out as valueChangedInt64 and
      // valueChangedInt, but 3000000000 exceeds 2147483647 and goes out only as the former.
      if(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() && hasReceivers(IntReceiver))
        Q_EMIT valueChangedInt(static_cast<int>(v));
      break;
    }
    case QMetaType::Double:
      if(hasReceivers(DoubleReceiver))
        Q_EMIT valueChangedDouble(m_value.toDouble());
      break;
    case QMetaType::QString:
      if(hasReceivers(StringReceiver))
        Q_EMIT valueChangedString(m_value.toString());
      break;
    // Values of other types are announced by the general signal alone.
    default:
      break;
  }
}
