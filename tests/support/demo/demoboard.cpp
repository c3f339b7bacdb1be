/*
 * Builds the demo world's boards and answers the calls that edit and operate them. A placed tile
 * lives in m_mirror.tiles as a packed 32-bit word with an optional object handle, while the object
 * itself lives in m_world. Position, size and rotation are held in both, so code that changes one
 * has to change the other. An edit checks its arguments, alters the tile list, sends the affected
 * cells with pushTile() and then recomputes the extent. Trains stand in blocks through status
 * objects, which addTrainToBlock() creates and moves.
 */
#include "demoworld.hpp"

#include <QSet>
#include <algorithm>

#include "demoitems.hpp"
#include "itemevents.hpp"

using namespace DemoItems;

namespace
{
// Tile ids as the board data carries them.
namespace Tile
{
// These are names for some of the ids in tileKinds below; the numbers must agree, because kindOf()
// looks ids up in that table.
constexpr uint16_t straight = 1;
constexpr uint16_t curve45 = 2;
constexpr uint16_t turnoutLeft45 = 6;
constexpr uint16_t turnoutRight45 = 7;
constexpr uint16_t signal3Aspect = 13;
constexpr uint16_t bufferStop = 14;
constexpr uint16_t sensor = 15;
constexpr uint16_t block = 16;
constexpr uint16_t label = 31;
}

// Rotations in steps of 45 degrees; a horizontal track runs from W (2) to E.
constexpr uint8_t towardsEast = 2;
// Four steps of 45 degrees on from towardsEast: 2 + 4 = 6, the same line turned by 180 degrees.
constexpr uint8_t towardsWest = 6;

// One row drives the palette sent to clients, the checks on editing calls, the methods a tile
// object gets and the showcase board.
struct TileKind
{
  // Compared with the class name a client sends to add_tile, and used as the class of the tile's
  // object.
  const char* classId;
  uint16_t id;
  // Bit n allows rotation n: 0x0F allows 0 to 3, 0x05 allows 0 and 2, 0x01 allows 0 alone and 0xFF
  // all eight.
  uint8_t rotates;
  // More than a label: tileObject() gives an object its position or aspect method when this is
  // "turnout" or "signal".
  const char* menu;
  //! The server models it as an object.
  bool object;
};

// The palette, in the order the board editor shows it; kinds with the same
// menu next to each other share a button.
constexpr TileKind tileKinds[] = {
  {"board_tile.rail.straight", 1, 0x0F, "track", false},
  {"board_tile.rail.curve_45", 2, 0xFF, "track", false},
  {"board_tile.rail.curve_90", 3, 0xFF, "track", false},
  {"board_tile.rail.cross_45", 4, 0x0F, "cross", false},
  {"board_tile.rail.cross_90", 5, 0x03, "cross", false},
  {"board_tile.rail.bridge_45_left", 21, 0x0F, "cross", false},
  {"board_tile.rail.bridge_45_right", 22, 0x0F, "cross", false},
  {"board_tile.rail.bridge_90", 23, 0x03, "cross", false},
  {"board_tile.rail.turnout_left_45", 6, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_right_45", 7, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_left_90", 17, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_right_90", 18, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_left_curved", 19, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_right_curved", 20, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_wye", 8, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_3way", 9, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_singleslip", 10, 0xFF, "turnout", true},
  {"board_tile.rail.turnout_doubleslip", 11, 0xFF, "turnout", true},
  {"board_tile.rail.signal_2_aspect", 12, 0xFF, "signal", true},
  {"board_tile.rail.signal_3_aspect", 13, 0xFF, "signal", true},
  {"board_tile.rail.buffer_stop", 14, 0xFF, "end", false},
  {"board_tile.rail.link", 28, 0xFF, "end", false},
  {"board_tile.rail.tunnel", 24, 0xFF, "end", false},
  {"board_tile.rail.one_way", 25, 0xFF, "end", false},
  {"board_tile.rail.sensor", 15, 0x0F, "detect", true},
  {"board_tile.rail.block", 16, 0x05, "detect", true},
  {"board_tile.rail.direction_control", 26, 0x0F, "control", true},
  {"board_tile.rail.decoupler", 29, 0x0F, "control", true},
  {"board_tile.rail.nx_button", 30, 0x0F, "control", true},
  {"board_tile.misc.push_button", 27, 0x01, "misc", true},
  {"board_tile.misc.switch", 32, 0x01, "misc", true},
  {"board_tile.misc.label", 31, 0x01, "misc", true},
};

// Returns null for an id outside the table, so a caller that takes ids from tile data has to test
// the result.
const TileKind* kindOf(uint16_t id)
{
  for(const auto& kind : tileKinds)
    if(kind.id == id)
      return &kind;
  return nullptr;
}

// A class name that matches no row gives null, which add_tile answers with badArgument.
const TileKind* kindOf(const QString& classId)
{
  for(const auto& kind : tileKinds)
    if(classId == QLatin1String(kind.classId))
      return &kind;
  return nullptr;
}

// the positions a turnout of the kind can take
QVariantList turnoutPositions(uint16_t id)
{
  // The order within a list matters: tileObject() takes the first value as the initial position of
  // a new turnout.
  switch(id)
  {
    case 6:
    case 17:
    case 19:
      return enumValues({1, 2}); // straight, left
    case 7:
    case 18:
    case 20:
      return enumValues({1, 3}); // straight, right
    // There is no straight position here, so such a turnout starts at 2.
    case 8:
      return enumValues({2, 3});
    case 9:
      return enumValues({1, 2, 3});
    case 10:
      return enumValues({1, 4, 5}); // straight, crossed, diverged
    // Id 11 is the one turnout in the table without a case of its own and gets its positions here;
    // a new turnout kind would silently get them too.
    default:
      return enumValues({4, 5, 6, 7});
  }
}

// Packs bit 0 for the object, bits 1 to 3 for the rotation, 4 to 15 for the id, 16 to 19 for width
// - 1 and 20 to 23 for height - 1. The top byte stays zero for a state. A block (16) at rotation
// 2, three cells wide, with an object gives 0x00020105.
uint32_t tileData(uint16_t id, uint8_t rotate, uint8_t width, uint8_t height, bool object)
{
  // The masks keep a value that is too large from spilling into the neighbouring field.
  return (object ? 1u : 0u) | (uint32_t(rotate & 7) << 1) | (uint32_t(id & 0x0FFF) << 4) | (uint32_t((width - 1) & 15) << 16) |
    (uint32_t((height - 1) & 15) << 20);
}

// The mask drops the size and state bits above the id: 0x00020105 shifted by 4 is 0x2010, and its
// low twelve bits are 16.
uint16_t idOf(uint32_t data)
{
  return static_cast<uint16_t>((data >> 4) & 0x0FFF);
}

// The size is stored less one, so four bits cover 1 to 16 cells: 0x00020105 holds 2 and means a
// width of 3.
int widthOf(uint32_t data)
{
  return static_cast<int>((data >> 16) & 15) + 1;
}

// Same rule as the width, four bits higher up.
int heightOf(uint32_t data)
{
  return static_cast<int>((data >> 20) & 15) + 1;
}

//! The Integer or Enum argument i of a call, or nothing.
std::optional<qint64> integerArgument(const RequestServer::Call& call, int i)
{
  // An incomplete call yields nothing for any index, so handlers that test their optionals need no
  // separate check for it.
  if(!call.complete || i >= call.arguments.size())
    return std::nullopt;
  const auto& [type, value] = call.arguments[i];
  // Both types are accepted since rotations are declared as Enum and coordinates as Integer. A
  // number sent as a string is refused, not converted.
  if(type != ValueType::Integer && type != ValueType::Enum)
    return std::nullopt;
  return value.toLongLong();
}
}

