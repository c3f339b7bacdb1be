// Drives the Message decoding operations by the input bytes: the input is a
// frame; its own payload chooses the next read. The same reads run on a
// copied message and on a view of the frame, which must agree; every value
// read must write back to the bytes it came from, and a failed read must
// leave the position where it began and yield nothing.
//
// The input is also a discovery datagram: a reply the message reads as a
// Discover response with a name must give the discovery parser that name.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "fuzzharness.hpp"
#include "protocol/message.hpp"
#include "shell/connectdialog.hpp"

namespace
{
//! The payload bytes between two read positions.
QByteArray payloadBetween(const Message& message, uint32_t from, uint32_t to)
{
  return QByteArray(reinterpret_cast<const char*>(message.data()) + Message::headerSize + from, static_cast<qsizetype>(to - from));
}

template<class T>
bool same(const T& a, const T& b)
{
  if constexpr(std::is_same_v<T, QByteArray>)
    return a == b;
  else
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

//! Reads one T from both messages and checks what a read promises.
template<class T>
void readChecked(const Message& copy, const Message& view)
{
  const uint32_t before = copy.readPosition();
  const bool failedBefore = copy.failed();
  const T value = copy.read<T>();
  const T viewed = view.read<T>();
  FUZZ_CHECK(same(value, viewed));
  FUZZ_CHECK(copy.readPosition() == view.readPosition() && copy.failed() == view.failed());

  if(copy.failed())
  {
    // a failed read takes nothing and gives nothing
    FUZZ_CHECK(copy.readPosition() == before);
    FUZZ_CHECK(same(value, T{}));
    return;
  }
  FUZZ_CHECK(!failedBefore);

  // what was read writes back to the same bytes and reads back to the same value
  Message written(Message::Command::Invalid, Message::Type::Event, 0);
  written.write(value);
  const QByteArray bytes = written.toByteArray();
  // any byte but 0 reads as true, which writes as 1
  if constexpr(!std::is_same_v<T, bool>)
    FUZZ_CHECK(bytes.mid(Message::headerSize) == payloadBetween(copy, before, copy.readPosition()));
  const Message again = Message::view(bytes.constData(), static_cast<size_t>(bytes.size()));
  FUZZ_CHECK(same(again.read<T>(), value) && !again.failed() && again.bytesRemaining() == 0);
}

void checkDiscovery(const uint8_t* data, size_t size)
{
  const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<QString> name = ConnectDialog::parseDiscoveryReply(datagram);
  const Message reply = Message::view(datagram.constData(), size);
  if(reply.command() == Message::Command::Discover && reply.isPlainResponse())
  {
    const QByteArray text = reply.read<QByteArray>();
    if(!reply.failed())
      FUZZ_CHECK(name && *name == QString::fromUtf8(text));
  }
  if(name)
    FUZZ_CHECK(size > Message::headerSize && data[0] == static_cast<uint8_t>(Message::Command::Discover) && (data[1] >> 6) == static_cast<uint8_t>(Message::Type::Response)
      && (data[1] & Message::ErrorFlag) == 0);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  checkDiscovery(data, size);

  auto copy = Message::fromFrame(reinterpret_cast<const char*>(data), size);
  // the view reads a buffer of exactly the frame's size
  std::unique_ptr<char[]> frame(new char[size ? size : 1]);
  std::memcpy(frame.get(), data, size);
  const Message view = Message::view(frame.get(), size);
  if(!copy)
  {
    FUZZ_CHECK(view.failed() && view.type() == Message::Type::None && view.bytesRemaining() == 0);
    return 0;
  }
  FUZZ_CHECK(!view.failed() && view.size() == copy->size());

  int depth = 0;
  for(int step = 0; step < 4096 && !copy->failed() && copy->bytesRemaining() > 0; ++step)
  {
    const auto op = copy->read<uint8_t>();
    (void)view.read<uint8_t>();
    switch(op % 11)
    {
      case 0: readChecked<bool>(*copy, view); break;
      case 1: readChecked<uint16_t>(*copy, view); break;
      case 2: readChecked<int32_t>(*copy, view); break;
      case 3: readChecked<uint32_t>(*copy, view); break;
      case 4: readChecked<int64_t>(*copy, view); break;
      case 5: readChecked<double>(*copy, view); break;
      case 6: readChecked<QByteArray>(*copy, view); break;
      case 7:
      {
        const uint32_t before = copy->readPosition();
        copy->readBlock();
        view.readBlock();
        if(copy->failed())
          FUZZ_CHECK(copy->readPosition() == before);
        else
          depth++;
        break;
      }
      case 8:
        if(depth > 0)
        {
          const uint32_t end = copy->readPosition() + copy->bytesRemaining();
          copy->readBlockEnd();
          view.readBlockEnd();
          FUZZ_CHECK(copy->readPosition() == end);
          depth--;
        }
        break;
      case 9:
      {
        const auto count = copy->read<uint32_t>();
        (void)view.read<uint32_t>();
        const uint32_t remaining = copy->bytesRemaining();
        const bool fits = copy->checkCount(count, 4);
        FUZZ_CHECK(fits == view.checkCount(count, 4));
        FUZZ_CHECK(fits == (!copy->failed() && count <= remaining / 4));
        break;
      }
      case 10:
      {
        const uint32_t before = copy->readPosition();
        const size_t length = copy->read<uint8_t>();
        (void)view.read<uint8_t>();
        const uint32_t start = copy->readPosition();
        const QByteArray raw = copy->readRaw(length);
        FUZZ_CHECK(raw == view.readRaw(length));
        if(copy->failed())
          FUZZ_CHECK(raw.isEmpty() && copy->readPosition() == start);
        else
          FUZZ_CHECK(static_cast<size_t>(raw.size()) == length && raw == payloadBetween(*copy, before + 1, copy->readPosition()));
        break;
      }
    }
    FUZZ_CHECK(copy->readPosition() == view.readPosition() && copy->failed() == view.failed());
    FUZZ_CHECK(copy->readPosition() <= copy->size() - Message::headerSize);
  }
  if(copy->failed())
  {
    // sticky: nothing moves any more
    const uint32_t at = copy->readPosition();
    FUZZ_CHECK(copy->read<uint32_t>() == 0 && copy->read<QByteArray>().isEmpty() && copy->bytesRemaining() == 0 && copy->atBlockEnd());
    copy->readBlock();
    copy->readBlockEnd();
    FUZZ_CHECK(copy->readPosition() == at);
  }
  while(depth-- > 0)
  {
    copy->readBlockEnd();
    view.readBlockEnd();
  }
  FUZZ_CHECK(copy->readPosition() == view.readPosition());
  return 0;
}
