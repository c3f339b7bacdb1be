#pragma once

#include <QHash>
#include <cstdint>
#include <functional>
#include <memory>

class Message;

// The requests of a session that wait for their reply. Each entry holds the
// handler of its reply and, for a reply that carries objects, the reader that
// still reads it after the request was cancelled, so that its objects are
// released. Every entry ends exactly once: by its reply or by a cancel
// (a cancelled entry with a reader waits for the reply only to read it).
//
// Each entry gets a serial number that is never reused, so a holder of an
// id can tell its own request from a later one that reuses the id after
// the 16-bit counter wrapped.
class RequestTable
{
public:
  using Handler = std::function<void(const std::shared_ptr<Message>&)>;

  //! Adds the entry of a request id, replacing an entry the id had (whose
  //! handlers then never run); returns its serial.
  uint64_t add(uint16_t id, Handler reply, Handler cancelledReader);
  //! Cancels the pending entry of the id, or only the one of that serial
  //! when serial is not 0. Returns the handlers let go, for the caller to
  //! drop once the table is consistent again.
  Handler cancel(uint16_t id, uint64_t serial = 0);
  //! The serial of the id's pending entry; 0 when it has none.
  uint64_t pendingSerial(uint16_t id) const;
  bool isPending(uint16_t id, uint64_t serial) const { return serial != 0 && pendingSerial(id) == serial; }
  //! Ends the entry of a reply: the handler of a pending entry, the reader of
  //! a cancelled one when the reply carries a body (a plain response), or
  //! empty.
  Handler take(uint16_t id, bool plainResponse);
  //! Entries still waiting for their reply, cancelled ones left out.
  int pendingCount() const { return m_pendingCount; }
  //! Forgets every entry; the handlers are dropped after the table is empty.
  void clear();

private:
  struct Entry
  {
    Handler reply; // empty once cancelled
    Handler cancelledReader;
    uint64_t serial = 0;
  };

  QHash<uint16_t, Entry> m_entries;
  uint64_t m_lastSerial = 0;
  int m_pendingCount = 0;
};
