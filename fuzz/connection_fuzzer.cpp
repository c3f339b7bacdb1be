// Feeds frames to a Connection's dispatcher: object blocks as replies to
// object requests, and server events to the mirrors those replies made.
//
// Input: a sequence of chunks, each a u16 length followed by that many bytes.
// A chunk whose first byte is odd becomes the payload of the reply to a fresh
// object request (one object block; with the second byte odd and a mirror
// holding an object vector property, a range of up to four blocks); any
// other chunk, after its first byte, is delivered as a whole frame, header
// included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzharness.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

namespace
{
std::shared_ptr<Message> replyTo(const Message& request, const uint8_t* data, size_t size)
{
  Message reply(request.command(), Message::Type::Response, request.requestId());
  reply.writeRaw(data, size);
  const QByteArray bytes = reply.toByteArray();
  return Message::fromFrame(bytes);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)Fuzz::application("connection_fuzzer");
  auto connection = std::make_shared<Connection>();
  // mirrors stay alive for the whole input, so later events reach them
  std::vector<ObjectPtr> mirrors;

  Fuzz::Chunks chunks(data, size);
  const uint8_t* bytes = nullptr;
  size_t chunk = 0;
  while(chunks.next(bytes, chunk))
  {
    if(bytes[0] & 1)
    {
      // a range of blocks needs an object vector property of a mirror
      ObjectVectorProperty* vector = nullptr;
      if(chunk > 1 && (bytes[1] & 1))
        for(const auto& mirror : mirrors)
          for(auto* item : mirror->interfaceItems().items())
            if(!vector)
              vector = dynamic_cast<ObjectVectorProperty*>(item);

      // requests go nowhere, the socket is not open; the chunk answers them
      int requestId;
      if(vector)
        requestId = vector->getObjects(0, bytes[1] >> 6,
          [&mirrors](const std::vector<ObjectPtr>& objects, std::optional<const Error>) { mirrors.insert(mirrors.end(), objects.begin(), objects.end()); });
      else
        requestId = connection->getObject(QStringLiteral("x"),
          [&mirrors](const ObjectPtr& object, std::optional<const Error>)
          {
            if(object)
              mirrors.push_back(object);
          });
      const size_t skip = vector ? 2 : 1;
      Message request(Message::Command::GetObject, Message::Type::Request, static_cast<uint16_t>(requestId));
      connection->processMessage(replyTo(request, bytes + skip, chunk - skip));
    }
    else if(auto message = Message::fromFrame(reinterpret_cast<const char*>(bytes + 1), chunk - 1))
      connection->processMessage(std::move(message));
  }

  // ends the session: parked mirrors and the cycle with them go
  mirrors.clear();
  connection->socketDisconnected();
  return 0;
}
