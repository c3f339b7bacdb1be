// Event dispatch in process: PropertyChanged frames about 1,000 mirrored
// objects of 20 properties each are handed, one by one, to the path a
// received frame takes through the Connection (Connection::processFrame),
// without a socket: first as the dispatcher alone (every
// property must then hold the value of its last frame), then with a
// receiver on every property's valueChanged signal, as if a view showed
// them all.
//
// Beside it, in the same run: a baseline that only copies the frames and
// reads their headers, and a plain decoder that stores each value in a hash
// of handles and names (the least any mirror must do).

#include <QCoreApplication>
#include <QHash>
#include <memory>
#include <vector>

#include "benchsupport.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

namespace
{
constexpr uint32_t objectCount = 1000;
constexpr uint32_t firstHandle = 100;
constexpr uint32_t frameCount = 1000000;
constexpr int rounds = 3;
constexpr double goalEventsPerSecond = 10000000.0;
//! Least share of the plain decoder's speed.
constexpr double goalShareOfFloor = 0.65;

std::vector<ObjectPtr> mirrorObjects(Connection& connection, TestWorld& world)
{
  std::vector<ObjectPtr> objects;
  objects.reserve(objectCount);
  for(uint32_t i = 0; i < objectCount; ++i)
  {
    const uint32_t handle = firstHandle + i;
    world.add(bench::propertyObject(handle, static_cast<int>(i)));
    Message block(Message::Command::GetObject, Message::Type::Response, 0);
    world.writeObject(block, handle);
    auto message = Message::fromFrame(block.toByteArray());
    objects.push_back(connection.readObject(*message));
  }
  return objects;
}

//! Copies each frame and reads its header, as the dispatcher does before it dispatches.
double runBaseline(const std::vector<QByteArray>& frames, uint64_t& sink)
{
  bench::Stopwatch clock;
  for(const auto& frame : frames)
  {
    auto message = Message::fromFrame(frame);
    sink += static_cast<uint8_t>(message->command()) + static_cast<uint8_t>(message->type()) + message->requestId() + message->dataSize();
  }
  return clock.seconds();
}

//! Decodes each frame and stores the value in a hash of handles and names.
double runFloor(const std::vector<QByteArray>& frames, QHash<uint32_t, QHash<QString, QVariant>>& store)
{
  bench::Stopwatch clock;
  for(const auto& frame : frames)
  {
    auto message = Message::fromFrame(frame);
    if(message->command() != Message::Command::PropertyChanged)
      continue;
    const auto handle = message->read<uint32_t>();
    const QString name = QString::fromLatin1(message->read<QByteArray>());
    QVariant value;
    switch(message->read<ValueType>())
    {
      case ValueType::Boolean:
        value = message->read<uint8_t>() != 0;
        break;
      case ValueType::Enum:
      case ValueType::Integer:
        value = static_cast<qint64>(message->read<int64_t>());
        break;
      case ValueType::Float:
        value = message->read<double>();
        break;
      case ValueType::String:
        value = QString::fromUtf8(message->read<QByteArray>());
        break;
      default:
        break;
    }
    if(!message->failed())
      store[handle][name] = std::move(value);
  }
  return clock.seconds();
}

double runConnection(Connection& connection, const std::vector<QByteArray>& frames)
{
  bench::Stopwatch clock;
  for(const auto& frame : frames)
    connection.processFrame(frame);
  return clock.seconds();
}

//! True when every property holds the value of the last frame about it.
bool lastValuesApplied(const std::vector<ObjectPtr>& objects)
{
  for(uint32_t i = 0; i < objectCount; ++i)
    for(int p = 0; p < bench::propertyCount; ++p)
    {
      const uint32_t first = i + objectCount * static_cast<uint32_t>(p);
      const uint32_t cycle = objectCount * bench::propertyCount;
      if(first >= frameCount)
        continue;
      const uint32_t last = first + (frameCount - 1 - first) / cycle * cycle;
      const auto& shape = bench::objectProperties[p];
      const auto* property = objects[i]->getProperty(QLatin1String(shape.name));
      if(!property || property->toVariant() != bench::changedValue(shape, last))
        return false;
    }
  return true;
}
}

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);

  auto connection = std::make_shared<Connection>();
  TestWorld world;
  std::vector<ObjectPtr> objects = mirrorObjects(*connection, world);

  const std::vector<QByteArray> frames = bench::propertyChangedFrames(world, firstHandle, objectCount, frameCount);
  const std::vector<QByteArray> warmUp(frames.begin(), frames.begin() + frameCount / 10);

  uint64_t sink = 0;
  QHash<uint32_t, QHash<QString, QVariant>> store;
  runBaseline(warmUp, sink);
  runFloor(warmUp, store);
  runConnection(*connection, warmUp);

  // the dispatcher's own work: decode, look up, store, emit
  std::vector<double> baseline;
  std::vector<double> floor;
  std::vector<double> dispatch;
  for(int round = 0; round < rounds; ++round)
  {
    baseline.push_back(runBaseline(frames, sink));
    floor.push_back(runFloor(frames, store));
    dispatch.push_back(runConnection(*connection, frames));
  }
  const bool applied = lastValuesApplied(objects);

  // as if a view showed every property: each has a receiver
  uint64_t echoes = 0;
  for(const auto& object : objects)
    for(auto* item : object->interfaceItems().items())
      if(auto* property = qobject_cast<BaseProperty*>(item))
        QObject::connect(property, &BaseProperty::valueChanged, [&echoes]() { ++echoes; });
  runConnection(*connection, warmUp);
  echoes = 0;
  std::vector<double> received;
  for(int round = 0; round < rounds; ++round)
    received.push_back(runConnection(*connection, frames));
  const uint64_t expected = static_cast<uint64_t>(rounds) * frameCount;

  const double n = frameCount;
  bench::figure("dispatch.objects", objectCount, "objects");
  bench::figure("dispatch.frames", frameCount, "frames");
  bench::figure("dispatch.baseline_copy_header.events_per_s", n / bench::best(baseline), "events/s");
  bench::figure("dispatch.baseline_copy_header.ns_per_event", bench::best(baseline) * 1e9 / n, "ns");
  bench::figure("dispatch.floor_decode_hash.events_per_s", n / bench::best(floor), "events/s");
  bench::figure("dispatch.floor_decode_hash.ns_per_event", bench::best(floor) * 1e9 / n, "ns");
  bench::figure("dispatch.connection.events_per_s", n / bench::best(dispatch), "events/s");
  bench::figure("dispatch.connection.ns_per_event", bench::best(dispatch) * 1e9 / n, "ns");
  bench::figure("dispatch.connection_over_floor", bench::best(dispatch) / bench::best(floor), "x");
  bench::figure("dispatch.connection_with_receivers.events_per_s", n / bench::best(received), "events/s");
  bench::figure("dispatch.connection_with_receivers.ns_per_event", bench::best(received) * 1e9 / n, "ns");
  bench::figure("dispatch.receivers_called", static_cast<double>(echoes), "calls");
  const double share = bench::best(floor) / bench::best(dispatch);
  bench::figure("dispatch.share_of_floor", share, "x");
  bench::figure("dispatch.goal.events_per_s", goalEventsPerSecond, "events/s");
  bench::figure("dispatch.goal.share_of_floor", goalShareOfFloor, "x");
  bench::verdict("dispatch.goal", applied && n / bench::best(dispatch) >= goalEventsPerSecond && share >= goalShareOfFloor);
  const bool complete = applied && echoes == expected;
  if(!applied)
    std::fprintf(stderr, "dispatch: a property misses the value of its last frame\n");
  if(echoes != expected)
    std::fprintf(stderr, "dispatch: %llu receiver calls, %llu expected\n", static_cast<unsigned long long>(echoes), static_cast<unsigned long long>(expected));
  if(sink == 42)
    std::puts("");

  // the session ends first, so the mirrors go without asking the server
  connection->socketDisconnected();
  objects.clear();
  connection.reset();
  return complete ? 0 : 1;
}
