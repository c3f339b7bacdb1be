#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "board/tileid.hpp"
#include "mirror/object.hpp"

// Mirror of a board (track diagram) and the server's palette of tile kinds.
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

  static const QString classId;
  //! Tile kinds of the current session, in server order; refilled by every new session.
  static std::vector<TileInfo> tileInfo;

  Board(std::shared_ptr<Connection> connection, unsigned int handle);
};
