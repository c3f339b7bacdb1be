/*
 * Maps each request id to its handlers and keeps a separate count of entries whose reply handler
 * is still set. An entry without one is a cancelled request whose reader waits for the reply.
 * cancel() and take() move handlers out to the caller instead of destroying them while the table
 * is being changed.
 */
#include "protocol/requesttable.hpp"

#include <utility>

uint64_t RequestTable::add(uint16_t id, Handler reply, Handler cancelledReader)
{
  // Incremented before use, so the first serial is 1 and 0 stays free to mean none.
  Entry entry{std::move(reply), std::move(cancelledReader), ++m_lastSerial};
  auto it = m_entries.find(id);
  if(it == m_entries.end())
  {
    m_entries.insert(id, std::move(entry));
    ++m_pendingCount;
    return m_lastSerial;
  }
  // the replaced handlers may hold what cancels other requests when it goes
  Entry old = std::exchange(it.value(), std::move(entry));
  // Replacing a pending entry leaves the count as it is; a cancelled one had already been
  // subtracted.
  if(!old.reply)
    ++m_pendingCount;
  return m_lastSerial;
}

RequestTable::Handler RequestTable::cancel(uint16_t id, uint64_t serial)
{
  auto it = m_entries.find(id);
  if(it == m_entries.end() || !it->reply || (serial != 0 && it->serial != serial))
    return {};
  --m_pendingCount;
  Handler dropped = std::move(it->reply);
  // A moved-from std::function has an unspecified value, and an empty reply is what marks the
  // entry cancelled.
  it->reply = nullptr;
  if(!it->cancelledReader)
    m_entries.erase(it);
  return dropped;
}

uint64_t RequestTable::pendingSerial(uint16_t id) const
{
  auto it = m_entries.constFind(id);
  return it != m_entries.cend() && it->reply ? it->serial : 0;
}

RequestTable::Handler RequestTable::take(uint16_t id, bool plainResponse)
{
  auto it = m_entries.find(id);
  if(it == m_entries.end())
    return {};
  Entry entry = std::move(it.value());
  m_entries.erase(it);
  if(entry.reply)
  {
    --m_pendingCount;
    return std::move(entry.reply);
  }
  // an error reply carries no objects to read
  return plainResponse ? std::move(entry.cancelledReader) : Handler();
}

void RequestTable::clear()
{
  auto entries = std::move(m_entries);
  m_entries.clear();
  m_pendingCount = 0;
  entries.clear();
}
