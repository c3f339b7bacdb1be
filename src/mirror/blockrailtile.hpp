#pragma once

#include <QList>
#include <vector>

#include "mirror/object.hpp"
#include "protocol/pendingrequest.hpp"

// Tile object of a block: keeps the train status objects of its "trains"
// property resolved, so a board can paint and offer them without fetching.
class BlockRailTile : public Object
{
  Q_OBJECT

public:
  static const QString classId;

  BlockRailTile(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId);
  //! Cancels every pending resolution, so no reply reaches a destroyed tile.
  ~BlockRailTile() override;

  void created() override;

  //! The resolved train status objects, in property order.
  inline const std::vector<ObjectPtr>& trains() const { return m_trains; }
  //! Ids of the resolutions still pending, oldest first.
  QList<int> trainsRequestIds() const { return m_trainsRequests.ids(); }

public Q_SLOTS:
  //! Resolves every element of "trains"; an empty property clears the list at once.
  void updateTrains();
  void emitTrainsChanged();

Q_SIGNALS:
  void trainsChanged();

private:
  // Every pending request is kept: each reply is applied in arrival order,
  // and all of them are cancelled when the tile goes.
  PendingRequests m_trainsRequests;
  ObjectVectorProperty* m_trainsProperty = nullptr;
  std::vector<ObjectPtr> m_trains;
};
