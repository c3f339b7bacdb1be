#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Kind of a board tile; 0 means no tile.
enum class TileId : uint16_t
{
  None = 0,
  RailStraight = 1,
  RailCurve45 = 2,
  RailCurve90 = 3,
  RailCross45 = 4,
  RailCross90 = 5,
  RailTurnoutLeft45 = 6,
  RailTurnoutRight45 = 7,
  RailTurnoutWye = 8,
  RailTurnout3Way = 9,
  RailTurnoutSingleSlip = 10,
  RailTurnoutDoubleSlip = 11,
  RailSignal2Aspect = 12,
  RailSignal3Aspect = 13,
  RailBufferStop = 14,
  RailSensor = 15,
  RailBlock = 16,
  RailTurnoutLeft90 = 17,
  RailTurnoutRight90 = 18,
  RailTurnoutLeftCurved = 19,
  RailTurnoutRightCurved = 20,
  RailBridge45Left = 21,
  RailBridge45Right = 22,
  RailBridge90 = 23,
  RailTunnel = 24,
  RailOneWay = 25,
  RailDirectionControl = 26,
  PushButton = 27,
  RailLink = 28,
  RailDecoupler = 29,
  RailNXButton = 30,
  Label = 31,
  Switch = 32,
};

// Highest kind the client knows; higher values are not painted.
inline constexpr uint16_t tileIdLast = 32;

// True for the kinds 1 to 32.
constexpr bool isKnownTileId(TileId id)
{
  const auto value = static_cast<uint16_t>(id);
  return value >= 1 && value <= tileIdLast;
}

// Turnouts and slips: their state byte is a reserved position.
constexpr bool isRailTurnout(TileId id)
{
  const auto value = static_cast<uint16_t>(id);
  return (value >= 6 && value <= 11) || (value >= 17 && value <= 20);
}

constexpr bool isRailSlip(TileId id)
{
  return id == TileId::RailTurnoutSingleSlip || id == TileId::RailTurnoutDoubleSlip;
}

constexpr bool isRailCross(TileId id)
{
  return id == TileId::RailCross45 || id == TileId::RailCross90;
}

constexpr bool isRailBridge(TileId id)
{
  const auto value = static_cast<uint16_t>(id);
  return value >= 21 && value <= 23;
}

constexpr bool isRailSignal(TileId id)
{
  return id == TileId::RailSignal2Aspect || id == TileId::RailSignal3Aspect;
}

// Class ids of the kinds, indexed by value; [0] is the empty "no tile" entry.
inline constexpr std::array<std::string_view, tileIdLast + 1> tileClassIds{{
  {},
  "board_tile.rail.straight",
  "board_tile.rail.curve_45",
  "board_tile.rail.curve_90",
  "board_tile.rail.cross_45",
  "board_tile.rail.cross_90",
  "board_tile.rail.turnout_left_45",
  "board_tile.rail.turnout_right_45",
  "board_tile.rail.turnout_wye",
  "board_tile.rail.turnout_3way",
  "board_tile.rail.turnout_singleslip",
  "board_tile.rail.turnout_doubleslip",
  "board_tile.rail.signal_2_aspect",
  "board_tile.rail.signal_3_aspect",
  "board_tile.rail.buffer_stop",
  "board_tile.rail.sensor",
  "board_tile.rail.block",
  "board_tile.rail.turnout_left_90",
  "board_tile.rail.turnout_right_90",
  "board_tile.rail.turnout_left_curved",
  "board_tile.rail.turnout_right_curved",
  "board_tile.rail.bridge_45_left",
  "board_tile.rail.bridge_45_right",
  "board_tile.rail.bridge_90",
  "board_tile.rail.tunnel",
  "board_tile.rail.one_way",
  "board_tile.rail.direction_control",
  "board_tile.misc.push_button",
  "board_tile.rail.link",
  "board_tile.rail.decoupler",
  "board_tile.rail.nx_button",
  "board_tile.misc.label",
  "board_tile.misc.switch",
}};

// Prefix shared by the class ids of all tile objects.
inline constexpr std::string_view tileClassIdPrefix = "board_tile.";

// Class id of a kind; empty for TileId::None and unknown kinds.
constexpr std::string_view tileClassId(TileId id)
{
  return isKnownTileId(id) ? tileClassIds[static_cast<uint16_t>(id)] : std::string_view{};
}

// Kind of a class id; TileId::None when it names no tile kind.
constexpr TileId tileIdFromClassId(std::string_view classId)
{
  if(classId.empty())
    return TileId::None;
  for(uint16_t value = 1; value <= tileIdLast; ++value)
    if(tileClassIds[value] == classId)
      return static_cast<TileId>(value);
  return TileId::None;
}
