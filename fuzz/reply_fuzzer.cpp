// Feeds replies to a Connection's request handlers: object ranges, the
// typed, status and path forms of method calls, and the diagnostic report.
//
// Input: a sequence of chunks, each a u16 length followed by that many bytes.
// The low three bits of a chunk's first byte choose the request, bit 3 sets
// the reply's error flag and bits 4-7 shape the range; the rest of the chunk
// is the reply's payload. Kind 7 delivers the rest as a whole frame.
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
std::shared_ptr<Message> replyTo(uint16_t requestId, bool error, const uint8_t* data, size_t size)
{
  Message reply(Message::Command::CallMethod, Message::Type::Response, requestId);
  reply.writeRaw(data, size);
  QByteArray bytes = reply.toByteArray();
  if(error)
    bytes[1] = static_cast<char>(static_cast<uint8_t>(bytes[1]) | Message::ErrorFlag);
  return Message::fromFrame(bytes);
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
  connection.processMessage(replyTo(static_cast<uint16_t>(id), false, reinterpret_cast<const uint8_t*>(payload.constData()), static_cast<size_t>(payload.size())));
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

  auto keep = [&mirrors](const ObjectPtr& object, std::optional<const Error>)
  {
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
          [&mirrors](const std::vector<ObjectPtr>& objects, std::optional<const Error>) { mirrors.insert(mirrors.end(), objects.begin(), objects.end()); });
        break;
      }
      case 2:
        requestId = callMethodR<bool>(method, [](const bool&, std::optional<const Error>) {});
        break;
      case 3:
        requestId = callMethodR<ObjectPtr>(method, keep);
        break;
      case 4:
        requestId = callMethod(method, [](std::optional<const Error>) {});
        break;
      case 5:
        requestId = connection->getServerDiagnosticReport([](const QString&, const QString&, const QByteArray&, std::optional<const Error>) {});
        break;
      case 6:
        requestId = callMethodR<ObjectPtr>(*connection, "fuzz.m", keep);
        break;
      default:
        if(auto message = Message::fromFrame(reinterpret_cast<const char*>(payload), payloadSize))
          connection->processMessage(std::move(message));
        continue;
    }
    connection->processMessage(replyTo(static_cast<uint16_t>(requestId), error, payload, payloadSize));
    // an unanswered request (a reply cut short) must not linger
    connection->cancelRequest(requestId);
  }

  mirrors.clear();
  connection->socketDisconnected();
  return 0;
}
