/*
 * Defines a block's states and their names; readBlockState casts received numbers to the enum, so
 * the values must not shift, and a new state also needs a table row.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// Occupancy of a block.
enum class BlockState : uint8_t
{
  Unknown = 0,
  Occupied = 1,
  Free = 2,
  Reserved = 3,
};

inline constexpr std::string_view blockStateEnumName = "block_state";

inline constexpr std::array<std::pair<BlockState, const char*>, 4> blockStateValueNames{{
  {BlockState::Unknown, "unknown"},
  {BlockState::Occupied, "occupied"},
  {BlockState::Free, "free"},
  {BlockState::Reserved, "reserved"},
}};
