#pragma once

#include <QString>
#include <array>

#include "objectdescription.hpp"
#include "requestserver.hpp"

// Building blocks of the demo world's objects, and the codes its server
// log and error replies carry.
namespace DemoItems
{
using Item = ItemDescription;
using Result = RequestServer::Result;

inline const QString worldId = QStringLiteral("world");
// fixed, so the client finds its saved workspace of the demo world again
inline const QString worldUuid = QStringLiteral("5d1e7c2a-3b4f-4e8a-9c61-0d2b7f3a9e14");

namespace ErrorCode
{
constexpr uint32_t unknownObject = 4000020;
constexpr uint32_t badArgument = 4000021;
constexpr uint32_t notPossible = 4000022;
//! Every code above: the client's tables must have a text for each.
inline constexpr std::array all{unknownObject, badArgument, notPossible};
}

// level × 1000000 + number
namespace LogCode
{
constexpr uint32_t started = 1001001;
constexpr uint32_t worldLoaded = 1001002;
constexpr uint32_t worldClosed = 1001003;
constexpr uint32_t saved = 1001004;
constexpr uint32_t created = 1001010;
constexpr uint32_t deleted = 1001011;
constexpr uint32_t scriptStarted = 1001020;
constexpr uint32_t scriptStopped = 1001021;
constexpr uint32_t online = 2001030;
constexpr uint32_t offline = 2001031;
constexpr uint32_t powerOn = 2001032;
constexpr uint32_t powerOff = 2001033;
constexpr uint32_t run = 2001034;
constexpr uint32_t stop = 2001035;
constexpr uint32_t editOn = 2001036;
constexpr uint32_t editOff = 2001037;
constexpr uint32_t simulationOn = 2001038;
constexpr uint32_t simulationOff = 2001039;
constexpr uint32_t trainAcquired = 1001040;
constexpr uint32_t trainReleased = 1001041;
constexpr uint32_t emergencyStop = 3001042;
//! Every code above: the client's tables must have a text for each.
inline constexpr std::array all{started, worldLoaded, worldClosed, saved, created, deleted, scriptStarted, scriptStopped, online, offline,
  powerOn, powerOff, run, stop, editOn, editOff, simulationOn, simulationOff, trainAcquired, trainReleased, emergencyStop};
}

namespace InterfaceState
{
constexpr qint64 offline = 0;
constexpr qint64 initializing = 1;
constexpr qint64 online = 2;
constexpr qint64 error = 255;
}

inline QString interfaceStateName(qint64 state)
{
  switch(state)
  {
    case InterfaceState::offline:
      return QStringLiteral("offline");
    case InterfaceState::initializing:
      return QStringLiteral("initializing");
    case InterfaceState::online:
      return QStringLiteral("online");
    default:
      return QStringLiteral("error");
  }
}

inline Item readOnly(const QString& name, ValueType type, const QVariant& value)
{
  return Item::property(name, type, value, PropertyFlags::AccessRead);
}

inline Item named(const QString& name)
{
  return Item::property(QStringLiteral("name"), ValueType::String, name)
    .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("object:name"));
}

inline Item ranged(const QString& name, qint64 value, qint64 min, qint64 max)
{
  return Item::property(name, ValueType::Integer, value)
    .attribute(AttributeName::Min, ValueType::Integer, min)
    .attribute(AttributeName::Max, ValueType::Integer, max);
}

//! An array of enum values, as the Values attribute of a method or property.
inline QVariantList enumValues(std::initializer_list<qint64> values)
{
  QVariantList list;
  for(auto v : values)
    list.append(v);
  return list;
}
}
