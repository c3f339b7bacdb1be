#pragma once

#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "protocol/pendingrequest.hpp"

class Object;
class ObjectVectorProperty;

// List model over the resolved entries of a train route: one row per entry
// with the block it passes, its place in the route, its source and handle.
// Refetches the whole list on every change of "entries_resolved".
class RouteEntriesModel : public QAbstractListModel
{
public:
  //! Where an entry stands in the route (Qt::UserRole).
  enum Position : unsigned
  {
    None = 0,
    First = 1,
    Middle = 2,
    MiddleWait = 3,
    Last = 4,
  };

  static constexpr int PositionRole = Qt::UserRole;
  static constexpr int SourceRole = Qt::UserRole + 1;
  static constexpr int HandleRole = Qt::UserRole + 2;

  RouteEntriesModel(std::shared_ptr<Object> route, QObject* parent = nullptr);
  ~RouteEntriesModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  //! The entry object of the row; null outside the list.
  std::shared_ptr<Object> getObject(int row) const;
  //! Cancels a pending fetch and fetches the entries again.
  void entriesResolvedChanged();

private:
  unsigned position(int row) const;
  void cancelRequest();

  std::shared_ptr<Object> m_route;
  ObjectVectorProperty* m_entriesResolved;
  PendingRequest m_request;
  std::vector<std::shared_ptr<Object>> m_entries;
};
