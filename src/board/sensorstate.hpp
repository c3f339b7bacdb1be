/*
 * Defines the sensor states as one-byte values, with a table that names each one.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// State of an occupancy sensor.
enum class SensorState : uint8_t
{
  Unknown = 0,
  Occupied = 1,
  Free = 2,
  Idle = 3,
  Triggered = 4,
};

inline constexpr std::string_view sensorStateEnumName = "sensor_state";

// Rows stand in value order, so row 4 is Triggered with "triggered".
inline constexpr std::array<std::pair<SensorState, const char*>, 5> sensorStateValueNames{{
  {SensorState::Unknown, "unknown"},
  {SensorState::Occupied, "occupied"},
  {SensorState::Free, "free"},
  {SensorState::Idle, "idle"},
  {SensorState::Triggered, "triggered"},
}};
