#pragma once

#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

class Connection;

// A request in flight as its requester holds it. Cancels the request when it
// is cancelled, reassigned or destroyed while the request is still pending;
// once the request ended (reply, error, malformed reply, cancel) it holds
// nothing, so it can never cancel a later request that reuses the id.
//
//   m_request = PendingRequest(*connection, connection->getObject(id, callback));
class PendingRequest
{
public:
  PendingRequest() = default;
  //! Holds the request of that id while it is pending; an id that is not
  //! pending (-1 included) gives an empty handle.
  PendingRequest(Connection& connection, int requestId);
  PendingRequest(const std::shared_ptr<Connection>& connection, int requestId);
  ~PendingRequest() { cancel(); }

  PendingRequest(PendingRequest&& other) noexcept;
  PendingRequest& operator=(PendingRequest&& other) noexcept;
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  bool isPending() const;
  //! The request id while pending, else -1.
  int id() const { return isPending() ? m_id : -1; }
  //! Cancels the request when it is still pending; the handle is empty afterwards.
  void cancel();

private:
  std::weak_ptr<Connection> m_connection;
  uint64_t m_serial = 0;
  uint16_t m_id = 0;
};

// Requests of one requester that may overlap, each applied as it ends; all
// that are still pending are cancelled when the list goes.
class PendingRequests
{
public:
  //! Holds one more request; those that ended make room for it.
  void add(Connection& connection, int requestId);
  //! Ids of the requests still pending, oldest first.
  QList<int> ids() const;

private:
  std::vector<PendingRequest> m_requests;
};
