// Feeds frames to a Connection the way its socket does, from the first frame
// of the session: every input starts at the handshake, its login request
// waiting for a reply. Object blocks come as replies to object requests,
// server events go to the mirrors those replies made.
//
// Input: a sequence of chunks, each a u16 length followed by that many bytes.
// The low two bits of a chunk's first byte choose what the rest is:
//   1, 3  the payload of the reply to a fresh object request (one object
//         block; with the second byte odd and a mirror holding an object
//         vector property, a range of up to four blocks)
//   2     the payload of the reply to one of the last four requests sent
//         (bits 2-3 of the first byte: 0 the newest), the handshake's among
//         them (login, new session, tile info, the world); bit 4 sets the
//         reply's error flag
//   0     a whole frame, header included
// Each callback runs at most once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzzharness.hpp"
#include "mirror/object.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)Fuzz::application("connection_fuzzer");
  auto connection = std::make_shared<Connection>();
  // mirrors stay alive for the whole input, so later events reach them
  std::vector<ObjectPtr> mirrors;
  std::vector<std::shared_ptr<int>> runs;

  connection->socketConnected();

  Fuzz::Chunks chunks(data, size);
  const uint8_t* bytes = nullptr;
  size_t chunk = 0;
  while(chunks.next(bytes, chunk))
  {
    switch(bytes[0] & 3)
    {
      case 1:
      case 3:
      {
        // a range of blocks needs an object vector property of a mirror
        ObjectVectorProperty* vector = nullptr;
        if(chunk > 1 && (bytes[1] & 1))
          for(const auto& mirror : mirrors)
            for(auto* item : mirror->interfaceItems().items())
              if(!vector)
                vector = dynamic_cast<ObjectVectorProperty*>(item);

        // requests go nowhere, the socket is not open; the chunk answers them
        auto count = runs.emplace_back(std::make_shared<int>(0));
        int requestId;
        if(vector)
          requestId = vector->getObjects(0, bytes[1] >> 6,
            [&mirrors, count](const std::vector<ObjectPtr>& objects, std::optional<const Error>)
            {
              FUZZ_CHECK(++*count == 1);
              mirrors.insert(mirrors.end(), objects.begin(), objects.end());
            });
        else
          requestId = connection->getObject(QStringLiteral("x"),
            [&mirrors, count](const ObjectPtr& object, std::optional<const Error>)
            {
              FUZZ_CHECK(++*count == 1);
              if(object)
                mirrors.push_back(object);
            });
        const size_t skip = vector ? 2 : 1;
        const QByteArray reply = Fuzz::frame(Message::Command::GetObject, Message::Type::Response, static_cast<uint16_t>(requestId), false, bytes + skip, chunk - skip);
        Fuzz::deliver(*connection, reply);
        FUZZ_CHECK(*count <= 1);
        // a second reply of the id finds nothing to run
        Fuzz::deliver(*connection, reply);
        break;
      }
      case 2:
        Fuzz::deliver(*connection,
          Fuzz::frame(Message::Command::Invalid, Message::Type::Response, Fuzz::recentRequestId((bytes[0] >> 2) & 3), (bytes[0] & 0x10) != 0, bytes + 1, chunk - 1));
        break;
      default:
        Fuzz::deliver(*connection, bytes + 1, chunk - 1);
        break;
    }
    for(const auto& count : runs)
      FUZZ_CHECK(*count <= 1);
  }

  // ends the session: parked mirrors and the cycle with them go
  mirrors.clear();
  connection->socketDisconnected();
  for(const auto& count : runs)
    FUZZ_CHECK(*count <= 1);
  return 0;
}
