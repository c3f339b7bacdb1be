#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "protocol/valuetype.hpp"

// One wire message: an 8-byte header followed by a little-endian payload.
//
// Decoding never reads outside the payload: a read that would cross the end
// of the payload (or of the innermost open block) yields zero or empty,
// leaves the position where the read began and puts the message into a
// sticky failed state, after which every read yields zero or empty and no
// position moves. Dispatchers test failed() and drop what they decoded.
class Message
{
public:
  enum class Command : uint8_t
  {
    Invalid = 0,
    Login = 2,
    NewSession = 3,
    ServerLog = 5,
    ImportWorld = 9,
    ExportWorld = 10,
    CreateObject = 11,
    GetObject = 14,
    ReleaseObject = 15,
    SetProperty = 16,
    PropertyChanged = 17,
    AttributeChanged = 18,
    GetTableModel = 19,
    ReleaseTableModel = 20,
    TableModelColumnHeadersChanged = 21,
    TableModelRowCountChanged = 22,
    TableModelSetRegion = 23,
    TableModelUpdateRegion = 24,
    CallMethod = 25,
    SetUnitPropertyUnit = 26,
    SetObjectPropertyById = 27,
    ObjectDestroyed = 28,
    InputMonitorGetInputInfo = 30,
    OutputKeyboardGetOutputInfo = 33,
    GetTileData = 37,
    TileDataChanged = 38,
    EventFired = 42,
    GetTileInfo = 43,
    GetObjectPropertyObject = 44,
    GetVectorPropertyObjects = 45,
    SetVectorProperty = 46,
    GetObjects = 47,
    CallMethodByPath = 48,
    GetServerDiagnosticReport = 254,
    Discover = 255,
  };

  enum class Type : uint8_t
  {
    None = 0,
    Request = 1,
    Response = 2,
    Event = 3,
  };

  static constexpr uint8_t ErrorFlag = 0x20;
  static constexpr size_t headerSize = 8;

  static std::atomic<uint16_t> s_requestId;

  //! Next id of the program-wide request counter: 1, 2, ..., 65535, 0, 1, ...
  static uint16_t nextRequestId();

  static std::unique_ptr<Message> newRequest(Command command, size_t dataSize = 0);
  static std::unique_ptr<Message> newEvent(Command command, size_t dataSize = 0);

  //! A received message: the first 8 + data size bytes of the frame.
  //! Returns null when the frame is shorter than its header or its data size.
  static std::shared_ptr<Message> fromFrame(const QByteArray& frame);
  static std::shared_ptr<Message> fromFrame(const char* data, size_t size);
  //! A received message read where it lies, without a copy: valid as long as
  //! the frame's bytes are. Invalid (type None, failed) when the frame is
  //! shorter than its header or its data size.
  static Message view(const char* data, size_t size);

  Message(Command command, Type type, uint16_t requestId, size_t dataSize = 0);

  // header
  Command command() const { return static_cast<Command>(data()[0]); }
  Type type() const { return static_cast<Type>(static_cast<uint8_t>(data()[1]) >> 6); }
  bool isError() const { return (static_cast<uint8_t>(data()[1]) & ErrorFlag) != 0; }
  bool isResponse() const { return type() == Type::Response; }
  //! A response with the error flag clear.
  bool isPlainResponse() const { return isResponse() && !isError(); }
  uint16_t requestId() const { return readHeader<uint16_t>(2); }
  uint32_t dataSize() const { return readHeader<uint32_t>(4); }

