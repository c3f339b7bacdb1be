#pragma once

#include <cstdint>

// Tile rotation in steps of 45 degrees.
enum class TileRotate : uint8_t
{
  Deg0 = 0,
  Deg45 = 1,
  Deg90 = 2,
  Deg135 = 3,
  Deg180 = 4,
  Deg225 = 5,
  Deg270 = 6,
  Deg315 = 7,
};
