/*
 * Defines the four direction states as one-byte values, with a name for each.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// Directions of travel a direction-control tile lets through.
enum class DirectionControlState : uint8_t
{
  None = 0,
  AToB = 1,
  BToA = 2,
  // Equals the two one-way values combined: AToB | BToA is 1 | 2 = 3.
  Both = 3,
};

inline constexpr std::string_view directionControlStateEnumName = "direction_control_state";

inline constexpr std::array<std::pair<DirectionControlState, const char*>, 4> directionControlStateValueNames{{
  {DirectionControlState::None, "none"},
  {DirectionControlState::AToB, "a_to_b"},
  {DirectionControlState::BToA, "b_to_a"},
  {DirectionControlState::Both, "both"},
}};
