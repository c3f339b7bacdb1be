// End to end over loopback: the test double, in a thread of its own as a
// server is a process of its own, pushes a burst of 200,000 PropertyChanged
// frames about 1,000 mirrored objects (a) to a bare QWebSocket client that
// only counts the frames and (b) to a logged-in Connection with its mirrors,
// then once more with a receiver on every property, as if a view showed
// them all. A third client (c) runs a plain decoder inside its frame slot,
// storing each value in a hash of handles and names: what any client of this
// socket must pay. The clients run on this thread's event loop; the time runs
// from asking for the burst to the last frame dispatched. The ratios of (b)
// to (a) and to (c) tell whether the socket or the mirror bounds the client;
// the time (b) and (c) add per frame is printed beside what the same work
// costs in process, on the same frames read from memory.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QThread>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "benchsupport.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "testserver.hpp"

namespace
{
constexpr uint32_t objectCount = 1000;
constexpr uint32_t firstHandle = 100;
constexpr uint32_t rootHandle = 1;
constexpr uint32_t frameCount = 200000;
constexpr int rounds = 3;
constexpr double goalRatio = 1.35;
constexpr double goalRatioWithReceivers = 2.2;
constexpr int timeoutMs = 60000;

void describe(TestWorld& world)
{
  world.rootHandle = rootHandle;
  world.add(ObjectDescription(rootHandle, QStringLiteral("root"), {ItemDescription::objectProperty(QStringLiteral("world"), QString())}));
  for(uint32_t i = 0; i < objectCount; ++i)
    world.add(bench::propertyObject(firstHandle + i, static_cast<int>(i)));
}

// The test double serving the objects, on its own thread and event loop.
class ServerThread : public QThread
{
public:
  ~ServerThread() override
  {
    quit();
    wait();
  }

  //! Starts the thread and waits until the server listens.
  QUrl start()
  {
    QThread::start();
    while(!m_ready.load())
      QThread::msleep(1);
    return m_url;
  }

  //! The ids of the connected clients, read on the server's thread.
  QList<int> clientIds()
  {
    QList<int> ids;
    QMetaObject::invokeMethod(m_server, [this, &ids]() { ids = m_server->clientIds(); }, Qt::BlockingQueuedConnection);
    return ids;
  }

