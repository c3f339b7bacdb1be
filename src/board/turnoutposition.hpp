#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// Position of a turnout or slip, as the server reports it and as a route reserves it.
enum class TurnoutPosition : uint8_t
{
  Unknown = 0,
  Straight = 1,
  Left = 2,
  Right = 3,
  Crossed = 4,
  Diverged = 5,
  DoubleSlipStraightA = 6,
  DoubleSlipStraightB = 7,
};

inline constexpr std::string_view turnoutPositionEnumName = "turnout_position";

inline constexpr std::array<std::pair<TurnoutPosition, const char*>, 8> turnoutPositionValueNames{{
  {TurnoutPosition::Unknown, "unknown"},
  {TurnoutPosition::Straight, "straight"},
  {TurnoutPosition::Left, "left"},
  {TurnoutPosition::Right, "right"},
  {TurnoutPosition::Crossed, "crossed"},
  {TurnoutPosition::Diverged, "diverged"},
  {TurnoutPosition::DoubleSlipStraightA, "double_slip_straight_a"},
  {TurnoutPosition::DoubleSlipStraightB, "double_slip_straight_b"},
}};
