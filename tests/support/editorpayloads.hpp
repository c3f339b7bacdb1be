#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "objectdescription.hpp"
#include "protocol/message.hpp"
#include "protocol/valuetype.hpp"

// Expected payloads of the one-way writes that editors send, built the way
// the server reads them, so tests compare a frame's payload byte for byte.
namespace EditorPayloads
{

inline QByteArray payloadOf(const Message& message)
{
  return message.toByteArray().mid(Message::headerSize);
}

//! CallMethod without reply and with one String argument.
inline QByteArray callMethodWithString(uint32_t handle, const QString& method, const QString& argument)
{
  Message message(Message::Command::CallMethod, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(method.toLatin1());
  message.write(ValueType::Invalid);
  message.write<uint8_t>(1);
  message.write(ValueType::String);
  message.write(argument.toUtf8());
  return payloadOf(message);
}

//! SetVectorProperty of one element.
inline QByteArray setVectorElement(uint32_t handle, const QString& name, uint32_t index, ValueType type, const QVariant& value)
{
  Message message(Message::Command::SetVectorProperty, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(name.toLatin1());
  message.write(index);
  message.write(type);
  writeValue(message, type, value);
  return payloadOf(message);
}

inline QByteArray setUnit(uint32_t handle, const QString& name, int64_t unit)
{
  Message message(Message::Command::SetUnitPropertyUnit, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(name.toLatin1());
  message.write(unit);
  return payloadOf(message);
}

inline QByteArray setObjectById(uint32_t handle, const QString& name, const QString& id)
{
  Message message(Message::Command::SetObjectPropertyById, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(name.toLatin1());
  message.write(id.toLatin1());
  return payloadOf(message);
}

}