// Creates the tile objects first and lays them afterwards, because addTile() writes position, size
// and rotation into an object that must already exist. addTile() neither checks for overlaps nor
// updates the extent, so the coordinates below keep tiles apart by hand and the extent is computed
// after the last one.
void DemoWorld::addBoard()
{
  // Emptied first, so the palette holds one entry per kind even if it was filled before.
  m_world.tileInfo.clear();
  for(const auto& kind : tileKinds)
    m_world.tileInfo.append({QString::fromLatin1(kind.classId), kind.id, kind.rotates, {QString::fromLatin1(kind.menu)}});

  List& boards = list(QStringLiteral("boards"));
  m_boardHandle = addEditableBoard(boards, newId(QStringLiteral("board")), QStringLiteral("Station"));

  // takes entrance-exit pairs; the demo has no routes to set between them
  const uint32_t nxManager = newHandle();
  // The method is declared here, but its handler is registered further down, after the NX buttons
  // have been laid.
  m_world.add(ObjectDescription(nxManager, QStringLiteral("nx_manager"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, QStringLiteral("world.nx_manager")),
      Item::method(QStringLiteral("select"), ValueType::Invalid, {ValueType::Object, ValueType::Object}),
    }));

  // A station on a main line: a signal and a turnout at each end, a siding
  // beside the platform, sensors at the platform's ends.
  const uint32_t signalWest = tileObject(Tile::signal3Aspect, QStringLiteral("board_tile.rail.signal_3_aspect"));
  const uint32_t signalEast = tileObject(Tile::signal3Aspect, QStringLiteral("board_tile.rail.signal_3_aspect"));
  const uint32_t turnoutWest = tileObject(Tile::turnoutLeft45, QStringLiteral("board_tile.rail.turnout_left_45"));
  const uint32_t turnoutEast = tileObject(Tile::turnoutRight45, QStringLiteral("board_tile.rail.turnout_right_45"));
  const uint32_t sensorWest = tileObject(Tile::sensor, QStringLiteral("board_tile.rail.sensor"));
  const uint32_t sensorEast = tileObject(Tile::sensor, QStringLiteral("board_tile.rail.sensor"));
  const uint32_t platform = tileObject(Tile::block, QStringLiteral("board_tile.rail.block"));
  const uint32_t siding = tileObject(Tile::block, QStringLiteral("board_tile.rail.block"));
  const uint32_t label = tileObject(Tile::label, QStringLiteral("board_tile.misc.label"));
  // These lookups are dereferenced unchecked, which holds because each tile object has a name,
  // labels have a text and signals have an aspect.
  m_world.object(platform)->item(QStringLiteral("name"))->value = QStringLiteral("Platform 1");
  m_world.object(siding)->item(QStringLiteral("name"))->value = QStringLiteral("Siding");
  m_world.object(label)->item(QStringLiteral("text"))->value = QStringLiteral("Morvikelund station");
  m_world.object(signalWest)->item(QStringLiteral("aspect"))->value = qint64(2); // proceed
  // Keys 1 and 2 lead to the sensor objects west and east of the platform.
  m_inputSensors.insert(1, sensorWest);
  m_inputSensors.insert(2, sensorEast);

  // Six cells wide, so the label takes columns 0 to 5 of row 1; the button and the switch in that
  // row stand at 7 and 8, clear of it.
  addTile(m_boardHandle, 0, 1, Tile::label, 0, 6, 1, label);
  addTile(m_boardHandle, 0, 4, Tile::bufferStop, towardsWest);
  addTile(m_boardHandle, 1, 4, Tile::straight, towardsEast);
  addTile(m_boardHandle, 2, 4, Tile::signal3Aspect, towardsEast, 1, 1, signalWest);
  addTile(m_boardHandle, 3, 4, Tile::turnoutLeft45, towardsEast, 1, 1, turnoutWest);
  addTile(m_boardHandle, 4, 4, Tile::sensor, towardsEast, 1, 1, sensorWest);
  // Three cells wide from column 5, so it fills 5 to 7 and the next tile of the line goes to
  // column 8.
  addTile(m_boardHandle, 5, 4, Tile::block, towardsEast, 3, 1, platform);
  addTile(m_boardHandle, 8, 4, Tile::sensor, towardsEast, 1, 1, sensorEast);
  addTile(m_boardHandle, 9, 4, Tile::signal3Aspect, towardsWest, 1, 1, signalEast);
  addTile(m_boardHandle, 10, 4, Tile::straight, towardsEast);
  addTile(m_boardHandle, 11, 4, Tile::turnoutRight45, towardsWest, 1, 1, turnoutEast);
  addTile(m_boardHandle, 12, 4, Tile::straight, towardsEast);
  addTile(m_boardHandle, 13, 4, Tile::bufferStop, towardsEast);
  // The siding runs in row 3, one above the main line, from the curve in column 4 to the one in
  // column 10, with its block right above the platform.
  addTile(m_boardHandle, 4, 3, Tile::curve45, 6);
  addTile(m_boardHandle, 5, 3, Tile::block, towardsEast, 3, 1, siding);
  addTile(m_boardHandle, 8, 3, Tile::straight, towardsEast);
  addTile(m_boardHandle, 9, 3, Tile::straight, towardsEast);
  addTile(m_boardHandle, 10, 3, Tile::curve45, 7);

  // a loading line below the station with an entrance-exit pair and a decoupler
  const uint32_t nxWest = tileObject(30, QStringLiteral("board_tile.rail.nx_button"));
  const uint32_t nxEast = tileObject(30, QStringLiteral("board_tile.rail.nx_button"));
  addTile(m_boardHandle, 2, 6, Tile::bufferStop, towardsWest);
  addTile(m_boardHandle, 3, 6, 30, towardsEast, 1, 1, nxWest);
  addTile(m_boardHandle, 4, 6, Tile::straight, towardsEast);
  addTile(m_boardHandle, 5, 6, 29, towardsEast, 1, 1, tileObject(29, QStringLiteral("board_tile.rail.decoupler")));
  addTile(m_boardHandle, 6, 6, Tile::straight, towardsEast);
  addTile(m_boardHandle, 7, 6, Tile::straight, towardsEast);
  addTile(m_boardHandle, 8, 6, 30, towardsEast, 1, 1, nxEast);
  addTile(m_boardHandle, 9, 6, Tile::bufferStop, towardsEast);
  addTile(m_boardHandle, 7, 1, 27, 0, 1, 1, tileObject(27, QStringLiteral("board_tile.misc.push_button")));
  addTile(m_boardHandle, 8, 1, 32, 0, 1, 1, tileObject(32, QStringLiteral("board_tile.misc.switch")));
  // Succeeds without changing anything; the handler exists to accept well-formed pairs and refuse
  // the others.
  m_requests.setMethod(nxManager, QStringLiteral("select"),
    [this](const RequestServer::Call& call)
    {
      // two distinct NX buttons
      const auto button = [&](int i) { return m_world.object(static_cast<uint32_t>(call.arguments.value(i).second.toLongLong())); };
      // The order of the tests matters: the argument count comes first, then both lookups, and the
      // class names are read last, once neither pointer can be null. Equal pointers mean the same
      // button was named twice.
      if(!call.complete || call.arguments.size() != 2 || !button(0) || !button(1) || button(0) == button(1) ||
         button(0)->classId != QLatin1String("board_tile.rail.nx_button") || button(1)->classId != QLatin1String("board_tile.rail.nx_button"))
        return Result::error(ErrorCode::badArgument);
      return Result::success();
    });

  // With the tiles above, this sets left 0, top 1, right 13 and bottom 6.
  updateBoardExtent(m_boardHandle);
  addTrainToBlock(platform, QStringLiteral("train_1"), 2);
  addShowcaseBoard(boards);
  addTrainToBlock(siding, QStringLiteral("train_2"), 1);
}