  void sendBurst(int client, const QList<QByteArray>& frames)
  {
    QMetaObject::invokeMethod(m_server, [this, client, frames]() { m_server->sendBurst(client, frames); }, Qt::QueuedConnection);
  }

protected:
  void run() override
  {
    TestWorld world;
    describe(world);
    TestServer server;
    server.setMultipleClients(true);
    server.setRecordFrames(false);
    server.serve(world);
    if(server.listen())
      m_url = server.url();
    m_server = &server;
    m_ready = true;
    exec();
    m_server = nullptr;
  }

private:
  TestServer* m_server = nullptr;
  QUrl m_url;
  std::atomic<bool> m_ready{false};
};

//! Decodes a PropertyChanged frame and stores its value in a hash of handles and names.
void decodePlain(const QByteArray& frame, QHash<uint32_t, QHash<QString, QVariant>>& store)
{
  const Message message = Message::view(frame.constData(), static_cast<size_t>(frame.size()));
  if(message.command() != Message::Command::PropertyChanged)
    return;
  const auto handle = message.read<uint32_t>();
  const QString name = QString::fromLatin1(message.read<QByteArrayView>());
  QVariant value;
  switch(message.read<ValueType>())
  {
    case ValueType::Boolean:
      value = message.read<uint8_t>() != 0;
      break;
    case ValueType::Enum:
    case ValueType::Integer:
      value = static_cast<qint64>(message.read<int64_t>());
      break;
    case ValueType::Float:
      value = message.read<double>();
      break;
    case ValueType::String:
      value = QString::fromUtf8(message.read<QByteArrayView>());
      break;
    default:
      break;
  }
  if(!message.failed())
    store[handle][name] = std::move(value);
}

bool waitFor(const std::function<bool()>& done)
{
  QDeadlineTimer deadline(timeoutMs);
  while(!done())
  {
    if(deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

//! The id of the client that connected since the ids were known.
int newClient(ServerThread& server, const QList<int>& before)
{
  int id = 0;
  waitFor(
    [&]()
    {
      for(int candidate : server.clientIds())
        if(!before.contains(candidate))
          id = candidate;
      return id != 0;
    });
  return id;
}

//! The frames of a burst about the property that the burst's last frame is about.
uint64_t lastPropertyFrames(qsizetype burst)
{
  const uint32_t last = static_cast<uint32_t>(burst - 1);
  uint64_t count = 0;
  for(uint32_t n = 0; n <= last; ++n)
    if(n % objectCount == last % objectCount && (n / objectCount) % bench::propertyCount == (last / objectCount) % bench::propertyCount)
      ++count;
  return count;
}

//! Seconds from asking for the burst until counter has grown by expected;
//! negative on timeout.
double timeBurst(ServerThread& server, int client, const QList<QByteArray>& frames, const uint64_t& counter, uint64_t expected)
{
  const uint64_t target = counter + expected;
  bench::Stopwatch clock;
  server.sendBurst(client, frames);
  if(!waitFor([&]() { return counter >= target; }))
    return -1.0;
  return clock.seconds();
}
}

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);

  TestWorld frameWorld;
  describe(frameWorld);
  const std::vector<QByteArray> built = bench::propertyChangedFrames(frameWorld, firstHandle, objectCount, frameCount);
  const QList<QByteArray> frames(built.begin(), built.end());

  ServerThread server;
  const QUrl url = server.start();
  if(url.isEmpty())
  {
    std::fprintf(stderr, "loopback: the test double does not listen\n");
    return 1;
  }

  // (b) the session with its mirrors
  auto connection = std::make_shared<Connection>();
  connection->connectToHost(url, QStringLiteral("bench"), QString());
  if(!waitFor([&]() { return connection->state() == Connection::State::Connected; }))
  {
    std::fprintf(stderr, "loopback: no session\n");
    return 1;
  }
  const int sessionClient = newClient(server, {});
  std::vector<ObjectPtr> objects;
  for(uint32_t i = 0; i < objectCount; ++i)
    connection->getObject(bench::propertyObject(firstHandle + i, static_cast<int>(i)).id(),
      [&objects](const ObjectPtr& object, std::optional<const Error>)
      {
        if(object)
          objects.push_back(object);
      });
  if(!waitFor([&]() { return objects.size() == objectCount; }))
  {
    std::fprintf(stderr, "loopback: %zu of %u objects mirrored\n", objects.size(), objectCount);
    return 1;
  }
  // frames arrive in order, so the echoes of the burst's last property tell
  // when the whole burst has been dispatched
  std::sort(objects.begin(), objects.end(), [](const ObjectPtr& a, const ObjectPtr& b) { return a->handle() < b->handle(); });
  const auto& lastProperty = bench::objectProperties[((frameCount - 1) / objectCount) % bench::propertyCount];
  uint64_t lastEchoes = 0;
  QObject::connect(objects[(frameCount - 1) % objectCount]->getProperty(QLatin1String(lastProperty.name)), &BaseProperty::valueChanged, [&lastEchoes]() { ++lastEchoes; });

  // (a) the bare socket
  QWebSocket bare;
  uint64_t received = 0;
  QObject::connect(&bare, &QWebSocket::binaryMessageReceived, [&received](const QByteArray&) { ++received; });
  bare.open(url);
  if(!waitFor([&]() { return bare.state() == QAbstractSocket::ConnectedState; }))
  {
    std::fprintf(stderr, "loopback: the bare client does not connect\n");
    return 1;
  }
  const int bareClient = newClient(server, {sessionClient});

  // (c) the plain decoder in the frame slot
  QWebSocket decoding;
  uint64_t decoded = 0;
  QHash<uint32_t, QHash<QString, QVariant>> store;
  QObject::connect(&decoding, &QWebSocket::binaryMessageReceived,
    [&decoded, &store](const QByteArray& frame)
    {
      decodePlain(frame, store);
      ++decoded;
    });
  decoding.open(url);
  if(!waitFor([&]() { return decoding.state() == QAbstractSocket::ConnectedState; }))
  {
    std::fprintf(stderr, "loopback: the decoding client does not connect\n");
    return 1;
  }
  const int decodingClient = newClient(server, {sessionClient, bareClient});

  // the burst itself first, so both sockets and heaps are warm
  timeBurst(server, bareClient, frames, received, frameCount);
  timeBurst(server, sessionClient, frames, lastEchoes, lastPropertyFrames(frameCount));
  timeBurst(server, decodingClient, frames, decoded, frameCount);

  std::vector<double> bareTimes;
  std::vector<double> sessionTimes;
  std::vector<double> decodingTimes;
  bool complete = true;
  for(int round = 0; round < rounds && complete; ++round)
  {
    const double a = timeBurst(server, bareClient, frames, received, frameCount);
    const double b = timeBurst(server, sessionClient, frames, lastEchoes, lastPropertyFrames(frameCount));
    const double c = timeBurst(server, decodingClient, frames, decoded, frameCount);
    complete = a > 0 && b > 0 && c > 0;
    bareTimes.push_back(a);
    sessionTimes.push_back(b);
    decodingTimes.push_back(c);
  }

  // the same work on the same frames in process, one frame after the other
  // from memory: what each costs without the socket between frames
  std::vector<double> plainInProcess;
  std::vector<double> sessionInProcess;
  for(int round = 0; round < rounds && complete; ++round)
  {
    bench::Stopwatch plainClock;
    for(const auto& frame : frames)
      decodePlain(frame, store);
    plainInProcess.push_back(plainClock.seconds());
    bench::Stopwatch sessionClock;
    for(const auto& frame : frames)
      connection->processFrame(frame);
    sessionInProcess.push_back(sessionClock.seconds());
  }

  // as if a view showed every property: each has a receiver
  uint64_t echoes = 0;
  for(const auto& object : objects)
    for(auto* item : object->interfaceItems().items())
      if(auto* property = qobject_cast<BaseProperty*>(item))
        QObject::connect(property, &BaseProperty::valueChanged, [&echoes]() { ++echoes; });
  // interleaved with the bare socket again, so both ratios rest on bare
  // bursts of the same stretch of the run
  std::vector<double> receiverTimes;
  for(int round = 0; round < rounds && complete; ++round)
  {
    const double a = timeBurst(server, bareClient, frames, received, frameCount);
    const double c = timeBurst(server, sessionClient, frames, echoes, frameCount);
    complete = a > 0 && c > 0;
    bareTimes.push_back(a);
    receiverTimes.push_back(c);
  }

  std::vector<double> receiversInProcess;
  for(int round = 0; round < rounds && complete; ++round)
  {
    bench::Stopwatch clock;
    for(const auto& frame : frames)
      connection->processFrame(frame);
    receiversInProcess.push_back(clock.seconds());
  }

  if(complete)
  {
    const double n = frameCount;
    const double ratio = bench::best(sessionTimes) / bench::best(bareTimes);
    bench::figure("loopback.frames", frameCount, "frames");
    bench::figure("loopback.baseline_bare_socket.ms", bench::best(bareTimes) * 1e3, "ms");
    bench::figure("loopback.baseline_bare_socket.frames_per_s", n / bench::best(bareTimes), "frames/s");
    bench::figure("loopback.connection.ms", bench::best(sessionTimes) * 1e3, "ms");
    bench::figure("loopback.connection.frames_per_s", n / bench::best(sessionTimes), "frames/s");
    bench::figure("loopback.ratio", ratio, "x");
    bench::figure("loopback.baseline_plain_decoder.ms", bench::best(decodingTimes) * 1e3, "ms");
    bench::figure("loopback.baseline_plain_decoder.ratio", bench::best(decodingTimes) / bench::best(bareTimes), "x");
    bench::figure("loopback.ratio_to_plain_decoder", bench::best(sessionTimes) / bench::best(decodingTimes), "x");
    // per frame: what each client adds to the bare socket's time, beside the
    // same work in process
    const double bare = bench::best(bareTimes);
    bench::figure("loopback.plain_decoder.added_ns_per_frame", (bench::best(decodingTimes) - bare) * 1e9 / n, "ns");
    bench::figure("loopback.plain_decoder.in_process_ns_per_frame", bench::best(plainInProcess) * 1e9 / n, "ns");
    bench::figure("loopback.connection.added_ns_per_frame", (bench::best(sessionTimes) - bare) * 1e9 / n, "ns");
    bench::figure("loopback.connection.in_process_ns_per_frame", bench::best(sessionInProcess) * 1e9 / n, "ns");
    bench::figure("loopback.connection_with_receivers.ms", bench::best(receiverTimes) * 1e3, "ms");
    bench::figure("loopback.connection_with_receivers.frames_per_s", n / bench::best(receiverTimes), "frames/s");
    bench::figure("loopback.connection_with_receivers.added_ns_per_frame", (bench::best(receiverTimes) - bare) * 1e9 / n, "ns");
    bench::figure("loopback.connection_with_receivers.in_process_ns_per_frame", bench::best(receiversInProcess) * 1e9 / n, "ns");
    const double ratioWithReceivers = bench::best(receiverTimes) / bench::best(bareTimes);
    bench::figure("loopback.ratio_with_receivers", ratioWithReceivers, "x");
    bench::figure("loopback.goal.ratio", goalRatio, "x");
    bench::figure("loopback.goal.ratio_with_receivers", goalRatioWithReceivers, "x");
    bench::verdict("loopback.goal", ratio <= goalRatio && ratioWithReceivers <= goalRatioWithReceivers);
  }
  else
    std::fprintf(stderr, "loopback: a burst did not arrive within %d ms\n", timeoutMs);

  bare.abort();
  decoding.abort();
  connection->disconnectFromHost();
  waitFor([&]() { return connection->state() == Connection::State::Disconnected; });
  objects.clear();
  connection.reset();
  return complete ? 0 : 1;
}
