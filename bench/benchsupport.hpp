#pragma once

// What the session and mirror benchmarks share: the objects they mirror, the
// frames the server pushes about them, a clock and the output format.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "objectdescription.hpp"
#include "protocol/message.hpp"
#include "testworld.hpp"

namespace bench
{

// Seconds on a monotonic clock since construction.
class Stopwatch
{
public:
  Stopwatch()
    : m_start{std::chrono::steady_clock::now()}
  {
  }

  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
  std::chrono::steady_clock::time_point m_start;
};

//! One figure, as "name: value unit".
inline void figure(const char* name, double value, const char* unit)
{
  if(value >= 1000.0 || value == static_cast<double>(static_cast<int64_t>(value)))
    std::printf("%s: %.0f %s\n", name, value, unit);
  else
    std::printf("%s: %.3g %s\n", name, value, unit);
  std::fflush(stdout);
}

inline void verdict(const char* name, bool met)
{
  std::printf("%s: %s\n", name, met ? "met" : "missed");
  std::fflush(stdout);
}

//! The smallest of the samples: the run least disturbed by the rest of the machine.
inline double best(const std::vector<double>& samples)
{
  return *std::min_element(samples.begin(), samples.end());
}

// The twenty properties of a mirrored track-side object: mostly state bits,
// counters, measurements and enum states, a name, and a speed with its unit.
struct PropertyShape
{
  const char* name;
  ValueType type;
  const char* enumName;
  bool unit;
};

inline constexpr PropertyShape objectProperties[] = {
  {"id", ValueType::String, nullptr, false},
  {"name", ValueType::String, nullptr, false},
  {"enabled", ValueType::Boolean, nullptr, false},
  {"occupied", ValueType::Boolean, nullptr, false},
  {"powered", ValueType::Boolean, nullptr, false},
  {"inverted", ValueType::Boolean, nullptr, false},
  {"active", ValueType::Boolean, nullptr, false},
  {"reserved", ValueType::Boolean, nullptr, false},
  {"address", ValueType::Integer, nullptr, false},
  {"position", ValueType::Integer, nullptr, false},
  {"count", ValueType::Integer, nullptr, false},
  {"delay", ValueType::Integer, nullptr, false},
  {"value", ValueType::Integer, nullptr, false},
  {"voltage", ValueType::Float, nullptr, false},
  {"current", ValueType::Float, nullptr, false},
  {"temperature", ValueType::Float, nullptr, false},
  {"state", ValueType::Enum, "sensor_state", false},
  {"aspect", ValueType::Enum, "signal_aspect", false},
  {"direction", ValueType::Enum, "direction", false},
  {"speed", ValueType::Float, nullptr, true},
};
inline constexpr int propertyCount = static_cast<int>(std::size(objectProperties));
static_assert(propertyCount == 20);

inline QVariant initialValue(const PropertyShape& shape, int index)
{
  switch(shape.type)
  {
    case ValueType::String:
      return QStringLiteral("%1_%2").arg(QLatin1String(shape.name)).arg(index);
    case ValueType::Boolean:
      return false;
    case ValueType::Float:
      return 0.0;
    default:
      return qint64(0);
  }
}

//! The value of the n-th change of a property: varies with n, strings stay short.
inline QVariant changedValue(const PropertyShape& shape, uint32_t n)
{
  switch(shape.type)
  {
    case ValueType::String:
      return QStringLiteral("item %1").arg(n % 1000);
    case ValueType::Boolean:
      return (n & 1) != 0;
    case ValueType::Float:
      return static_cast<double>(n % 4096) * 0.25;
    case ValueType::Enum:
      return qint64(n % 4);
    default:
      return qint64(n);
  }
}

//! An object of the twenty properties above, with the attributes a property
//! editor reads (display name, category, enabled; ranges on numbers).
inline ObjectDescription propertyObject(uint32_t handle, int index)
{
  ObjectDescription object(handle, QStringLiteral("sensor.bench"));
  for(const auto& shape : objectProperties)
  {
    const QString name = QLatin1String(shape.name);
    ItemDescription item = shape.unit ? ItemDescription::unitProperty(name, shape.type, initialValue(shape, index), QStringLiteral("speed_unit"), 0)
                           : shape.enumName ? ItemDescription::enumProperty(name, QLatin1String(shape.enumName), 0)
                                            : ItemDescription::property(name, shape.type, initialValue(shape, index));
    item.attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("$sensor:%1$").arg(name))
      .attribute(AttributeName::Category, ValueType::String, QStringLiteral("category:status"))
      .attribute(AttributeName::Enabled, ValueType::Boolean, true);
    if(shape.type == ValueType::Integer || shape.type == ValueType::Float)
      item.attribute(AttributeName::Min, shape.type, 0).attribute(AttributeName::Max, shape.type, 1000000);
    if(shape.enumName)
      item.arrayAttribute(AttributeName::Values, ValueType::Enum, {qint64(0), qint64(1), qint64(2), qint64(3)});
    object.add(item);
  }
  return object;
}

//! The n-th PropertyChanged frame of a burst over count objects with handles
//! from firstHandle: objects in turn, then the next property.
inline QByteArray propertyChangedFrame(TestWorld& world, uint32_t firstHandle, uint32_t count, uint32_t n)
{
  const uint32_t handle = firstHandle + n % count;
  const auto& shape = objectProperties[(n / count) % propertyCount];
  const auto message = world.change(handle, QLatin1String(shape.name), changedValue(shape, n));
  return message ? message->toByteArray() : QByteArray();
}

inline std::vector<QByteArray> propertyChangedFrames(TestWorld& world, uint32_t firstHandle, uint32_t count, uint32_t frames)
{
  std::vector<QByteArray> result;
  result.reserve(frames);
  for(uint32_t n = 0; n < frames; ++n)
    result.push_back(propertyChangedFrame(world, firstHandle, count, n));
  return result;
}

}
