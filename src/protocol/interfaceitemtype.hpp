#pragma once

#include <cstdint>

// Kind of an item block inside an object block.
enum class InterfaceItemType : uint8_t
{
  Property = 1,
  Method = 2,
  UnitProperty = 3,
  VectorProperty = 4,
  Event = 5,
};
