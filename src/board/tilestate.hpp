#pragma once

#include <cstdint>

#include "board/crossstate.hpp"
#include "board/tileid.hpp"
#include "board/turnoutposition.hpp"

// Meaning of the state byte of a tile (bits 24 to 31 of its tile data), by kind.
namespace TileStateByte
{
// Kinds with one track: reserved when the byte is not 0.
constexpr bool isReserved(uint8_t state)
{
  return state != 0;
}

// Crossings; values of 3 and more mean nothing and draw both tracks unreserved.
constexpr CrossState crossState(uint8_t state)
{
  return static_cast<CrossState>(state);
}

// Turnouts and slips: the position a route reserved (0 = none).
constexpr TurnoutPosition reservedPosition(uint8_t state)
{
  return static_cast<TurnoutPosition>(state);
}

// Bridges: bit 0 the track along the rotation, bit 1 the second track.
constexpr bool bridgeMainReserved(uint8_t state)
{
  return (state & 0x01) != 0;
}

constexpr bool bridgeSecondReserved(uint8_t state)
{
  return (state & 0x02) != 0;
}

// Blocks: bit 0 the A half, bit 1 the B half.
constexpr bool blockAReserved(uint8_t state)
{
  return (state & 0x01) != 0;
}

constexpr bool blockBReserved(uint8_t state)
{
  return (state & 0x02) != 0;
}

// The state byte of a packed tile data word.
constexpr uint8_t fromTileData(uint32_t tileData)
{
  return static_cast<uint8_t>(tileData >> 24);
}
}
