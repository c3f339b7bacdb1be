#pragma once

#include <cstdint>

// Shape of an attribute value on the wire.
enum class AttributeType : uint8_t
{
  Single = 1,
  Array = 2,
};
