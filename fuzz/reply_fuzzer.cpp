// Feeds replies to a Connection's request handlers: object ranges, the
// typed, status and path forms of method calls, and the diagnostic report.
//
// Input: a sequence of chunks, each a u16 length followed by that many bytes.
// The low three bits of a chunk's first byte choose the request, bit 3 sets
// the reply's error flag and bits 4-7 shape the range; the rest of the chunk
// is the reply's payload. Kind 7 delivers the rest as a whole frame.
//
// Frames go through the socket's path and are freed right after. Each
// callback runs at most once: a second copy of its reply, and the end of
// the session, run nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzharness.hpp"
#include "mirror/object.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/interfaceitemtype.hpp"
#include "protocol/message.hpp"

namespace
{
QByteArray replyTo(uint16_t requestId, bool error, const uint8_t* data, size_t size)
{
  return Fuzz::frame(Message::Command::CallMethod, Message::Type::Response, requestId, error, data, size);
}

//! A list-like object with one method "m", as the reply to a fetch.
ObjectPtr makeBase(Connection& connection)
{
  Message block(Message::Command::GetObject, Message::Type::Response, 0);
  block.beginBlock();
  block.write<uint32_t>(1);
  block.write(QByteArray("fuzz"));
  block.beginBlock();
  block.beginBlock();
  block.write(QByteArray("m"));
  block.write(InterfaceItemType::Method);
  block.write(ValueType::Object);
  block.write<uint8_t>(0);
  block.beginBlock();
  block.endBlock();
  block.endBlock();
  block.endBlock();
  block.endBlock();

  ObjectPtr base;
  const int id = connection.getObject(QStringLiteral("fuzz"), [&base](const ObjectPtr& o, std::optional<const Error>) { base = o; });
  const QByteArray payload = block.toByteArray().mid(Message::headerSize);
  Fuzz::deliver(connection, replyTo(static_cast<uint16_t>(id), false, reinterpret_cast<const uint8_t*>(payload.constData()), static_cast<size_t>(payload.size())));
  return base;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)Fuzz::application("reply_fuzzer");
  auto connection = std::make_shared<Connection>();
  const ObjectPtr base = makeBase(*connection);
  if(!base || !base->getMethod(QStringLiteral("m")))
    __builtin_trap();
  Method& method = *base->getMethod(QStringLiteral("m"));
  std::vector<ObjectPtr> mirrors;

  // runs of the callbacks of the current request
  int runs = 0;
  auto keep = [&mirrors, &runs](const ObjectPtr& object, std::optional<const Error>)
  {
    ++runs;
    if(object)
      mirrors.push_back(object);
  };

  Fuzz::Chunks chunks(data, size);
  const uint8_t* bytes = nullptr;
  size_t chunk = 0;
  while(chunks.next(bytes, chunk))
  {
    const uint8_t selector = bytes[0];
    const bool error = (selector & 0x08) != 0;
    const uint8_t* payload = bytes + 1;
    const size_t payloadSize = chunk - 1;
    int requestId = -1;
    runs = 0;
    switch(selector & 0x07)
    {
      case 0:
      case 1:
      {
        // kind 0: ranges of 1 to 16 elements; kind 1: last below first, so
        // the count wraps
        const unsigned int span = selector >> 4;
        const unsigned int first = (selector & 1) ? span + 2 : 0;
        const unsigned int last = (selector & 1) ? 1 : span;
        requestId = connection->getObjects(*base, first, last,
          [&mirrors, &runs](const std::vector<ObjectPtr>& objects, std::optional<const Error>)
          {
            ++runs;
            mirrors.insert(mirrors.end(), objects.begin(), objects.end());
          });
        break;
      }
      case 2:
        requestId = callMethodR<bool>(method, [&runs](const bool&, std::optional<const Error>) { ++runs; });
        break;
      case 3:
        requestId = callMethodR<ObjectPtr>(method, keep);
        break;
      case 4:
        requestId = callMethod(method, [&runs](std::optional<const Error>) { ++runs; });
        break;
      case 5:
        requestId = connection->getServerDiagnosticReport([&runs](const QString&, const QString&, const QByteArray&, std::optional<const Error>) { ++runs; });
        break;
      case 6:
        requestId = callMethodR<ObjectPtr>(*connection, "fuzz.m", keep);
        break;
      default:
        Fuzz::deliver(*connection, payload, payloadSize);
        // every earlier request was answered or cancelled
        FUZZ_CHECK(runs == 0);
        continue;
    }
    const QByteArray reply = replyTo(static_cast<uint16_t>(requestId), error, payload, payloadSize);
    Fuzz::deliver(*connection, reply);
    FUZZ_CHECK(runs <= 1);
    Fuzz::deliver(*connection, reply);
    // an unanswered request (a reply cut short) must not linger
    connection->cancelRequest(requestId);
    Fuzz::deliver(*connection, reply);
    FUZZ_CHECK(runs <= 1);
  }

  runs = 0;
  mirrors.clear();
  connection->socketDisconnected();
  FUZZ_CHECK(runs == 0);
  return 0;
}
