#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"
#include "protocol/pendingrequest.hpp"

class SetObjectProperties;

// Adds one interface to the world: fetches the world's interface list, calls
// its "create" with a class id, writes the initial property values to the
// new interface and then finishes its future with the interface as result.
// A failed step (an error reply, a missing list or "create" method) finishes
// the future without a result, its Error kept in error(); cancel() deletes an
// interface that was or gets created.
//
// Always made with std::make_shared.
class CreateInterface : public std::enable_shared_from_this<CreateInterface>
{
public:
  using Properties = std::vector<std::pair<QString, QVariant>>;

  //! Reports the future started and fetches the interface list.
  CreateInterface(std::shared_ptr<Object> world, QString classId, Properties properties);
  //! Cancels an unfinished job and its request in flight.
  ~CreateInterface();

  CreateInterface(const CreateInterface&) = delete;
  CreateInterface& operator=(const CreateInterface&) = delete;

  //! Reports the future cancelled unless it finished, and asks the server to
  //! delete the new interface when there is one. A request in flight goes on;
  //! its late reply deletes what it created.
  void cancel();

  //! A request is in flight, or the new interface's properties are still
  //! being written: released now, the job would cut that short.
  bool busy() const;

  QFuture<ObjectPtr> future() const;
  //! Why the job finished without a result, when the server said why; also
  //! the error of a properties job that failed after the interface was made.
  const std::optional<Error>& error() const { return m_error; }
  const QFutureInterface<ObjectPtr>& futureInterface() const { return m_future; }

private:
  void listFetched(const ObjectPtr& list, std::optional<const Error> error);
  void created(const ObjectPtr& interface, std::optional<const Error> error);
  void propertiesFinished();
  void complete();
  //! Finishes the future without a result.
  void fail(std::optional<const Error> error);
  //! Calls the list's "delete" for the interface, without waiting for a reply.
  void deleteInterface(const ObjectPtr& interface);

  QFutureInterface<ObjectPtr> m_future;
  ObjectPtr m_world;
  ObjectPtr m_interfaceList;
  ObjectPtr m_interface;
  QString m_classId;
  Properties m_properties;
  PendingRequest m_request;
  std::optional<Error> m_error;
  std::shared_ptr<SetObjectProperties> m_propertiesJob;
  std::unique_ptr<QFutureWatcher<ObjectPtr>> m_propertiesWatcher;
  bool m_cancelled = false;
};
