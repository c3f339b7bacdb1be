#include "mirror/property.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "protocol/message.hpp"

namespace
{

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

void Property::applyEcho(const QVariant& value)
{
  m_value = value;
  emitValueSignals();
}

void Property::emitValueSignals()
{
  if(!hasReceivers())
    return;
  Q_EMIT valueChanged();
  switch(m_value.typeId())
  {
    case QMetaType::Bool:
      Q_EMIT valueChangedBool(m_value.toBool());
      break;
    case QMetaType::LongLong:
    {
      const qint64 v = m_value.toLongLong();
      Q_EMIT valueChangedInt64(v);
      if(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        Q_EMIT valueChangedInt(static_cast<int>(v));
      break;
    }
    case QMetaType::Double:
      Q_EMIT valueChangedDouble(m_value.toDouble());
      break;
    case QMetaType::QString:
      Q_EMIT valueChangedString(m_value.toString());
      break;
    default:
      break;
  }
}
