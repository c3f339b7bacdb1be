#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "protocol/message.hpp"
#include "protocol/valuetype.hpp"

// Values as the object blocks and the events of the session carry them.
namespace WireValues
{

inline bool isEnumOrSet(ValueType type)
{
  return type == ValueType::Enum || type == ValueType::Set;
}

//! Smallest wire size of one value of the type; 0 for types without a value.
inline size_t valueSize(ValueType type)
{
  switch(type)
  {
    case ValueType::Boolean:
      return 1;
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Set:
    case ValueType::Float:
      return 8;
    case ValueType::String:
    case ValueType::Object:
      return 4;
    default:
      return 0;
  }
}

//! One value of a valid type; an Object value is its Latin-1 id.
inline QVariant readValue(const Message& message, ValueType type)
{
  switch(type)
  {
    case ValueType::Boolean:
      return message.read<uint8_t>() != 0;
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Set:
      return static_cast<qint64>(message.read<int64_t>());
    case ValueType::Float:
      return message.read<double>();
    case ValueType::String:
      return QString::fromUtf8(message.read<QByteArray>());
    case ValueType::Object:
      return QString::fromLatin1(message.read<QByteArray>());
    default:
      return {};
  }
}

//! count values of one type: bool, qint64, double or QString; nothing for
//! Invalid, Object or an unknown type. A count the payload cannot hold fails
//! the message before anything is reserved.
inline QList<QVariant> readArray(const Message& message, ValueType type, int count)
{
  QList<QVariant> values;
  if(count <= 0 || type == ValueType::Object || valueSize(type) == 0)
    return values;
  if(!message.checkCount(static_cast<uint64_t>(count), valueSize(type)))
    return values;
  values.reserve(count);
  for(int i = 0; i < count; ++i)
  {
    QVariant value = readValue(message, type);
    if(message.failed())
      break;
    values.append(std::move(value));
  }
  return values;
}

//! count Latin-1 object ids.
inline QStringList readObjectIdArray(const Message& message, int count)
{
  QStringList ids;
  if(count <= 0 || !message.checkCount(static_cast<uint64_t>(count), sizeof(uint32_t)))
    return ids;
  ids.reserve(count);
  for(int i = 0; i < count; ++i)
  {
    QString id = QString::fromLatin1(message.read<QByteArray>());
    if(message.failed())
      break;
    ids.append(std::move(id));
  }
  return ids;
}

//! Single attribute values the client keeps: Boolean, Enum, Integer, Float, String.
inline bool isAttributeValueType(ValueType type)
{
  switch(type)
  {
    case ValueType::Boolean:
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::String:
      return true;
    default:
      return false;
  }
}

}
