#pragma once

#include <cstdint>

// Type tag of a value on the wire and in properties.
enum class ValueType : uint8_t
{
  Invalid = 0,
  Boolean = 1,
  Enum = 2,
  Integer = 3,
  Float = 4,
  String = 5,
  Object = 6,
  Set = 7,
};

constexpr bool isValidValueType(ValueType type)
{
  return static_cast<uint8_t>(type) >= 1 && static_cast<uint8_t>(type) <= 7;
}
