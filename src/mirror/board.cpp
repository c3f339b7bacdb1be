#include "mirror/board.hpp"

const QString Board::classId = QStringLiteral("board");
std::vector<Board::TileInfo> Board::tileInfo;

Board::Board(std::shared_ptr<Connection> connection, unsigned int handle)
  : Object(std::move(connection), handle, classId)
{
}
