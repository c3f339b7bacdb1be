#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "protocol/connection.hpp"
#include "protocol/message.hpp"

namespace Fuzz
{

//! The one application of the fuzz target, made on the first call; mirrors
//! and connections need it for their timers and events. It is never
//! destroyed: libFuzzer ends the process from anywhere, and what the
//! application holds (font caches among it) stays reachable, no leak.
template<class Application = QCoreApplication>
inline Application& application(const char* name)
{
  static int argc = 1;
  static std::string storedName{name};
  static char* argv[] = {storedName.data(), nullptr};
  static Application* app = new Application(argc, argv);
  return *app;
}

//! Stops the run with a message when a check of the harness fails: libFuzzer
//! keeps the input that made it.
#define FUZZ_CHECK(condition) \
  do \
  { \
    if(!(condition)) \
    { \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap(); \
    } \
  } while(false)

// Splits a fuzz input into chunks, each a u16 length followed by that many
// bytes; a length beyond the input ends with it.
class Chunks
{
public:
  Chunks(const uint8_t* data, size_t size)
    : m_data{data}
    , m_size{size}
  {
  }

  //! The next non-empty chunk; false at the end of the input.
  bool next(const uint8_t*& bytes, size_t& chunk)
  {
    while(m_pos + 2 <= m_size)
    {
      uint16_t length;
      std::memcpy(&length, m_data + m_pos, 2);
      m_pos += 2;
      chunk = std::min<size_t>(length, m_size - m_pos);
      bytes = m_data + m_pos;
      m_pos += chunk;
      if(chunk != 0)
        return true;
    }
    return false;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

//! A frame of the given header and payload, as a server sends it.
inline QByteArray frame(Message::Command command, Message::Type type, uint16_t requestId, bool error, const void* payload, size_t size)
{
  Message message(command, type, requestId);
  message.writeRaw(payload, size);
  QByteArray bytes = message.toByteArray();
  if(error)
    bytes[1] = static_cast<char>(static_cast<uint8_t>(bytes[1]) | Message::ErrorFlag);
  return bytes;
}

//! Hands the bytes to the connection as the socket does: one frame of its
//! own, freed as soon as the dispatcher returns, so that a read of it
//! afterwards is a use after free.
inline void deliver(Connection& connection, const void* data, size_t size)
{
  QByteArray received(static_cast<const char*>(data), static_cast<qsizetype>(size));
  connection.processFrame(received);
}

inline void deliver(Connection& connection, const QByteArray& bytes)
{
  deliver(connection, bytes.constData(), static_cast<size_t>(bytes.size()));
}

//! The id of the request sent back-th before the newest one.
inline uint16_t recentRequestId(unsigned int back)
{
  return static_cast<uint16_t>(Message::s_requestId.load() - back);
}

}
