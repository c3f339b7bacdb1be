#pragma once

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "board/tileid.hpp"
#include "board/tilerotate.hpp"
#include "mirror/object.hpp"
#include "protocol/error.hpp"
#include "protocol/pendingrequest.hpp"

// One cell of a board; on the wire a u32 with x in the low and y in the high 16 bits.
struct TileLocation
{
  int16_t x = 0;
  int16_t y = 0;

  //! No cell at all (for example the mouse outside the board); no board cell has it.
  static const TileLocation invalid;

  static constexpr TileLocation fromWire(uint32_t value)
  {
    return {static_cast<int16_t>(value & 0xFFFF), static_cast<int16_t>(value >> 16)};
  }
  constexpr uint32_t toWire() const
  {
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
  }

  constexpr bool operator==(const TileLocation&) const = default;
};

inline constexpr TileLocation TileLocation::invalid{-32768, -32768};

struct TileLocationHash
{
  size_t operator()(const TileLocation& location) const noexcept
  {
    // sign-extended, so (x, y) and (y, x) collide but nothing else is lost
    return static_cast<size_t>(static_cast<std::ptrdiff_t>(static_cast<int16_t>(location.x ^ location.y)));
  }
};

// One tile, packed exactly as it travels: bit 0 has object, bits 1-3 rotation,
// 4-15 kind, 16-19 width - 1, 20-23 height - 1, 24-31 state.
class TileData
{
public:
  constexpr TileData() = default;
  constexpr explicit TileData(uint32_t value)
    : m_value{value}
  {
  }

  constexpr uint32_t value() const { return m_value; }
  constexpr bool hasObject() const { return (m_value & 0x1) != 0; }
  constexpr TileRotate rotate() const { return static_cast<TileRotate>((m_value >> 1) & 0x7); }
  constexpr TileId id() const { return static_cast<TileId>((m_value >> 4) & 0xFFF); }
  //! 1 to 16 cells.
  constexpr uint8_t width() const { return static_cast<uint8_t>(((m_value >> 16) & 0xF) + 1); }
  //! 1 to 16 cells.
  constexpr uint8_t height() const { return static_cast<uint8_t>(((m_value >> 20) & 0xF) + 1); }
  constexpr uint8_t state() const { return static_cast<uint8_t>(m_value >> 24); }

  //! True when a tile of this size with its origin at origin covers the cell.
  constexpr bool covers(TileLocation origin, TileLocation cell) const
  {
    // int arithmetic: a tile near 32767 must not wrap around to negative cells
    return cell.x >= origin.x && cell.x < int{origin.x} + width() && cell.y >= origin.y && cell.y < int{origin.y} + height();
  }

  constexpr bool operator==(const TileData&) const = default;

private:
  uint32_t m_value = 0;
};

// Mirror of a board (track diagram): its tiles by origin cell, their tile
// objects, the server's palette of tile kinds and the four editing calls.
class Board : public Object
{
  Q_OBJECT

public:
  //! One tile kind the server offers.
  struct TileInfo
  {
    QString classId;
    TileId id;
    //! Bit r set: TileRotate r is allowed.
    uint8_t rotates;
    //! Palette menus, outermost first.
    QStringList menu;
  };

  using TileDataMap = std::unordered_map<TileLocation, TileData, TileLocationHash>;
  using TileObjectMap = std::unordered_map<TileLocation, ObjectPtr, TileLocationHash>;
  using ResultCallback = std::function<void(const bool&, std::optional<const Error>)>;

  static const QString classId;
  //! Tile kinds of the current session, in server order; refilled by every new session.
  static std::vector<TileInfo> tileInfo;

  Board(std::shared_ptr<Connection> connection, unsigned int handle);
  //! Cancels a pending tile download, so its reply is dropped.
  ~Board() override;

  //! Tiles by origin cell.
  inline const TileDataMap& tileData() const { return m_tileData; }
  //! Tile objects by the origin cell of their tile.
  inline const TileObjectMap& tileObjects() const { return m_tileObjects; }
  //! Id of the pending tile download, -1 when none.
  int tileDataRequestId() const { return m_tileDataRequest.id(); }

  //! Asks for every tile; the reply is applied on top of what the maps hold.
  void getTileData();
  //! Applies the reply of the tile download; called by the connection only.
  void getTileDataResponse(const Message& message);
  void processMessage(const Message& message) override;

  //! True when a tile starts at or covers the cell; location is then set to its origin.
  bool getTileOrigin(TileLocation& location) const;
  TileId getTileId(TileLocation location) const;
  ObjectPtr getTileObject(TileLocation location) const;

  // Server calls; the board changes only through the events the server
  // sends afterwards. -1 (nothing sent) when the board lacks the method.
  int addTile(int16_t x, int16_t y, TileRotate rotate, const QString& classId, bool replace, ResultCallback callback);
  int deleteTile(int16_t x, int16_t y, ResultCallback callback);
  int resizeTile(int16_t x, int16_t y, uint8_t width, uint8_t height, ResultCallback callback);
  int moveTile(int16_t xFrom, int16_t yFrom, int16_t xTo, int16_t yTo, TileRotate rotate, bool replace, ResultCallback callback);

Q_SIGNALS:
  void tileDataChanged();
  void tileObjectAdded(int16_t x, int16_t y, const ObjectPtr& object);

private:
  //! The entry of the tile starting at or covering the cell, or end().
  TileDataMap::const_iterator findTile(TileLocation location) const;

  TileDataMap m_tileData;
  TileObjectMap m_tileObjects;
  PendingRequest m_tileDataRequest;
};
