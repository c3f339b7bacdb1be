#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"
#include "protocol/pendingrequest.hpp"

class Object;
class ObjectProperty;

// Writes a list of property values to one server object and finishes its
// future, with the object as result, once every write has been sent. A path
// "r.x" writes x of the object that reference property r points to; paths
// through the same reference share one nested job that fetches that object
// first. Writes are events: their acceptance is not observed. A fetch that
// fails, here or in a nested job, finishes the job without a result.
//
// Always made with std::make_shared; the owner keeps it until it finished.
class SetObjectProperties : public std::enable_shared_from_this<SetObjectProperties>
{
public:
  using Properties = std::vector<std::pair<QString, QVariant>>;

  //! Sends the writes at once; without dotted paths the job has finished
  //! when the constructor returns.
  SetObjectProperties(std::shared_ptr<Object> object, Properties properties);
  //! Fetches the object the property refers to, then writes to it. A fetch
  //! that brings no object finishes the job without a result and with its Error.
  SetObjectProperties(ObjectProperty& property, Properties properties);
  //! Cancels an unfinished job and its fetch in flight.
  ~SetObjectProperties();

  SetObjectProperties(const SetObjectProperties&) = delete;
  SetObjectProperties& operator=(const SetObjectProperties&) = delete;

  //! Reports the future cancelled unless it finished; the fetch, the nested
  //! jobs and the writes already sent go on.
  void cancel();

  QFuture<ObjectPtr> future() const;
  //! Set when the job finished without a result: no object to write to, here
  //! or in a nested job. Holds the Error of the fetch that failed, when known.
  bool failed() const { return m_failed; }
  const std::optional<Error>& error() const { return m_error; }
  const QFutureInterface<ObjectPtr>& futureInterface() const { return m_future; }

private:
  void objectFetched(const ObjectPtr& object, std::optional<const Error> error);
  void setProperties();
  void nestedFinished();
  void complete();

  QFutureInterface<ObjectPtr> m_future;
  ObjectPtr m_object;
  ObjectProperty* m_referenceProperty = nullptr;
  Properties m_properties;
  PendingRequest m_request;
  std::optional<Error> m_error;
  bool m_failed = false;
  std::vector<std::shared_ptr<SetObjectProperties>> m_nestedJobs;
  std::vector<std::unique_ptr<QFutureWatcher<ObjectPtr>>> m_watchers;
  uint64_t m_finishedCount = 0;
  bool m_cancelled = false;
};
