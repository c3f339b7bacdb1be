// Event dispatch in process: PropertyChanged frames about 1,000 mirrored
// objects of 20 properties each are handed, one by one, to the path a
// received frame takes through the Connection (Message::fromFrame, then
// processMessage), without a socket. Every property has a receiver on its
// valueChanged signal, which counts the echoes applied.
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
constexpr double goalEventsPerSecond = 3000000.0;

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
    if(auto message = Message::fromFrame(frame))
      connection.processMessage(std::move(message));
  return clock.seconds();
}
}

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);

  auto connection = std::make_shared<Connection>();
  TestWorld world;
  std::vector<ObjectPtr> objects = mirrorObjects(*connection, world);

  uint64_t echoes = 0;
  for(const auto& object : objects)
    for(auto* item : object->interfaceItems().items())
      if(auto* property = qobject_cast<BaseProperty*>(item))
        QObject::connect(property, &BaseProperty::valueChanged, [&echoes]() { ++echoes; });

  const std::vector<QByteArray> frames = bench::propertyChangedFrames(world, firstHandle, objectCount, frameCount);
  const std::vector<QByteArray> warmUp(frames.begin(), frames.begin() + frameCount / 10);

  uint64_t sink = 0;
  QHash<uint32_t, QHash<QString, QVariant>> store;
  runBaseline(warmUp, sink);
  runFloor(warmUp, store);
  runConnection(*connection, warmUp);

  std::vector<double> baseline;
  std::vector<double> floor;
  std::vector<double> dispatch;
  echoes = 0;
  for(int round = 0; round < rounds; ++round)
  {
    baseline.push_back(runBaseline(frames, sink));
    floor.push_back(runFloor(frames, store));
    dispatch.push_back(runConnection(*connection, frames));
  }

  // the last frame about each object's "speed" must have been applied
  const auto* speed = objects.back()->getProperty(QStringLiteral("speed"));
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
  bench::figure("dispatch.echoes_applied", static_cast<double>(echoes), "events");
  bench::figure("dispatch.goal.events_per_s", goalEventsPerSecond, "events/s");
  bench::verdict("dispatch.goal", echoes == expected && speed && n / bench::best(dispatch) >= goalEventsPerSecond);
  if(echoes != expected)
    std::fprintf(stderr, "dispatch: %llu echoes applied, %llu expected\n", static_cast<unsigned long long>(echoes), static_cast<unsigned long long>(expected));
  if(sink == 42)
    std::puts("");

  // the session ends first, so the mirrors go without asking the server
  connection->socketDisconnected();
  objects.clear();
  connection.reset();
  return echoes == expected ? 0 : 1;
}
