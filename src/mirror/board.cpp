#include "mirror/board.hpp"

#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

const QString Board::classId = QStringLiteral("board");
std::vector<Board::TileInfo> Board::tileInfo;

Board::Board(std::shared_ptr<Connection> connection, unsigned int handle)
  : Object(std::move(connection), handle, classId)
{
}

Board::~Board() = default;

void Board::getTileData()
{
  // only the latest download is kept: an earlier reply brings the same tiles
  m_tileDataRequest = PendingRequest(connection(), connection()->getTileData(*this));
}

void Board::getTileDataResponse(const Message& message)
{
  // an error body is no tile list
  if(message.isError())
    return;

  // Entries are read until the payload ends; a truncated entry ends the
  // reply, keeping the entries before it. Every entry takes at least eight
  // bytes, so the loop ends with the payload.
  while(!message.atBlockEnd())
  {
    const auto location = TileLocation::fromWire(message.read<uint32_t>());
    const TileData data{message.read<uint32_t>()};
    if(message.failed())
      break;
    ObjectPtr object;
    if(data.hasObject())
    {
      object = connection()->readObject(message);
      if(message.failed() || !object)
        break;
      // a board holding itself would never be released
      if(object.get() == this)
        object.reset();
    }

    // insert-only: what an event stored since the request stays
    m_tileData.try_emplace(location, data);
    if(object)
    {
      const auto it = m_tileObjects.try_emplace(location, std::move(object)).first;
      const ObjectPtr stored = it->second; // the slot may drop the map entry
      Q_EMIT tileObjectAdded(location.x, location.y, stored);
    }
  }
  Q_EMIT tileDataChanged();
}

void Board::processMessage(const Message& message)
{
  if(message.command() != Message::Command::TileDataChanged)
  {
    Object::processMessage(message);
    return;
  }

  const auto location = TileLocation::fromWire(message.read<uint32_t>());
  const TileData data{message.read<uint32_t>()};
  if(message.failed())
    return;
  ObjectPtr object;
  if(data.hasObject())
  {
    object = connection()->readObject(message);
    // a cut-short event changes nothing
    if(message.failed() || !object)
      return;
    // a board holding itself would never be released
    if(object.get() == this)
      object.reset();
  }

  if(data.id() != TileId::None)
    m_tileData.insert_or_assign(location, data);
  else
    m_tileData.erase(location);

  if(object)
  {
    m_tileObjects.insert_or_assign(location, object);
    Q_EMIT tileObjectAdded(location.x, location.y, object);
  }
  else
    m_tileObjects.erase(location);

  Q_EMIT tileDataChanged();
}

Board::TileDataMap::const_iterator Board::findTile(TileLocation location) const
{
  if(auto it = m_tileData.find(location); it != m_tileData.end())
    return it;
  // tiles do not overlap on a well-formed board; otherwise the first found wins
  for(auto it = m_tileData.begin(); it != m_tileData.end(); ++it)
    if(it->second.covers(it->first, location))
      return it;
  return m_tileData.end();
}

bool Board::getTileOrigin(TileLocation& location) const
{
  const auto it = findTile(location);
  if(it == m_tileData.end())
    return false;
  location = it->first;
  return true;
}

TileId Board::getTileId(TileLocation location) const
{
  const auto it = findTile(location);
  return it != m_tileData.end() ? it->second.id() : TileId::None;
}

ObjectPtr Board::getTileObject(TileLocation location) const
{
  if(auto it = m_tileObjects.find(location); it != m_tileObjects.end())
    return it->second;
  if(const auto tile = findTile(location); tile != m_tileData.end())
    if(auto it = m_tileObjects.find(tile->first); it != m_tileObjects.end())
      return it->second;
  return {};
}

int Board::addTile(int16_t x, int16_t y, TileRotate rotate, const QString& tileClassId, bool replace, ResultCallback callback)
{
  Method* method = getMethod(QStringLiteral("add_tile"));
  if(!method)
    return -1;
  return ::callMethod<bool>(*connection(), *method, std::move(callback), x, y, rotate, tileClassId, replace);
}

int Board::deleteTile(int16_t x, int16_t y, ResultCallback callback)
{
  Method* method = getMethod(QStringLiteral("delete_tile"));
  if(!method)
    return -1;
  return ::callMethod<bool>(*connection(), *method, std::move(callback), x, y);
}

int Board::resizeTile(int16_t x, int16_t y, uint8_t width, uint8_t height, ResultCallback callback)
{
  Method* method = getMethod(QStringLiteral("resize_tile"));
  if(!method)
    return -1;
  return ::callMethod<bool>(*connection(), *method, std::move(callback), x, y, width, height);
}

int Board::moveTile(int16_t xFrom, int16_t yFrom, int16_t xTo, int16_t yTo, TileRotate rotate, bool replace, ResultCallback callback)
{
  Method* method = getMethod(QStringLiteral("move_tile"));
  if(!method)
    return -1;
  return ::callMethod<bool>(*connection(), *method, std::move(callback), xFrom, yFrom, xTo, yTo, rotate, replace);
}
