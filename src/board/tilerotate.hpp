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

// Only 0 to 7 are meaningful; the rest can come in through the API alone.
constexpr bool isValidTileRotate(TileRotate r)
{
  return static_cast<uint8_t>(r) <= 7;
}

// r turned by steps x 45 degrees clockwise, modulo a full turn (steps may be negative).
constexpr TileRotate rotateBy(TileRotate r, int steps)
{
  return static_cast<TileRotate>(((static_cast<int>(r) + steps) % 8 + 8) % 8);
}

// Clockwise angle on the screen, in degrees.
constexpr int tileRotateDegrees(TileRotate r)
{
  return static_cast<int>(r) * 45;
}
