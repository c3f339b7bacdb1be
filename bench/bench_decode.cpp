// Object decoding: 10,000 objects of 20 items (properties of every kind,
// methods and an event, each with its attributes) delivered as GetObjects
// range replies of 100 objects to the ranges a list asked for, handed to
// the Connection's frame path without a socket. Measures objects decoded
// per second and the heap each mirror takes (mallinfo2 before and after).
//
// Beside it, in the same run: a baseline that copies the same replies and
// steps over every object, item and attribute block by its length.

#include <QCoreApplication>
#include <malloc.h>
#include <memory>
#include <vector>

#include "benchsupport.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

namespace
{
constexpr uint32_t objectCount = 10000;
constexpr uint32_t rangeSize = 100;
constexpr uint32_t listHandle = 10;
constexpr uint32_t firstHandle = 1000;
constexpr int rounds = 3;
constexpr double goalObjectsPerSecond = 100000.0;
constexpr double goalBytesPerObject = 8192.0;

//! Twenty items: fifteen of the properties the dispatch benchmark uses, an
//! object reference, a vector, two methods and an event.
ObjectDescription listElement(uint32_t handle, int index)
{
  ObjectDescription object = bench::propertyObject(handle, index);
  object.items.resize(15);
  object.add(ItemDescription::objectProperty(QStringLiteral("interface"), QStringLiteral("loconet_1"))
      .attribute(AttributeName::DisplayName, ValueType::String, QStringLiteral("$sensor:interface$"))
      .attribute(AttributeName::ObjectList, ValueType::String, QStringLiteral("world.interfaces")));
  object.add(ItemDescription::vectorProperty(QStringLiteral("addresses"), ValueType::Integer, {qint64(index), qint64(index + 1), qint64(index + 2), qint64(index + 3)})
      .attribute(AttributeName::Min, ValueType::Integer, 1)
      .attribute(AttributeName::Max, ValueType::Integer, 4096));
  object.add(ItemDescription::method(QStringLiteral("reset"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, true));
  object.add(ItemDescription::method(QStringLiteral("set_state"), ValueType::Boolean, {ValueType::Enum}).attribute(AttributeName::Visible, ValueType::Boolean, false));
  object.add(ItemDescription::event(QStringLiteral("triggered"), {ValueType::Boolean, ValueType::Enum}, {QString(), QStringLiteral("sensor_state")}));
  return object;
}

TestWorld& world()
{
  static TestWorld w = []()
  {
    TestWorld made;
    made.add(ObjectDescription(listHandle, QStringLiteral("list.sensor"), {ItemDescription::property(QStringLiteral("length"), ValueType::Integer, qint64(objectCount))}));
    for(uint32_t i = 0; i < objectCount; ++i)
      made.add(listElement(firstHandle + i, static_cast<int>(i)));
    return made;
  }();
  return w;
}

size_t heapInUse()
{
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

//! One range reply, as the server writes it: the blocks back to back.
QByteArray rangeReply(uint16_t requestId, uint32_t first)
{
  TestWorld& w = world();
  Message reply(Message::Command::GetObjects, Message::Type::Response, requestId);
  for(uint32_t i = first; i < first + rangeSize; ++i)
    w.writeObject(reply, firstHandle + i);
  // every block is written in full, as to a client that holds none
  for(uint32_t i = first; i < first + rangeSize; ++i)
    w.forget(firstHandle + i);
  return reply.toByteArray();
}

struct Round
{
  double seconds = 0;
  double bytesPerObject = 0;
  size_t objects = 0;
};

Round decodeRound()
{
  auto connection = std::make_shared<Connection>();
  Round round;
  {
    Message block(Message::Command::GetObject, Message::Type::Response, 0);
    world().writeObject(block, listHandle);
    world().forget(listHandle);
    auto message = Message::fromFrame(block.toByteArray());
    ObjectPtr list = connection->readObject(*message);

    std::vector<ObjectPtr> mirrors;
    mirrors.reserve(objectCount);
    std::vector<QByteArray> replies;
    for(uint32_t first = 0; first < objectCount; first += rangeSize)
    {
      // the request goes nowhere, the socket is closed; its reply comes below
      const int requestId = connection->getObjects(*list, first, first + rangeSize - 1,
        [&mirrors](const std::vector<ObjectPtr>& objects, std::optional<const Error>) { mirrors.insert(mirrors.end(), objects.begin(), objects.end()); });
      replies.push_back(rangeReply(static_cast<uint16_t>(requestId), first));
    }

    const size_t before = heapInUse();
    bench::Stopwatch clock;
    for(const auto& reply : replies)
      if(auto received = Message::fromFrame(reply))
        connection->processMessage(std::move(received));
    round.seconds = clock.seconds();
    const size_t after = heapInUse();
    round.objects = mirrors.size();
    round.bytesPerObject = round.objects ? static_cast<double>(after - before) / static_cast<double>(round.objects) : 0.0;

    // the session ends first, so the mirrors go without asking the server
    connection->socketDisconnected();
    mirrors.clear();
  }
  return round;
}

//! Steps over each object's blocks: the object, its items and their attributes.
double walkRound(uint64_t& blocks)
{
  std::vector<QByteArray> replies;
  for(uint32_t first = 0; first < objectCount; first += rangeSize)
    replies.push_back(rangeReply(1, first));

  bench::Stopwatch clock;
  for(const auto& reply : replies)
  {
    auto message = Message::fromFrame(reply);
    for(uint32_t i = 0; i < rangeSize && !message->failed(); ++i)
    {
      message->readBlock();
      (void)message->read<uint32_t>();
      (void)message->read<QByteArrayView>();
      message->readBlock();
      while(!message->atBlockEnd())
      {
        message->readBlock();
        (void)message->read<QByteArrayView>();
        (void)message->read<uint8_t>();
        message->readBlockEnd();
        ++blocks;
      }
      message->readBlockEnd();
      message->readBlockEnd();
    }
  }
  return clock.seconds();
}
}

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  (void)world();

  std::vector<double> walk;
  std::vector<double> decode;
  Round last;
  uint64_t blocks = 0;
  for(int round = 0; round < rounds; ++round)
  {
    walk.push_back(walkRound(blocks));
    last = decodeRound();
    decode.push_back(last.seconds);
  }

  const double n = objectCount;
  bench::figure("decode.objects", objectCount, "objects");
  bench::figure("decode.items_per_object", 20, "items");
  bench::figure("decode.baseline_copy_walk.objects_per_s", n / bench::best(walk), "objects/s");
  bench::figure("decode.connection.objects_per_s", n / bench::best(decode), "objects/s");
  bench::figure("decode.connection.us_per_object", bench::best(decode) * 1e6 / n, "us");
  bench::figure("decode.connection_over_baseline", bench::best(decode) / bench::best(walk), "x");
  bench::figure("decode.heap_per_object", last.bytesPerObject, "bytes");
  bench::figure("decode.goal.objects_per_s", goalObjectsPerSecond, "objects/s");
  bench::figure("decode.goal.heap_per_object", goalBytesPerObject, "bytes");
  const bool complete = last.objects == objectCount && blocks == static_cast<uint64_t>(rounds) * objectCount * 20;
  bench::verdict("decode.goal", complete && n / bench::best(decode) >= goalObjectsPerSecond && last.bytesPerObject <= goalBytesPerObject);
  if(!complete)
    std::fprintf(stderr, "decode: %zu objects mirrored, %llu item blocks walked\n", last.objects, static_cast<unsigned long long>(blocks));
  return complete ? 0 : 1;
}
