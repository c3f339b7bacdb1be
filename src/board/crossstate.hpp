#pragma once

#include <cstdint>

// Which track of a crossing a route has reserved (the crossing's tile state byte).
enum class CrossState : uint8_t
{
  Unset = 0,
  Main = 1,
  Crossing = 2,
};
