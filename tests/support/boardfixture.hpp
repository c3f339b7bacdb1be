#pragma once

#include <QSignalSpy>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

#include "mirror/board.hpp"
#include "mirrorserver.hpp"
#include "protocol/connection.hpp"

//! The used cells of a board, inclusive.
struct BoardExtent
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A served board ("board", handle 20) with its extent, tile objects from
// handle 100 on, and the session that mirrors it.
struct BoardFixture
{
  static constexpr uint32_t boardHandle = 20;

  //! Packs a tile as the wire carries it.
  static constexpr uint32_t tile(uint16_t id, uint8_t rotate = 0, uint8_t width = 1, uint8_t height = 1, uint8_t state = 0, bool object = false)
  {
    return (object ? 1u : 0u) | (uint32_t{rotate} << 1) | (uint32_t{id} << 4) | (uint32_t(width - 1) << 16) | (uint32_t(height - 1) << 20) |
           (uint32_t{state} << 24);
  }

  using Extent = BoardExtent;

  MirrorSession session;
  std::shared_ptr<Board> board;
  uint32_t nextHandle = 100;

  //! The board object; no extent properties without an extent.
  ObjectDescription& describeBoard(std::optional<Extent> extent = Extent{})
  {
    ObjectDescription board(boardHandle, Board::classId, {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("board"))});
    if(extent)
    {
      board.add(ItemDescription::property(QStringLiteral("left"), ValueType::Integer, extent->left, PropertyFlags::AccessRead));
      board.add(ItemDescription::property(QStringLiteral("top"), ValueType::Integer, extent->top, PropertyFlags::AccessRead));
      board.add(ItemDescription::property(QStringLiteral("right"), ValueType::Integer, extent->right, PropertyFlags::AccessRead));
      board.add(ItemDescription::property(QStringLiteral("bottom"), ValueType::Integer, extent->bottom, PropertyFlags::AccessRead));
    }
    return session.world.add(board);
  }

  //! A tile object with its id, position and size, as a server gives them.
  ObjectDescription& addTileObject(const QString& classId, const QString& id, int16_t x, int16_t y, uint16_t tileId, uint8_t rotate = 0, uint8_t width = 1,
                                   uint8_t height = 1)
  {
    const uint32_t handle = nextHandle++;
    ObjectDescription object(handle, classId,
      {
        ItemDescription::property(QStringLiteral("id"), ValueType::String, id, PropertyFlags::AccessRead),
        ItemDescription::property(QStringLiteral("name"), ValueType::String, id),
        ItemDescription::enumProperty(QStringLiteral("tile_id"), QStringLiteral("tile_id"), tileId, PropertyFlags::AccessRead),
        ItemDescription::enumProperty(QStringLiteral("rotate"), QStringLiteral("tile_rotate"), rotate, PropertyFlags::AccessRead),
        ItemDescription::property(QStringLiteral("x"), ValueType::Integer, x, PropertyFlags::AccessRead),
        ItemDescription::property(QStringLiteral("y"), ValueType::Integer, y, PropertyFlags::AccessRead),
        ItemDescription::property(QStringLiteral("width"), ValueType::Integer, width, PropertyFlags::AccessRead),
        ItemDescription::property(QStringLiteral("height"), ValueType::Integer, height, PropertyFlags::AccessRead),
      });
    session.mirror.tiles[boardHandle].append({x, y, tile(tileId, rotate, width, height, 0, true), handle});
    return session.world.add(object);
  }

  void addTile(int16_t x, int16_t y, uint16_t tileId, uint8_t rotate = 0, uint8_t state = 0)
  {
    session.mirror.tiles[boardHandle].append({x, y, tile(tileId, rotate, 1, 1, state), 0});
  }

  //! Connects, waits for the world, fetches the board and its tiles.
  bool open()
  {
    if(!session.start())
      return false;
    if(!waitUntil([this] { return session.connection->world() != nullptr; }))
      return false;
    board = session.fetch<Board>(QStringLiteral("board"));
    if(!board)
      return false;
    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    board->getTileData();
    return changed.wait(10000) || changed.count() > 0;
  }

  //! Changes a property on the server and waits until the client has it.
  bool change(uint32_t handle, const QString& name, const QVariant& value)
  {
    const auto echo = session.world.change(handle, name, value);
    if(!echo)
      return false;
    session.server.send(*echo);
    return session.roundTrip();
  }
};
