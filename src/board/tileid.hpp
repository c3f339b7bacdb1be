#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

// How a kind is painted: the kinds of one picture share a painter entry point
// and read the same state.
enum class TilePicture : uint8_t
{
  // No tile, or a kind the client does not know: nothing is painted.
  None,
  // One track, reserved or not: straight, curves, buffer stop, tunnel, one way, link.
  Track,
  Cross,
  Bridge,
  // Turnouts and slips.
  Turnout,
  Signal,
  Sensor,
  Block,
  DirectionControl,
  Decoupler,
  NXButton,
  PushButton,
  Label,
  Switch,
};

// What one kind of tile carries and shows.
struct TileKind
{
  TileId id;
  TilePicture picture;
  // Its tiles come with a server object.
  bool hasObject;
  // The state byte of its tile data shows on the picture (reservations).
  bool hasState;
  // A right click opens the tile menu.
  bool hasMenu;
  // The properties of its object that the picture reads; a block's trains and
  // an NX button's pressed flag come through the mirror objects' own signals.
  std::span<const std::string_view> shows;
};

namespace TileShows
{
inline constexpr std::array<std::string_view, 1> position{"position"};
inline constexpr std::array<std::string_view, 1> aspect{"aspect"};
inline constexpr std::array<std::string_view, 1> state{"state"};
// "powered" and "short_circuit" show as the power symbol.
inline constexpr std::array<std::string_view, 5> block{"name", "state", "sensor_states", "powered", "short_circuit"};
// The board paints the client's pressed flag; the tile editor's picture reads "pressed".
inline constexpr std::array<std::string_view, 2> nxButton{"enabled", "pressed"};
inline constexpr std::array<std::string_view, 3> pushButton{"color", "text", "text_color"};
inline constexpr std::array<std::string_view, 4> label{"background_color", "text", "text_align", "text_color"};
inline constexpr std::array<std::string_view, 6> switchTile{"color_off", "color_on", "text", "text_color_off", "text_color_on", "value"};
}

// Indexed by value like tileClassIds; [0] is the row of TileId::None.
inline constexpr auto tileKinds = std::to_array<TileKind>({
  {TileId::None, TilePicture::None, false, false, false, {}},
  {TileId::RailStraight, TilePicture::Track, false, true, false, {}},
  {TileId::RailCurve45, TilePicture::Track, false, true, false, {}},
  {TileId::RailCurve90, TilePicture::Track, false, true, false, {}},
  {TileId::RailCross45, TilePicture::Cross, false, true, false, {}},
  {TileId::RailCross90, TilePicture::Cross, false, true, false, {}},
  {TileId::RailTurnoutLeft45, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutRight45, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutWye, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnout3Way, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutSingleSlip, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutDoubleSlip, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailSignal2Aspect, TilePicture::Signal, true, true, true, TileShows::aspect},
  {TileId::RailSignal3Aspect, TilePicture::Signal, true, true, true, TileShows::aspect},
  {TileId::RailBufferStop, TilePicture::Track, false, true, false, {}},
  {TileId::RailSensor, TilePicture::Sensor, true, true, true, TileShows::state},
  {TileId::RailBlock, TilePicture::Block, true, true, true, TileShows::block},
  {TileId::RailTurnoutLeft90, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutRight90, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutLeftCurved, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailTurnoutRightCurved, TilePicture::Turnout, true, true, true, TileShows::position},
  {TileId::RailBridge45Left, TilePicture::Bridge, false, true, false, {}},
  {TileId::RailBridge45Right, TilePicture::Bridge, false, true, false, {}},
  {TileId::RailBridge90, TilePicture::Bridge, false, true, false, {}},
  {TileId::RailTunnel, TilePicture::Track, false, true, false, {}},
  {TileId::RailOneWay, TilePicture::Track, false, true, false, {}},
  {TileId::RailDirectionControl, TilePicture::DirectionControl, true, true, true, TileShows::state},
  {TileId::PushButton, TilePicture::PushButton, true, false, true, TileShows::pushButton},
  {TileId::RailLink, TilePicture::Track, true, true, true, {}},
  {TileId::RailDecoupler, TilePicture::Decoupler, true, true, true, TileShows::state},
  {TileId::RailNXButton, TilePicture::NXButton, true, true, true, TileShows::nxButton},
  {TileId::Label, TilePicture::Label, true, false, true, TileShows::label},
  {TileId::Switch, TilePicture::Switch, true, false, true, TileShows::switchTile},
});

// True when every class id has its row, in the order of the ids.
template<size_t ClassIds, size_t Kinds>
constexpr bool tileKindsMatch(const std::array<std::string_view, ClassIds>& classIds, const std::array<TileKind, Kinds>& kinds)
{
  if(ClassIds != Kinds || ClassIds == 0 || !classIds[0].empty())
    return false;
  for(size_t i = 0; i < Kinds; ++i)
    if(static_cast<size_t>(kinds[i].id) != i || (i != 0 && classIds[i].empty()))
      return false;
  return true;
}

static_assert(tileKindsMatch(tileClassIds, tileKinds), "every class id in tileClassIds needs its row in tileKinds, at its value");

// The row of a kind; the row of TileId::None for unknown kinds.
constexpr const TileKind& tileKind(TileId id)
{
  return tileKinds[isKnownTileId(id) ? static_cast<uint16_t>(id) : 0];
}

// Turnouts and slips: their state byte is a reserved position.
constexpr bool isRailTurnout(TileId id)
{
  return tileKind(id).picture == TilePicture::Turnout;
}

constexpr bool isRailSlip(TileId id)
{
  return id == TileId::RailTurnoutSingleSlip || id == TileId::RailTurnoutDoubleSlip;
}

constexpr bool isRailCross(TileId id)
{
  return tileKind(id).picture == TilePicture::Cross;
}

constexpr bool isRailBridge(TileId id)
{
  return tileKind(id).picture == TilePicture::Bridge;
}

constexpr bool isRailSignal(TileId id)
{
  return tileKind(id).picture == TilePicture::Signal;
}
