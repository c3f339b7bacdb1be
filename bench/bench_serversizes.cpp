// How long the GUI thread is busy while windows load and paint objects whose
// sizes the server decides: a throttle and an editor of a train named with
// 16 MiB of characters whose decoder has 100,000 functions, a board, a label
// tile and a block named the same way, the decoder's editor, the editor of
// its functions list and the vehicle's table of them, and an output map of
// 100,000 addresses. The test double runs on a
// thread of its own, so its work on the 100,000 objects is not the client's.
// A 10 ms timer on the GUI thread notes the largest gap between its ticks
// from the window's construction until it has shown its content and
// painted; the baseline is the same timer on an idle loop. Names of windows
// given as arguments (throttle, train_editor, board, decoder_editor,
// decoder_function_items, decoder_functions, output_map) pick those only.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "benchsupport.hpp"
#include "board/boardwidget.hpp"
#include "editors/createwidget.hpp"
#include "editors/decoderfunctionswidget.hpp"
#include "editors/iomapwidget.hpp"
#include "editors/itemseditwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/propertyaddresses.hpp"
#include "foundation/locale.hpp"
#include "largeworld.hpp"
#include "mirror/board.hpp"
#include "mirror/objectproperty.hpp"
#include "protocol/connection.hpp"
#include "throttle/throttlewidget.hpp"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double goalMs = 250.0;
constexpr int loadTimeoutMs = 300000;
//! Time the loop runs on after the content is there, for the paints it posted.
constexpr int settleMs = 300;

// The server side, made and ended on the thread it runs on.
struct ServerSide
{
  TestWorld world;
  TestServer server;
  RequestServer requests{server, world};
  MirrorServer mirror{server, world};

  ServerSide()
  {
    server.serve(world);
    SampleWorld::fill(world);
    using I = ItemDescription;
    LargeWorld::add(world, requests, mirror,
      {
        I::enumProperty(QStringLiteral("direction"), QStringLiteral("direction"), 0),
        I::property(QStringLiteral("is_stopped"), ValueType::Boolean, true),
        I::property(QStringLiteral("emergency_stop"), ValueType::Boolean, false),
        I::property(QStringLiteral("has_throttle"), ValueType::Boolean, false),
        I::property(QStringLiteral("throttle_name"), ValueType::String, QString()),
      });
  }
};

// Largest gap between the ticks of a 10 ms timer while it runs.
class GapMeter
{
public:
  GapMeter()
  {
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this]() { tick(); });
  }

  void start()
  {
    m_largest = 0;
    m_last = Clock::now();
    m_timer.start();
  }

  //! Stops and returns the largest gap in ms, counting the one up to now.
  double stop()
  {
    tick();
    m_timer.stop();
    return m_largest;
  }