// Adds an empty board with its editing methods. The handlers capture the board's handle, so
// several editable boards can exist side by side. Malformed input to add_tile is answered with an
// error, an edit that does not fit with false.
uint32_t DemoWorld::addEditableBoard(List& boards, const QString& id, const QString& name)
{
  // The extent starts as the single cell (0, 0), which is also what updateBoardExtent() computes
  // for a board without tiles.
  const uint32_t board = addEntry(boards, QStringLiteral("board"), id,
    {
      named(name),
      readOnly(QStringLiteral("left"), ValueType::Integer, 0),
      readOnly(QStringLiteral("top"), ValueType::Integer, 0),
      readOnly(QStringLiteral("right"), ValueType::Integer, 0),
      readOnly(QStringLiteral("bottom"), ValueType::Integer, 0),
      Item::method(QStringLiteral("add_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::String, ValueType::Boolean}),
      Item::method(QStringLiteral("delete_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer}),
      Item::method(QStringLiteral("resize_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer}),
      Item::method(QStringLiteral("move_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::Boolean}),
      Item::method(QStringLiteral("resize_to_contents"), ValueType::Invalid),
    });
  // Gives the board its own empty tile list before any handler or addTile() works on it.
  m_mirror.tiles.insert(board, {});
  // the extent always fits the tiles here
  m_requests.setMethod(board, QStringLiteral("resize_to_contents"),
    [this, board](const RequestServer::Call&)
    {
      updateBoardExtent(board);
      return Result::success();
    });


  // editing the board
  m_requests.setMethod(board, QStringLiteral("add_tile"),
    [this, board](const RequestServer::Call& call)
    {
      // The indexes follow the declared signature: x, y, rotation, class name, replace.
      const auto x = integerArgument(call, 0);
      const auto y = integerArgument(call, 1);
      const auto rotate = integerArgument(call, 2);
      const TileKind* kind = kindOf(call.stringArgument(3));
      // value() returns a default pair when the argument is missing, so a call without it means
      // "do not replace".
      const bool replace = call.arguments.value(4).second.toBool();
      // Both tests on the left guard those on the right: the kind must exist before its mask is
      // read, and the rotation must be 0 to 7 before it is used as a shift. A block has mask 0x05,
      // so rotation 2 (bit 4) passes and rotation 1 (bit 2) is refused.
      if(!x || !y || !rotate || !kind || *rotate < 0 || *rotate > 7 || !(kind->rotates & (1 << *rotate)) || *x < -32768 || *x > 32767 || *y < -32768 || *y > 32767)
        return Result::error(ErrorCode::badArgument, {call.name});
      // The range test above is what makes these two narrowing casts exact.
      const int16_t cx = static_cast<int16_t>(*x);
      const int16_t cy = static_cast<int16_t>(*y);
      // a block takes three cells along its rotation
      const uint8_t width = kind->id == Tile::block && *rotate == towardsEast ? 3 : 1;
      // Rotation 0 makes the block three cells high instead of three wide; other kinds start as a
      // single cell.
      const uint8_t height = kind->id == Tile::block && *rotate == 0 ? 3 : 1;
      // This is the same list addTile() appends to, and tiles.last() further down depends on that.
      QList<MirrorServer::Tile>& tiles = m_mirror.tiles[board];
      if(!areaFree(board, cx, cy, width, height))
      {
        // An occupied place is an ordinary answer, not an error, and nothing has been changed at
        // this point.
        if(!replace)
          return Result::boolean(false);
        // replacing clears every tile in the way
        for(int i = static_cast<int>(tiles.size()) - 1; i >= 0; --i)
        {
          // The loop runs from the end, so removing an entry does not shift those still to be
          // visited.
          const auto& t = tiles[i];
          // Both areas are half-open. A new block at column 4 with width 3 covers 4 to 6: a tile
          // in column 6 is hit as 6 < 7, one in column 7 is not.
          if(t.x < cx + width && cx < t.x + widthOf(t.data) && t.y < cy + height && cy < t.y + heightOf(t.data))
          {
            // The entry is taken out as a value because its origin is still needed to tell clients
            // that the cell is empty.
            const auto gone = tiles.takeAt(i);
            pushTile(board, gone.x, gone.y, 0, 0);
          }
        }
      }
      // Made after the place has been accepted, so a refused call leaves no object behind. Kinds
      // that are not objects get handle 0.
      const uint32_t object = kind->object ? tileObject(kind->id, QString::fromLatin1(kind->classId)) : 0;
      addTile(board, cx, cy, kind->id, static_cast<uint8_t>(*rotate), width, height, object);
      const auto& tile = tiles.last();
      pushTile(board, tile.x, tile.y, tile.data, tile.objectHandle);
      // Has to follow the changes to the list, since the extent is computed from it.
      updateBoardExtent(board);
      return Result::boolean(true);
    });
  m_requests.setMethod(board, QStringLiteral("delete_tile"),
    [this, board](const RequestServer::Call& call)
    {
      const auto x = integerArgument(call, 0);
      const auto y = integerArgument(call, 1);
      // Any cell of a tile finds it, so deleting at (6, 4) hits a block whose origin is (5, 4).
      // With a missing argument no lookup takes place.
      MirrorServer::Tile* tile = x && y ? tileAt(board, static_cast<int16_t>(*x), static_cast<int16_t>(*y)) : nullptr;
      if(!tile)
        return Result::boolean(false);
      // A copy, because the removal on the next line invalidates the pointer into the list.
      const MirrorServer::Tile gone = *tile;
      m_mirror.tiles[board].removeIf([&gone](const MirrorServer::Tile& t) { return t.x == gone.x && t.y == gone.y; });
      // Reports the tile's origin rather than the cell that was asked for, as clients were sent
      // the tile under its origin.
      pushTile(board, gone.x, gone.y, 0, 0);
      updateBoardExtent(board);
      return Result::boolean(true);
    });
  m_requests.setMethod(board, QStringLiteral("resize_tile"),
    [this, board](const RequestServer::Call& call)
    {
      const auto x = integerArgument(call, 0);
      const auto y = integerArgument(call, 1);
      const auto width = integerArgument(call, 2);
      const auto height = integerArgument(call, 3);
      MirrorServer::Tile* tile = x && y ? tileAt(board, static_cast<int16_t>(*x), static_cast<int16_t>(*y)) : nullptr;
      // The limit of 16 comes from the four bits each size has in the tile data.
      if(!tile || !width || !height || *width < 1 || *width > 16 || *height < 1 || *height > 16)
        return Result::boolean(false);
      // only blocks, labels and buttons have a size of their own
      const uint16_t id = idOf(tile->data);
      if(id != Tile::block && id != Tile::label && id != 27 && id != 32)
        return Result::boolean(false);
      // The tile's own index is passed on to be skipped; otherwise a tile would collide with
      // itself at any new size.
      const int index = static_cast<int>(tile - m_mirror.tiles[board].data());
      if(!areaFree(board, tile->x, tile->y, static_cast<int>(*width), static_cast<int>(*height), index))
        return Result::boolean(false);
      // The mask clears bits 16 to 23, both sizes, and keeps state, id, rotation and object bit.
      // Widening 0x00020105 to four cells gives 0x00030105.
      tile->data = (tile->data & 0xFF00FFFFu) | (uint32_t(*width - 1) << 16) | (uint32_t(*height - 1) << 20);
      // The object repeats the size as properties, so they have to follow the tile data.
      if(tile->objectHandle)
      {
        setValue(tile->objectHandle, QStringLiteral("width"), *width);
        setValue(tile->objectHandle, QStringLiteral("height"), *height);
      }
      pushTile(board, tile->x, tile->y, tile->data, tile->objectHandle);
      updateBoardExtent(board);
      return Result::boolean(true);
    });
  m_requests.setMethod(board, QStringLiteral("move_tile"),
    [this, board](const RequestServer::Call& call)
    {
      const auto fromX = integerArgument(call, 0);
      const auto fromY = integerArgument(call, 1);
      const auto toX = integerArgument(call, 2);
      const auto toY = integerArgument(call, 3);
      const auto rotate = integerArgument(call, 4);
      MirrorServer::Tile* tile = fromX && fromY ? tileAt(board, static_cast<int16_t>(*fromX), static_cast<int16_t>(*fromY)) : nullptr;
      // The target is range-checked before it is narrowed below. Unlike add_tile, this method
      // answers a bad argument with false.
      if(!tile || !toX || !toY || !rotate || *rotate < 0 || *rotate > 7 || *toX < -32768 || *toX > 32767 || *toY < -32768 || *toY > 32767)
        return Result::boolean(false);
      const TileKind* kind = kindOf(idOf(tile->data));
      // Turning a tile to a rotation its kind does not have is refused; an id outside the table
      // has no mask to test against.
      if(kind && !(kind->rotates & (1 << *rotate)))
        return Result::boolean(false);
      const int index = static_cast<int>(tile - m_mirror.tiles[board].data());
      const int16_t x = static_cast<int16_t>(*toX);
      const int16_t y = static_cast<int16_t>(*toY);
      // The size stays as it is, and the tile's own cells count as free, so a three-cell block can
      // shift by one column.
      if(!areaFree(board, x, y, widthOf(tile->data), heightOf(tile->data), index))
        return Result::boolean(false);
      // Kept before the tile is overwritten, since clients must still be told which cell to clear.
      const int16_t oldX = tile->x;
      const int16_t oldY = tile->y;
      tile->x = x;
      tile->y = y;
      // Clears bits 1 to 3, the old rotation, and sets the new one; the lowest bit, which marks an
      // object, is left alone.
      tile->data = (tile->data & ~0x0Eu) | (uint32_t(*rotate) << 1);
      const MirrorServer::Tile moved = *tile;
      if(moved.objectHandle)
      {
        setValue(moved.objectHandle, QStringLiteral("x"), qint64(x));
        setValue(moved.objectHandle, QStringLiteral("y"), qint64(y));
        setValue(moved.objectHandle, QStringLiteral("rotate"), *rotate);
      }
      // The old cell must be cleared first. When a tile is turned in place both positions are
      // equal, and the reverse order would wipe the tile just sent.
      pushTile(board, oldX, oldY, 0, 0);
      pushTile(board, moved.x, moved.y, moved.data, moved.objectHandle);
      updateBoardExtent(board);
      return Result::boolean(true);
    });
  return board;
}

// Appends a tile without any check, event or extent update; those are the caller's business. The
// object bit follows from the handle, so the two cannot disagree.
uint32_t DemoWorld::addTile(uint32_t board, int16_t x, int16_t y, uint16_t tileId, uint8_t rotate, uint8_t width, uint8_t height, uint32_t object)
{
  m_mirror.tiles[board].append({x, y, tileData(tileId, rotate, width, height, object != 0), object});
  if(auto* description = m_world.object(object))
  {
    // Copies the geometry into the object, skipping items it does not have. The values go straight
    // into the description.
    const std::pair<const char*, qint64> geometry[] = {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"rotate", rotate}};
    for(const auto& [name, value] : geometry)
      if(auto* item = description->item(QString::fromLatin1(name)))
        item->value = value;
  }
  return object;
}

// Describes an object for a tile that is not yet on a board and returns its handle. Common items
// come first, then the items and handlers of its kind, and the finished description is added to
// the world last. Handlers capture the handle, not the description, because that is a local which
// is gone when they run.
uint32_t DemoWorld::tileObject(uint16_t tileId, const QString& classId)
{
  // Takes the part after the last dot and shortens it, so "board_tile.rail.turnout_left_45"
  // becomes "turnout" and all turnout kinds share one id prefix.
  QString prefix = classId.section(QLatin1Char('.'), -1);
  if(prefix.startsWith(QLatin1String("turnout")))
    prefix = QStringLiteral("turnout");
  else if(prefix.startsWith(QLatin1String("signal")))
    prefix = QStringLiteral("signal");
  const QString id = newId(prefix);
  // The name is made from the id: capital first letter, underscores to spaces, so an id
  // "nx_button_1" would read "Nx button 1".
  const QString name = id.at(0).toUpper() + id.mid(1).replace(QLatin1Char('_'), QLatin1Char(' '));
  const uint32_t handle = newHandle();
  // where the tile lies and what it is: menus, drags and pictures read these
  ObjectDescription object(handle, classId,
    {
      readOnly(QStringLiteral("id"), ValueType::String, id),
      named(name),
      Item::enumProperty(QStringLiteral("tile_id"), QStringLiteral("tile_id"), tileId, PropertyFlags::AccessRead)
        .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile:tile_id")),
      Item::enumProperty(QStringLiteral("rotate"), QStringLiteral("tile_rotate"), 0, PropertyFlags::AccessRead)
        .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile:rotate")),
      readOnly(QStringLiteral("x"), ValueType::Integer, 0).attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile:x")),
      readOnly(QStringLiteral("y"), ValueType::Integer, 0).attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile:y")),
      readOnly(QStringLiteral("width"), ValueType::Integer, 1).attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile:width")),
      readOnly(QStringLiteral("height"), ValueType::Integer, 1).attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("board_tile:height")),
    });

  // an operating method that sets one enum property to one of its values
  const auto operated = [this, handle, &object](const QString& property, const QString& enumName, qint64 initial, const QString& method, const QVariantList& values)
  {
    // The property is read-only for clients; the method added with it is the way to change it.
    object.add(Item::enumProperty(property, enumName, initial, PropertyFlags::AccessRead));
    object.add(Item::method(method, ValueType::Invalid, {ValueType::Integer}).arrayAttribute(AttributeName::Values, ValueType::Enum, values));
    m_requests.setMethod(handle, method,
      [this, handle, property, values](const RequestServer::Call& call)
      {
        const auto value = integerArgument(call, 0);
        // The values offered in the method's attribute are also enforced here, so a two-aspect
        // signal refuses aspect 3.
        if(!value || !values.contains(QVariant(*value)) || !m_world.object(handle))
          return Result::error(ErrorCode::badArgument, {call.name});
        setValue(handle, property, *value);
        return Result::success();
      });
  };

  // An id without a row leaves the group empty, and the tests below then go by the id alone.
  const TileKind* kind = kindOf(tileId);
  const QString group = kind ? QString::fromLatin1(kind->menu) : QString();
  if(group == QLatin1String("turnout"))
    operated(QStringLiteral("position"), QStringLiteral("turnout_position"), turnoutPositions(tileId).first().toLongLong(), QStringLiteral("set_position"), turnoutPositions(tileId));
  else if(group == QLatin1String("signal"))
    operated(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 1, QStringLiteral("set_aspect"), tileId == 12 ? enumValues({1, 2}) : enumValues({1, 2, 3}));
  else if(tileId == Tile::sensor)
  {
    // Starts as free (2), the state the trigger below alternates with occupied (1).
    object.add(Item::enumProperty(QStringLiteral("state"), QStringLiteral("sensor_state"), 2, PropertyFlags::AccessRead));
    // usable while the world simulates
    object.add(Item::method(QStringLiteral("simulate_trigger"), ValueType::Invalid)
                 .attribute(AttributeName::Enabled, ValueType::Boolean, (state() & Simulation) != 0));
    // The attribute above shows the state at creation, so the handler asks for the simulation
    // state again at the time of the call.
    m_requests.setMethod(handle, QStringLiteral("simulate_trigger"),
      [this, handle](const RequestServer::Call&)
      {
        if(!(state() & Simulation))
          return Result::error(ErrorCode::badArgument);
        // occupied and free by turns
        setValue(handle, QStringLiteral("state"), value(handle, QStringLiteral("state")).toLongLong() == 1 ? qint64(2) : qint64(1));
        return Result::success();
      });
  }
  else if(tileId == 26)
    operated(QStringLiteral("state"), QStringLiteral("direction_control_state"), 3, QStringLiteral("set_state"), enumValues({0, 1, 2, 3}));
  else if(tileId == 29)
  {
    object.add(Item::enumProperty(QStringLiteral("state"), QStringLiteral("decoupler_state"), 1, PropertyFlags::AccessRead));
    const std::pair<const char*, qint64> actions[] = {{"activate", 2}, {"deactivate", 1}};
    // Both methods set a fixed state instead of toggling, so activating twice leaves the state at
    // 2.
    for(const auto& [name, target] : actions)
    {
      object.add(Item::method(QString::fromLatin1(name), ValueType::Invalid));
      m_requests.setMethod(handle, QString::fromLatin1(name),
        [this, handle, target](const RequestServer::Call&)
        {
          setValue(handle, QStringLiteral("state"), target);
          return Result::success();
        });
    }
  }
  else if(tileId == 30)
    object.add(Item::property(QStringLiteral("enabled"), ValueType::Boolean, true, PropertyFlags::AccessRead));
  else if(tileId == Tile::block)
  {
    // State 2 is the free block. addTrainToBlock() sets 1, and the state returns to 2 when the
    // last train leaves.
    object.add(Item::enumProperty(QStringLiteral("state"), QStringLiteral("block_state"), 2, PropertyFlags::AccessRead));
    ItemDescription sensors = Item::vectorProperty(QStringLiteral("sensor_states"), ValueType::Enum, enumValues({2, 2}), PropertyFlags::AccessRead);
    sensors.enumOrSetName = QStringLiteral("sensor_state");
    object.add(sensors);
    object.add(Item::property(QStringLiteral("powered"), ValueType::Boolean, true, PropertyFlags::AccessRead));
    // Holds the ids of train_block_status objects, not of trains; the train is found through the
    // "train" item of each status.
    object.add(Item::objectVectorProperty(QStringLiteral("trains"), {}, PropertyFlags::AccessRead));
    object.add(Item::method(QStringLiteral("assign_train"), ValueType::Invalid, {ValueType::String})
                 .attribute(AttributeName::ObjectList, ValueType::String, QStringLiteral("world.trains")));
    object.add(Item::method(QStringLiteral("remove_train"), ValueType::Invalid, {ValueType::Object}));
    object.add(Item::method(QStringLiteral("flip_train"), ValueType::Invalid));
    m_requests.setMethod(handle, QStringLiteral("flip_train"),
      [this, handle](const RequestServer::Call& call)
      {
        // every train in the block turns round
        if(!call.complete || !m_world.object(handle))
          return Result::error(ErrorCode::badArgument);
        for(const QVariant& status : value(handle, QStringLiteral("trains")).toList())
        {
          const uint32_t statusHandle = handleOf(status.toString());
          const qint64 direction = value(statusHandle, QStringLiteral("direction")).toLongLong();
          // Swaps 1 and 2 and keeps any other value, such as the 0 that assign_train gives.
          setValue(statusHandle, QStringLiteral("direction"), direction == 1 ? qint64(2) : direction == 2 ? qint64(1) : direction);
        }
        return Result::success();
      });
    m_requests.setMethod(handle, QStringLiteral("assign_train"),
      [this, handle](const RequestServer::Call& call)
      {
        const QString train = call.stringArgument(0);
        if(!call.complete || !m_world.object(handle) || m_world.findById(train) == nullptr || m_world.findById(train)->classId != QLatin1String("train"))
          return Result::error(ErrorCode::badArgument, {train});
        // The train is taken out of its former block on the way, and out of this one too, so
        // assigning it twice does not list it twice.
        addTrainToBlock(handle, train, 0);
        return Result::success();
      });
    m_requests.setMethod(handle, QStringLiteral("remove_train"),
      [this, handle](const RequestServer::Call& call)
      {
        // the train, by handle or by id
        const auto argument = call.complete && !call.arguments.isEmpty() ? call.arguments[0] : QPair<ValueType, QVariant>{};
        const auto* train = argument.first == ValueType::String ? m_world.findById(argument.second.toString())
                                                                : m_world.object(static_cast<uint32_t>(argument.second.toLongLong()));
        // A copy of the list, which takes effect when it is written back with setValue().
        QVariantList trains = value(handle, QStringLiteral("trains")).toList();
        const auto status = train ? std::find_if(trains.cbegin(), trains.cend(),
                                      [&](const QVariant& s) { return value(handleOf(s.toString()), QStringLiteral("train")).toString() == train->id(); })
                                  : trains.cend();
        // Covers an unknown train as well as one that stands in another block.
        if(status == trains.cend())
          return Result::error(ErrorCode::badArgument, {call.name});
        trains.removeAt(status - trains.cbegin());
        setValue(handle, QStringLiteral("trains"), trains);
        // Other trains may still stand here, so the block becomes free with the last one.
        if(trains.isEmpty())
          setValue(handle, QStringLiteral("state"), qint64(2));
        return Result::success();
      });
  }
  else if(tileId == Tile::label)
  {
    object.add(Item::property(QStringLiteral("text"), ValueType::String, QString()));
    object.add(Item::enumProperty(QStringLiteral("text_align"), QStringLiteral("text_align"), 33)); // centre left
  }
  else if(tileId == 27)
  {
    object.add(Item::property(QStringLiteral("text"), ValueType::String, QStringLiteral("Push")));
    object.add(Item::method(QStringLiteral("pressed"), ValueType::Invalid));
    // Pressing changes no state; the handler is there so that the call is answered with success.
    m_requests.setMethod(handle, QStringLiteral("pressed"),
      [](const RequestServer::Call&) { return Result::success(); });
  }
  else if(tileId == 32)
  {
    object.add(Item::property(QStringLiteral("value"), ValueType::Boolean, false, PropertyFlags::AccessRead));
    object.add(Item::property(QStringLiteral("text"), ValueType::String, QStringLiteral("Lights")));
    object.add(Item::method(QStringLiteral("set_value"), ValueType::Invalid, {ValueType::Boolean}));
    m_requests.setMethod(handle, QStringLiteral("set_value"),
      [this, handle](const RequestServer::Call& call)
      {
        // The type must be Boolean exactly; an Integer 1 is refused.
        if(!call.complete || call.arguments.isEmpty() || call.arguments[0].first != ValueType::Boolean)
          return Result::error(ErrorCode::badArgument, {call.name});
        setValue(handle, QStringLiteral("value"), call.arguments[0].second.toBool());
        return Result::success();
      });
  }
  // blocks, labels and buttons take a size of their own
  if(tileId == Tile::block || tileId == Tile::label || tileId == 27 || tileId == 32)
    for(const char* name : {"width", "height"})
      object.item(QString::fromLatin1(name))->attributes.append({AttributeName::Max, ValueType::Integer, AttributeType::Single, qint64(16), {}});
  // Comes after the kind's own items, so that the description it receives is complete.
  groupTileItems(object, group == QLatin1String("turnout") ? turnoutPositions(tileId) : QVariantList());
  m_world.add(object);
  return handle;
}

// Fills the board directly instead of through addTile(), since tiles here also need a state byte
// and preset property values. It therefore keeps track of the extent itself.
void DemoWorld::addShowcaseBoard(List& boards)
{
  // every tile kind in each of its states, a row per kind; not editable
  const uint32_t board = addEntry(boards, QStringLiteral("board"), newId(QStringLiteral("board")),
    {
      named(QStringLiteral("Tile kinds")),
      readOnly(QStringLiteral("left"), ValueType::Integer, 0),
      readOnly(QStringLiteral("top"), ValueType::Integer, 0),
      readOnly(QStringLiteral("right"), ValueType::Integer, 0),
      readOnly(QStringLiteral("bottom"), ValueType::Integer, 0),
    });
  QList<MirrorServer::Tile>& tiles = m_mirror.tiles[board];
  int right = 0;
  int row = 0;
  // Places one tile in the current row; the row and the right edge are captured by reference and
  // change between calls.
  const auto place = [&](int x, uint16_t id, uint8_t rotate, uint8_t width, uint8_t state, const QList<QPair<QString, QVariant>>& values)
  {
    const TileKind* kind = kindOf(id);
    uint32_t object = 0;
    if(kind && kind->object)
    {
      object = tileObject(id, QString::fromLatin1(kind->classId));
      ObjectDescription* description = m_world.object(object);
      // There is no height among these, as showcase tiles are one cell high, the value a new
      // object already has.
      const QList<QPair<QString, QVariant>> geometry{{QStringLiteral("x"), qint64(x)}, {QStringLiteral("y"), qint64(row)}, {QStringLiteral("width"), qint64(width)},
                                                      {QStringLiteral("rotate"), qint64(rotate)}};
      for(const auto& [name, value] : geometry + values)
        if(auto* item = description->item(name))
          item->value = value;
    }
    // tileData() leaves the top byte zero, so the state can simply be or-ed in.
    tiles.append({static_cast<int16_t>(x), static_cast<int16_t>(row), tileData(id, rotate, width, 1, object != 0) | (uint32_t{state} << 24), object});
    right = std::max(right, x + width - 1);
  };

  for(const auto& kind : tileKinds)
  {
    int x = 0;
    // Returns the current column and moves on by the width plus one empty cell: four blocks of
    // width 3 land in columns 0, 4, 8 and 12, so the last one ends at 14.
    const auto next = [&](uint8_t width = 1) { const int at = x; x += width + 1; return at; };
    switch(kind.id)
    {
      case 6: case 7: case 8: case 9: case 10: case 11: case 17: case 18: case 19: case 20:
        for(const QVariant& position : turnoutPositions(kind.id))
          place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("position"), position}});
        break;
      case 12:
      case 13:
        // Starts at 0, an aspect that set_aspect does not offer, so this board shows states a
        // client cannot reach by operating a signal.
        for(qint64 aspect = 0; aspect <= (kind.id == 12 ? 2 : 3); ++aspect)
          place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("aspect"), aspect}});
        break;
      case Tile::sensor:
        for(qint64 state = 0; state <= 4; ++state)
          place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("state"), state}});
        break;
      case Tile::block:
        // The state byte of the tile data is set for state 3 alone; the other states are told by
        // the object's property.
        for(qint64 state = 0; state <= 3; ++state)
          place(next(3), kind.id, towardsEast, 3, static_cast<uint8_t>(state == 3 ? 3 : 0), {{QStringLiteral("state"), state}});
        break;
      case 26:
        for(qint64 state = 0; state <= 3; ++state)
          place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("state"), state}});
        break;
      case 29:
        for(qint64 state = 1; state <= 2; ++state)
          place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("state"), state}});
        break;
      case 30:
        place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("enabled"), true}});
        place(next(), kind.id, towardsEast, 1, 0, {{QStringLiteral("enabled"), false}});
        break;
      case 32:
        place(next(), kind.id, 0, 1, 0, {{QStringLiteral("value"), false}});
        place(next(), kind.id, 0, 1, 0, {{QStringLiteral("value"), true}});
        break;
      case 27:
        place(next(), kind.id, 0, 1, 0, {});
        break;
      case Tile::label:
        // The text is the last part of the class name, here "label".
        place(next(3), kind.id, 0, 3, 0, {{QStringLiteral("text"), QString::fromLatin1(kind.classId).section(QLatin1Char('.'), -1)}});
        break;
      // What arrives here are the kinds without an object, so their state can be shown only
      // through the tile data. A new object kind without a case would end up here as well.
      default:
        // free and reserved
        place(next(), kind.id, towardsEast, 1, 0, {});
        place(next(), kind.id, towardsEast, 1, kind.id == 21 || kind.id == 22 || kind.id == 23 ? 3 : 1, {});
        break;
    }
    // Leaves an empty row between kinds.
    row += 2;
  }
  m_world.object(board)->item(QStringLiteral("right"))->value = right;
  // Takes back the step after the last row: 32 kinds end with row at 64, and the last tiles lie in
  // row 62.
  m_world.object(board)->item(QStringLiteral("bottom"))->value = row - 2;
}

