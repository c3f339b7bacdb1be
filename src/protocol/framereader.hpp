#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "protocol/message.hpp"

// Reads a received frame's header and the flat fields of its payload where
// they lie, with Message's bounds rule (a read past the end fails, and a
// failed reader reads nothing), but nothing kept on the heap and nothing out
// of line: the event path reads most frames with it and makes no Message.
class FrameReader
{
public:
  //! Invalid when the frame is shorter than its header or its data size.
  FrameReader(const char* data, size_t size)
    : m_frame{data}
  {
    uint32_t dataSize = 0;
    if(size >= Message::headerSize)
      std::memcpy(&dataSize, data + 4, sizeof(dataSize));
    if(size < Message::headerSize || size - Message::headerSize < dataSize)
    {
      m_failed = true;
      return;
    }
    m_pos = data + Message::headerSize;
    m_end = m_pos + dataSize;
  }

  bool valid() const { return m_end != nullptr; }
  Message::Command command() const { return static_cast<Message::Command>(m_frame[0]); }
  Message::Type type() const { return static_cast<Message::Type>(static_cast<uint8_t>(m_frame[1]) >> 6); }
  //! The header and payload, without what follows the data size.
  const char* frame() const { return m_frame; }
  size_t size() const { return valid() ? static_cast<size_t>(m_end - m_frame) : 0; }

  template<class T>
  T read()
  {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "unsupported type");
    T value{};
    if(const char* p = take(sizeof(T)))
      std::memcpy(&value, p, sizeof(T));
    return value;
  }

  //! A u32 length and that many bytes, viewed in the frame.
  QByteArrayView readBytes()
  {
    const auto length = read<uint32_t>();
    const char* p = take(length);
    return p ? QByteArrayView(p, static_cast<qsizetype>(length)) : QByteArrayView();
  }

  bool failed() const { return m_failed; }

private:
  const char* take(size_t size)
  {
    if(m_failed || size > static_cast<size_t>(m_end - m_pos))
    {
      m_failed = true;
      return nullptr;
    }
    const char* p = m_pos;
    m_pos += size;
    return p;
  }

  const char* m_frame;
  const char* m_pos = nullptr;
  const char* m_end = nullptr;
  bool m_failed = false;
};