private:
  void tick()
  {
    const auto now = Clock::now();
    m_largest = std::max(m_largest, std::chrono::duration<double, std::milli>(now - m_last).count());
    m_last = now;
  }

  QTimer m_timer;
  Clock::time_point m_last;
  double m_largest = 0;
};

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while(!done())
  {
    if(Clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

void runFor(int ms)
{
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  runUntil([end]() { return Clock::now() >= end; }, ms + 1000);
}

ObjectPtr fetch(Connection& connection, const QString& id)
{
  ObjectPtr result;
  bool done = false;
  connection.getObject(id,
    [&](const ObjectPtr& object, std::optional<const Error>)
    {
      result = object;
      done = true;
    });
  runUntil([&done]() { return done; }, loadTimeoutMs);
  return result;
}

//! Opens the window, waits until it shows its content, lets it paint and
//! prints the largest gap; false when the content never came.
bool measure(GapMeter& meter, const char* name, const std::function<QWidget*()>& open, const std::function<bool(QWidget&)>& loaded, double& worst)
{
  // names on the command line pick windows; none runs them all
  const QStringList picked = QCoreApplication::arguments().mid(1);
  if(!picked.isEmpty() && !picked.contains(QLatin1String(name)))
    return true;
  meter.start();
  const bench::Stopwatch watch;
  std::unique_ptr<QWidget> widget(open());
  widget->resize(800, 600);
  widget->show();
  const bool ok = runUntil([&]() { return loaded(*widget); }, loadTimeoutMs);
  runFor(settleMs);
  widget->grab();
  runFor(50);
  const double load = watch.seconds();
  const double gap = meter.stop();
  widget.reset();
  runFor(100);
  if(!ok)
  {
    std::printf("%s: not loaded\n", name);
    return false;
  }
  const std::string gapName = std::string(name) + "_max_gap";
  const std::string loadName = std::string(name) + "_open";
  bench::figure(gapName.c_str(), gap, "ms");
  bench::figure(loadName.c_str(), load * 1000.0, "ms");
  worst = std::max(worst, gap);
  return true;
}
}

int main(int argc, char** argv)
{
  if(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#ifdef MORV_LANG_DIR
  if(const QString lang = QStringLiteral(MORV_LANG_DIR "/en-us.lang"); QFile::exists(lang))
    Locale::instance = std::make_unique<Locale>(lang.toStdString());
#endif

  QThread serverThread;
  serverThread.start();
  QObject context;
  context.moveToThread(&serverThread);
  std::unique_ptr<ServerSide> side;
  QUrl url;
  QMetaObject::invokeMethod(&context,
    [&]()
    {
      side = std::make_unique<ServerSide>();
      if(side->server.listen())
        url = side->server.url();
    },
    Qt::BlockingQueuedConnection);
  if(url.isEmpty())
  {
    std::printf("server: not listening\n");
    return 1;
  }

  auto connection = std::make_shared<Connection>();
  connection->connectToHost(url, QStringLiteral("user"), QString());
  if(!runUntil([&]() { return connection->state() == Connection::State::Connected && connection->pendingRequestCount() == 0; }, 30000))
  {
    std::printf("session: not connected\n");
    return 1;
  }

  GapMeter meter;
  meter.start();
  runFor(1000);
  bench::figure("idle_max_gap", meter.stop(), "ms");

  double worst = 0;
  bool ok = true;
  const ObjectPtr train = fetch(*connection, LargeWorld::trainId);
  const ObjectPtr decoder = fetch(*connection, LargeWorld::decoderId);
  const ObjectPtr vehicle = fetch(*connection, LargeWorld::vehicleId);
  const auto board = std::dynamic_pointer_cast<Board>(fetch(*connection, LargeWorld::boardId));
  const ObjectPtr outputMap = fetch(*connection, LargeWorld::outputMapId);
  const ObjectPtr functions = fetch(*connection, LargeWorld::functionsId);
  if(!train || !decoder || !vehicle || !board || !outputMap || !functions)
  {
    std::printf("objects: not fetched\n");
    return 1;
  }

  ok &= measure(meter, "throttle", [&]() { return new ThrottleWidget(train); },
    [](QWidget& w) { return w.findChild<QLabel*>(QStringLiteral("more_functions")) != nullptr; }, worst);
  ok &= measure(meter, "train_editor", [&]() { return new ObjectEditWidget(train); },
    [](QWidget& w) { return w.findChild<QWidget*>() != nullptr; }, worst);
  ok &= measure(meter, "board", [&]() { return new BoardWidget(board); },
    [&](QWidget&) { return board->getTileObject({LargeWorld::blockX, LargeWorld::blockY}) != nullptr; }, worst);
  ok &= measure(meter, "decoder_editor", [&]() { return new ObjectEditWidget(decoder); },
    [](QWidget& w) { return w.findChild<QWidget*>() != nullptr; }, worst);
  ok &= measure(meter, "decoder_function_items", [&]() { return createWidget(functions); },
    [](QWidget& w)
    {
      auto* items = qobject_cast<ItemsEditWidget*>(&w);
      return items && items->list() && items->list()->count() == LargeWorld::defaultCount;
    },
    worst);
  ok &= measure(meter, "decoder_functions", [&]() { return new DecoderFunctionsWidget(*vehicle->getObjectProperty(QStringLiteral("decoder"))); },
    [](QWidget& w)
    {
      auto* table = static_cast<DecoderFunctionsWidget&>(w).table();
      return table->model() && table->model()->rowCount() == LargeWorld::defaultCount;
    },
    worst);
  ok &= measure(meter, "output_map", [&]() { return new IOMapWidget(outputMap); },
    [](QWidget& w) { return w.findChild<PropertyAddresses*>() != nullptr; }, worst);

  bench::figure("max_gap", worst, "ms");
  bench::figure("max_gap_goal", goalMs, "ms");
  bench::verdict("max_gap_within_goal", ok && worst <= goalMs);

  connection->disconnectFromHost();
  runUntil([&]() { return connection->state() == Connection::State::Disconnected || connection->state() == Connection::State::SocketError; }, 10000);
  connection.reset();
  QMetaObject::invokeMethod(&context, [&]() { side.reset(); }, Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
  Locale::instance.reset();
  return ok ? 0 : 1;
}
