/*
 * Ties a handle to one request by its id and the serial looked up at construction; a serial of 0
 * marks the handle empty. The connection is held weakly, so a stored handle does not keep it
 * alive, and once it is gone isPending() is false and cancel() just empties the handle.
 */
#include "protocol/pendingrequest.hpp"

#include <algorithm>
#include <utility>

#include "protocol/connection.hpp"

PendingRequest::PendingRequest(Connection& connection, int requestId)
{
  // Checked before the cast: -1 would otherwise become 65535, which may be the id of somebody
  // else's request.
  if(requestId < 0 || requestId > 0xFFFF)
    return;
  m_id = static_cast<uint16_t>(requestId);
  m_serial = connection.m_requests.pendingSerial(m_id);
  if(m_serial != 0)
    m_connection = connection.weak_from_this();
}

PendingRequest::PendingRequest(const std::shared_ptr<Connection>& connection, int requestId)
  : PendingRequest(connection ? PendingRequest(*connection, requestId) : PendingRequest())
{
}

PendingRequest::PendingRequest(PendingRequest&& other) noexcept
  : m_connection{std::move(other.m_connection)}
  , m_serial{std::exchange(other.m_serial, 0)}
  , m_id{other.m_id}
{
}

PendingRequest& PendingRequest::operator=(PendingRequest&& other) noexcept
{
  if(this != &other)
  {
    cancel();
    m_connection = std::move(other.m_connection);
    m_serial = std::exchange(other.m_serial, 0);
    m_id = other.m_id;
  }
  return *this;
}

bool PendingRequest::isPending() const
{
  if(m_serial == 0)
    return false;
  const auto connection = m_connection.lock();
  return connection && connection->m_requests.isPending(m_id, m_serial);
}

void PendingRequest::cancel()
{
  // Emptied before the connection is called, so a nested cancel() from a dropped handler returns
  // at the check below.
  const uint64_t serial = std::exchange(m_serial, 0);
  if(serial == 0)
    return;
  // held while the dropped handler goes, which may hold the last other reference
  if(const auto connection = m_connection.lock())
    connection->cancelRequest(m_id, serial);
  m_connection.reset();
}

void PendingRequests::add(Connection& connection, int requestId)
{
  // Survivors keep their order, which ids() relies on for oldest first.
  std::erase_if(m_requests, [](const PendingRequest& request) { return !request.isPending(); });
  m_requests.emplace_back(connection, requestId);
}

QList<int> PendingRequests::ids() const
{
  QList<int> ids;
  for(const auto& request : m_requests)
    if(request.isPending())
      ids.append(request.id());
  return ids;
}