  //! Header and payload, as sent or received.
  const std::byte* data() const { return m_view ? m_view : m_data.data(); }
  size_t size() const { return m_view ? m_viewSize : m_data.size(); }
  //! The bytes of a message made here or copied from a frame; empty for a view.
  const std::vector<std::byte>& bytes() const { return m_data; }
  QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(data()), static_cast<qsizetype>(size())); }

  // writing
  template<class T>
  void write(const T& value);
  void writeRaw(const void* data, size_t size);
  void writeBytes(const QByteArray& value) { write(value); }

  //! Open a block: a u32 length, patched by the matching endBlock().
  //! The client never writes blocks; the test double and the demo server do.
  void beginBlock();
  void endBlock();

  // reading
  template<class T>
  T read() const;
  template<class T>
  void read(T& value) const { value = read<T>(); }
  //! Exactly size raw bytes, or empty (and failed) when fewer remain.
  QByteArray readRaw(size_t size) const;

  void readBlock() const;
  void readBlockEnd() const;

  bool failed() const { return m_failed; }
  //! Marks the message as malformed; every later read yields nothing.
  void fail() const { m_failed = true; }
  uint32_t readPosition() const { return m_readPos; }
  //! Bytes left before the end of the innermost open block (or the payload).
  uint32_t bytesRemaining() const
  {
    if(m_failed)
      return 0;
    const uint32_t end = currentEnd();
    return end > m_readPos ? end - m_readPos : 0;
  }
  //! True at the end of the innermost open block, or when decoding failed,
  //! so loops over a block's entries always end.
  bool atBlockEnd() const;
  //! Checks that count elements of at least minSize bytes each can still lie
  //! in the remaining bytes; fails the message otherwise.
  bool checkCount(uint64_t count, size_t minSize) const;

private:
  template<class T>
  T readHeader(size_t offset) const
  {
    T value;
    std::memcpy(&value, data() + offset, sizeof(T));
    return value;
  }
  void setDataSize(uint32_t size);
  // inline with bytesRemaining(): every primitive read goes through them
  uint32_t currentEnd() const { return m_blockEnds.empty() ? static_cast<uint32_t>(size() - headerSize) : m_blockEnds.back(); }
  const std::byte* take(size_t size) const
  {
    if(m_failed)
      return nullptr;
    if(size > bytesRemaining())
    {
      m_failed = true;
      return nullptr;
    }
    const std::byte* p = data() + headerSize + m_readPos;
    m_readPos += static_cast<uint32_t>(size);
    return p;
  }

  Message() = default;

  std::vector<std::byte> m_data;
  // the received frame of a view, which owns no bytes
  const std::byte* m_view = nullptr;
  size_t m_viewSize = 0;
  std::vector<size_t> m_openBlocks; // write side
  mutable uint32_t m_readPos = 0;
  // a vector, not a deque: an empty one allocates nothing, and most
  // messages (events, plain replies) never open a block
  mutable std::vector<uint32_t> m_blockEnds;
  mutable bool m_failed = false;
};

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

template<class T>
void Message::write(const T& value)
{
  if constexpr(std::is_same_v<T, QByteArray>)
  {
    const uint32_t length = static_cast<uint32_t>(value.size());
    writeRaw(&length, sizeof(length));
    writeRaw(value.constData(), static_cast<size_t>(value.size()));
  }
  else if constexpr(std::is_same_v<T, bool>)
  {
    const uint8_t b = value ? 1 : 0;
    writeRaw(&b, 1);
  }
  else if constexpr(std::is_enum_v<T>)
  {
    const auto raw = static_cast<std::underlying_type_t<T>>(value);
    writeRaw(&raw, sizeof(raw));
  }
  else
  {
    static_assert(std::is_arithmetic_v<T>, "unsupported type");
    writeRaw(&value, sizeof(T));
  }
}

template<class T>
T Message::read() const
{
  if constexpr(std::is_same_v<T, QByteArray> || std::is_same_v<T, QByteArrayView>)
  {
    // a view points into this message and is valid as long as it lives
    const uint32_t start = m_readPos;
    const auto length = read<uint32_t>();
    if(m_failed)
      return {};
    const std::byte* p = take(length);
    if(!p)
    {
      m_readPos = start;
      return {};
    }
    return T(reinterpret_cast<const char*>(p), static_cast<qsizetype>(length));
  }
  else if constexpr(std::is_same_v<T, bool>)
  {
    return read<uint8_t>() != 0;
  }
  else if constexpr(std::is_enum_v<T>)
  {
    return static_cast<T>(read<std::underlying_type_t<T>>());
  }
  else
  {
    static_assert(std::is_arithmetic_v<T>, "unsupported type");
    const std::byte* p = take(sizeof(T));
    if(!p)
      return T{};
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
  }
}
