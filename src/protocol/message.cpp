/*
 * Builds wire messages in m_data and decodes received ones, either copied or viewed in place. Each
 * write appends and then renews the size field in the header, so the header fits the payload at
 * any time; reads are checked against the innermost open block. Writing touches m_data alone, so a
 * message from view() is for reading only.
 */
#include "protocol/message.hpp"

#include <bit>

std::atomic<uint16_t> Message::s_requestId{0};

uint16_t Message::nextRequestId()
{
  // fetch_add() returns the value before the step, hence the second + 1. From 65535 the sum is
  // 65536, which the cast wraps to 0.
  return static_cast<uint16_t>(s_requestId.fetch_add(1) + 1);
}

std::unique_ptr<Message> Message::newRequest(Command command, size_t dataSize)
{
  return std::make_unique<Message>(command, Type::Request, nextRequestId(), dataSize);
}

std::unique_ptr<Message> Message::newEvent(Command command, size_t dataSize)
{
  return std::make_unique<Message>(command, Type::Event, 0, dataSize);
}

std::shared_ptr<Message> Message::fromFrame(const QByteArray& frame)
{
  return fromFrame(frame.constData(), static_cast<size_t>(frame.size()));
}

std::shared_ptr<Message> Message::fromFrame(const char* data, size_t size)
{
  if(size < headerSize)
    return {};
  uint32_t dataSize;
  std::memcpy(&dataSize, data + 4, sizeof(dataSize));
  // Subtracting cannot underflow after the header test, whereas adding the header size to a huge
  // dataSize could overflow a 32-bit size_t.
  if(size - headerSize < dataSize)
    return {};
  // one allocation for the message and its count: every received frame comes here
  struct Made : Message
  {
  };
  // make_shared cannot reach Message's private default constructor; the local struct can, and is
  // itself open to make_shared.
  std::shared_ptr<Message> message = std::make_shared<Made>();
  const auto* begin = reinterpret_cast<const std::byte*>(data);
  message->m_data.assign(begin, begin + headerSize + dataSize);
  return message;
}

Message Message::view(const char* data, size_t size)
{
  Message message;
  uint32_t dataSize = 0;
  if(size >= headerSize)
    std::memcpy(&dataSize, data + 4, sizeof(dataSize));
  if(size < headerSize || size - headerSize < dataSize)
  {
    // a header of zeros: type None, nothing to read
    message.m_data.assign(headerSize, std::byte{0});
    message.m_failed = true;
    return message;
  }
  message.m_view = reinterpret_cast<const std::byte*>(data);
  message.m_viewSize = headerSize + dataSize;
  return message;
}

Message::Message(Command command, Type type, uint16_t requestId, size_t dataSize)
{
  // dataSize only reserves room. The resize below zeroes the header, so the size field reads 0
  // until something is written.
  m_data.reserve(headerSize + dataSize);
  m_data.resize(headerSize);
  m_data[0] = static_cast<std::byte>(command);
  // The type takes the top two bits, so a request gives 0x40 and leaves ErrorFlag clear.
  m_data[1] = static_cast<std::byte>(static_cast<uint8_t>(type) << 6);
  std::memcpy(m_data.data() + 2, &requestId, sizeof(requestId));
}

void Message::setDataSize(uint32_t size)
{
  std::memcpy(m_data.data() + 4, &size, sizeof(size));
}

void Message::writeRaw(const void* data, size_t size)
{
  const auto* p = static_cast<const std::byte*>(data);
  m_data.insert(m_data.end(), p, p + size);
  setDataSize(static_cast<uint32_t>(m_data.size() - headerSize));
}

void Message::beginBlock()
{
  // An offset is kept, not a pointer, because the vector may move as it grows.
  m_openBlocks.push_back(m_data.size());
  write<uint32_t>(0);
}

void Message::endBlock()
{
  if(m_openBlocks.empty())
    return;
  const size_t at = m_openBlocks.back();
  m_openBlocks.pop_back();
  // The length leaves out its own four bytes: a block opened at offset 8 with 6 bytes written ends
  // at 18, and 18 - 8 - 4 = 6.
  const auto length = static_cast<uint32_t>(m_data.size() - at - sizeof(uint32_t));
  std::memcpy(m_data.data() + at, &length, sizeof(length));
}


bool Message::atBlockEnd() const
{
  return m_failed || m_readPos >= currentEnd();
}

bool Message::checkCount(uint64_t count, size_t minSize) const
{
  if(m_failed)
    return false;
  if(minSize == 0)
    minSize = 1;
  // Dividing avoids the overflow that count * minSize could have. With 20 bytes left and 8 per
  // element, 20 / 8 = 2, so a count of 3 fails.
  if(count > bytesRemaining() / minSize)
  {
    m_failed = true;
    return false;
  }
  return true;
}

QByteArray Message::readRaw(size_t size) const
{
  const std::byte* p = take(size);
  if(!p)
    return {};
  return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(size));
}

void Message::readBlock() const
{
  const uint32_t start = m_readPos;
  const auto length = read<uint32_t>();
  if(m_failed)
    return;
  // The bytes left are counted from behind the length field to the end of the enclosing block, so
  // a nested block cannot reach past its parent.
  if(length > bytesRemaining())
  {
    m_readPos = start;
    m_failed = true;
    return;
  }
  m_blockEnds.push_back(m_readPos + length);
}

void Message::readBlockEnd() const
{
  if(m_failed)
    return;
  if(m_blockEnds.empty())
  {
    m_failed = true;
    return;
  }
  // Jumps to the end even when entries were left unread, so a reader may stop early and still go
  // on correctly behind the block.
  m_readPos = m_blockEnds.back();
  m_blockEnds.pop_back();
}
