#pragma once

#include <QCoreApplication>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Fuzz
{

//! The one application of the fuzz target, made on the first call; mirrors
//! and connections need it for their timers and events.
inline QCoreApplication& application(const char* name)
{
  static int argc = 1;
  static std::string storedName{name};
  static char* argv[] = {storedName.data(), nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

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

}
