/*
 * Resolves the "trains" property into objects and signals whenever the list is replaced. created()
 * ties the property's valueChanged to updateTrains(), whose reply rebuilds the list and connects
 * its status objects. Their later changes raise trainsChanged() without a new request.
 */
#include "mirror/blockrailtile.hpp"

#include "mirror/trainblockstatus.hpp"
#include "protocol/connection.hpp"

const QString BlockRailTile::classId = QStringLiteral("board_tile.rail.block");

BlockRailTile::BlockRailTile(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId_)
  : Object(connection, handle, classId_)
{
}

BlockRailTile::~BlockRailTile() = default;

void BlockRailTile::created()
{
  m_trainsProperty = dynamic_cast<ObjectVectorProperty*>(getVectorProperty(QStringLiteral("trains")));
  if(!m_trainsProperty)
    return;
  connect(m_trainsProperty, &BaseProperty::valueChanged, this, &BlockRailTile::updateTrains);
  updateTrains();
}

void BlockRailTile::updateTrains()
{
  if(!m_trainsProperty)
    return;
  if(m_trainsProperty->size() == 0)
  {
    m_trains.clear();
    Q_EMIT trainsChanged();
    return;
  }

  // The range is inclusive: three trains ask for 0 to 2. Zero trains would give 0 to -1, hence the
  // branch above.
  const int requestId = m_trainsProperty->getObjects(0, m_trainsProperty->size() - 1,
    [this](const std::vector<ObjectPtr>& objects, std::optional<const Error>)
    {
      // an error reply delivers no objects: the list becomes empty; the tile
      // itself is left out, since a tile holding itself would never be released
      m_trains.clear();
      for(const auto& object : objects)
        if(object.get() != this)
          m_trains.push_back(object);
      // A later reply can name a status object already connected; the unique connection keeps one
      // change from signalling twice.
      for(const auto& object : m_trains)
        if(auto* status = dynamic_cast<TrainBlockStatus*>(object.get()))
          connect(status, &TrainBlockStatus::changed, this, &BlockRailTile::emitTrainsChanged, Qt::UniqueConnection);
      Q_EMIT trainsChanged();
    });
  m_trainsRequests.add(*connection(), requestId);
}

void BlockRailTile::emitTrainsChanged()
{
  Q_EMIT trainsChanged();
}