// Sensors already on a board are told here that their trigger became usable or not; one created
// later reads the state in tileObject(). Entries are filtered by id first, then by an object that
// still exists.
void DemoWorld::simulationChanged(bool on)
{
  for(const auto& tiles : std::as_const(m_mirror.tiles))
    for(const auto& tile : tiles)
      if(idOf(tile.data) == Tile::sensor && tile.objectHandle && m_world.object(tile.objectHandle))
        ItemEvents::pushAttribute(m_server, tile.objectHandle, QStringLiteral("simulate_trigger"), AttributeName::Enabled, ValueType::Boolean, on);
}

// Recomputes the four borders from the tile list, so it has to run after each change to that list.
// A single tile of width 3 at (5, 4) gives left 5, right 7 and 4 for top and bottom.
void DemoWorld::updateBoardExtent(uint32_t board)
{
  // the used cells, inclusive; an empty board is the single cell (0, 0)
  const auto& tiles = m_mirror.tiles[board];
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  for(int i = 0; i < tiles.size(); ++i)
  {
    const auto& t = tiles[i];
    // The first tile sets the borders instead of being compared with the initial zeros; otherwise
    // a board whose tiles begin at column 5 would keep left at 0.
    left = i == 0 ? t.x : std::min(left, int{t.x});
    top = i == 0 ? t.y : std::min(top, int{t.y});
    right = i == 0 ? t.x + widthOf(t.data) - 1 : std::max(right, t.x + widthOf(t.data) - 1);
    bottom = i == 0 ? t.y + heightOf(t.data) - 1 : std::max(bottom, t.y + heightOf(t.data) - 1);
  }
  const std::pair<const char*, int> extent[] = {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
  // Borders that did not move are skipped, so an edit inside the extent sets no property.
  for(const auto& [name, cell] : extent)
    if(value(board, QString::fromLatin1(name)).toInt() != cell)
      setValue(board, QString::fromLatin1(name), qint64(cell));
}

// Finds the tile that covers a cell, not just one with its origin there. The pointer leads into
// the list and is good until the list changes; "skip" is an index to pass over.
MirrorServer::Tile* DemoWorld::tileAt(uint32_t board, int16_t x, int16_t y, int skip)
{
  auto& tiles = m_mirror.tiles[board];
  for(int i = 0; i < tiles.size(); ++i)
  {
    auto& t = tiles[i];
    // in int, so a tile at the edge of the coordinates does not wrap
    if(i != skip && t.x <= x && x < t.x + widthOf(t.data) && t.y <= y && y < t.y + heightOf(t.data))
      return &t;
  }
  return nullptr;
}

// Tells whether a rectangle is free of tiles, leaving out the one at index "skip" so that a tile
// can be moved or resized over its own cells.
bool DemoWorld::areaFree(uint32_t board, int16_t x, int16_t y, int width, int height, int skip)
{
  // The last cell must still fit a 16-bit coordinate: a width of 3 at x 32766 would end at 32768
  // and is refused.
  if(x + width - 1 > 32767 || y + height - 1 > 32767)
    return false;
  const auto& tiles = m_mirror.tiles[board];
  for(int i = 0; i < tiles.size(); ++i)
  {
    const auto& t = tiles[i];
    // Two rectangles overlap when each begins before the other ends, in both directions; tiles
    // that merely touch do not count.
    if(i != skip && t.x < x + width && x < t.x + widthOf(t.data) && t.y < y + height && y < t.y + heightOf(t.data))
      return false;
  }
  return true;
}

// Sends one cell to the clients that hold the board; data 0 with object 0 means the cell is now
// empty.
void DemoWorld::pushTile(uint32_t board, int16_t x, int16_t y, uint32_t data, uint32_t object)
{
  for(int client : m_server.clientIds())
  {
    if(!m_world.clientHolds(client, board))
      continue;
    // The client is selected before the object is written and the event counted, and the message
    // is built anew inside the loop, so both are done on behalf of the client that receives it.
    m_world.selectClient(client);
    Message message(Message::Command::TileDataChanged, Message::Type::Event, 0);
    message.write<uint32_t>(board);
    // The cast keeps the bit pattern, so a coordinate of -1 is written as 65535.
    message.write<uint16_t>(static_cast<uint16_t>(x));
    message.write<uint16_t>(static_cast<uint16_t>(y));
    message.write<uint32_t>(data);
    // The lowest bit announces that an object follows, so it must be set exactly when a handle was
    // passed.
    if(data & 1)
      m_world.writeObject(message, object);
    m_world.countEvent(board);
    m_server.sendTo(client, message);
  }
  // Puts the selection back to the client being served, whose request may still be in progress
  // when this is called from a handler.
  m_world.selectClient(m_server.currentClient());
}

// Puts a train into a block after taking it out of wherever it stood. The removal goes over all
// boards first, so the train is never listed in two blocks at once.
void DemoWorld::addTrainToBlock(uint32_t block, const QString& train, int direction)
{
  // a train stands in one block at a time, over all boards of the world
  for(const auto& tiles : std::as_const(m_mirror.tiles))
    for(const auto& tile : tiles)
    {
      // The id test comes first, because the "trains" property read below belongs to blocks.
      if(idOf(tile.data) != Tile::block || tile.objectHandle == 0 || !m_world.object(tile.objectHandle))
        continue;
      QVariantList trains = value(tile.objectHandle, QStringLiteral("trains")).toList();
      bool changed = false;
      // Runs backwards so that removing an entry leaves the indexes still to come unchanged.
      for(int i = static_cast<int>(trains.size()) - 1; i >= 0; --i)
        if(value(handleOf(trains[i].toString()), QStringLiteral("train")).toString() == train)
        {
          trains.removeAt(i);
          changed = true;
        }
      if(changed)
      {
        // Blocks that did not hold the train are left untouched, and one that is now empty becomes
        // free.
        setValue(tile.objectHandle, QStringLiteral("trains"), trains);
        if(trains.isEmpty())
          setValue(tile.objectHandle, QStringLiteral("state"), qint64(2));
      }
    }

  // Each placement gets a status object of its own, which ties the train to its direction in this
  // block.
  const uint32_t status = newHandle();
  const QString id = newId(QStringLiteral("train_status"));
  ItemDescription directionItem = Item::enumProperty(QStringLiteral("direction"), QStringLiteral("block_train_direction"), direction, PropertyFlags::AccessRead);
  m_world.add(ObjectDescription(status, QStringLiteral("train_block_status"),
    {
      readOnly(QStringLiteral("id"), ValueType::String, id),
      directionItem,
      readOnly(QStringLiteral("identification"), ValueType::String, QString()),
      Item::objectProperty(QStringLiteral("train"), train, PropertyFlags::AccessRead),
    }));
  // Read after the removal above, because this same block may just have lost the train's earlier
  // status.
  QVariantList trains = value(block, QStringLiteral("trains")).toList();
  trains.append(id);
  setValue(block, QStringLiteral("trains"), trains);
  // Set last, so the block ends as occupied even if the removal has just marked it free.
  setValue(block, QStringLiteral("state"), qint64(1));
}
