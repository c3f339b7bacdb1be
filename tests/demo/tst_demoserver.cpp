/*
 * Runs an in-process demo server and talks to it over real local sockets, comparing what clients
 * see with what the server's world holds. Most tests use one or two full clients, whose calls go
 * out asynchronously and are waited for by polling while the event loop runs. The tests of
 * malformed input use a bare web socket and hand-built frames instead, then send a well-formed
 * request to show that the server still answers. Spies are set up before the action they watch,
 * and a fetch sent after a call serves as a fence: once its reply is in, the earlier call has been
 * handled. The last tests check the parsing of listen addresses and command lines and need no
 * running server, apart from one that expects the start to fail.
 */
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QWebSocket>
#include <memory>

#include "democlient.hpp"
#include "demoitems.hpp"
#include "demoserver.hpp"
#include "demoworld.hpp"
#include "itemevents.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/event.hpp"
#include "mirror/board.hpp"
#include "mirror/inputmonitor.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirror/tablemodel.hpp"
#include "mirror/trainblockstatus.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"

namespace
{
// The upper limit for one wait, shared with the client helper. The polling macros return as soon
// as their condition holds, so a large value costs time only when a test fails.
constexpr int timeout = DemoClient::timeout;
using Client = DemoClient;

// wire enums of the calls below
enum class Channel : uint16_t
{
  // Both enumerators carry the number 2, and the tests depend on that number as well as on the
  // names: inputMonitorAndOutputKeyboard passes Accessory once as a channel and once as an output
  // value.
  Loconet = 2,
  Accessory = 2,
};
enum class SpeedUnit : int32_t
{
  Kmph = 1,
};
enum class Direction : uint8_t
{
  Forward = 0,
  Reverse = 1,
};

//! A typed call and its result, waited for.
template<class R, class... Args>
std::optional<R> call(Object& object, const QString& name, Args... args)
{
  // An absent method, an error reply and a timeout all come back as nullopt. A test that expects a
  // refusal therefore compares with false: an optional holding false passes, while nullopt does
  // not equal false and fails the test.
  Method* method = object.getMethod(name);
  if(!method)
    return std::nullopt;
  std::optional<R> result;
  // Kept apart from result because an error reply leaves result empty but must still end the wait.
  // Without it, a refused call would run into the full timeout.
  bool done = false;
  callMethodR<R>(*method,
    [&](const R& value, std::optional<const Error> error)
    {
      if(!error)
        result = value;
      done = true;
    },
    args...);
  if(!QTest::qWaitFor([&]() { return done; }, timeout))
    return std::nullopt;
  return result;
}

// The demo server and two clients of it; the clients end their sessions
// before the server goes.
struct TwoClients
{
  // The order of these members matters twice. They are destroyed in reverse, so both clients go
  // before the server they talk to. The tests also unpack the struct with auto& [demo, a, b],
  // which binds by position, so swapping two members would silently swap the names there.
  DemoServer demo{demoTestOptions()};
  Client a;
  Client b;

  //! Starts the server; true once both clients are logged in.
  bool start()
  {
    // The server has to be listening before its url is used. The error text is not wanted here,
    // hence the null pointer; a failed start shows up as false in the caller's QVERIFY.
    if(!demo.start(nullptr))
      return false;
    a.connectTo(demo.url());
    b.connectTo(demo.url());
    // Both connections were begun above, so the two logins overlap instead of running one after
    // the other. If the first wait fails, the second is skipped and the result is false.
    return a.waitConnected() && b.waitConnected();
  }
};

// Fetches the list object by id, asks for its table model and waits for the answer. The result is
// null if no answer came in time or the answer carried no model, so callers check it before use.
// The cells are not there yet at this point: a test first sets a region on the model and then
// waits for values.
std::shared_ptr<TableModel> tableOf(Client& client, const QString& id)
{
  const ObjectPtr list = client.getObject(id);
  std::shared_ptr<TableModel> table;
  bool done = false;
  client.connection->getTableModel(list,
    [&](const std::shared_ptr<TableModel>& model, std::optional<const Error>)
    {
      table = model;
      done = true;
    });
  (void)QTest::qWaitFor([&]() { return done; }, timeout);
  return table;
}

// Differs from the default request id 7 of frame(), so the reply to a probe can be told from
// replies to the frames sent before it.
constexpr uint8_t probeRequestId = 0x99;

// Builds an 8-byte header, made of command, type, request id, a zero byte and a 4-byte payload
// size, followed by the payload. The size normally matches the payload; dataSize overrides it to
// make a header that lies. For example, frame(14, request, string("world"), 100) announces 100
// bytes but carries 9.
QByteArray frame(uint8_t command, uint8_t typeByte, const QByteArray& payload, std::optional<uint32_t> dataSize = {}, uint8_t requestId = 7)
{
  QByteArray bytes;
  bytes.append(static_cast<char>(command));
  bytes.append(static_cast<char>(typeByte));
  bytes.append(static_cast<char>(requestId));
  bytes.append('\0');
  const uint32_t size = dataSize.value_or(static_cast<uint32_t>(payload.size()));
  // Copies the size in the host's byte order, as u32, i64 and f64 do for their values.
  bytes.append(reinterpret_cast<const char*>(&size), 4);
  return bytes + payload;
}

// Gives the four raw bytes of the value; on a little-endian machine u32(10) is 0A 00 00 00.
// Besides handles and indexes, the tests use it alone to write a length with too few bytes behind
// it.
QByteArray u32(uint32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

// A length of four bytes and then the text, with no terminator: string("world") is 9 bytes long,
// and an empty text is just four zero bytes.
QByteArray string(const QByteArray& text)
{
  return u32(static_cast<uint32_t>(text.size())) + text;
}

// Eight raw bytes. The tests use it for integer arguments and also, behind a different type byte,
// for enum arguments such as a rotation or a speed unit.
QByteArray i64(int64_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

// Copies the bits of the double unchanged, which lets a test send a NaN or 1e300 as a speed.
QByteArray f64(double value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

//! A CallMethod request payload: handle, name, result type, the arguments as given.
QByteArray methodCall(uint32_t handle, const QByteArray& name, uint8_t resultType, uint8_t count, const QByteArray& arguments)
{
  // The count byte is written as given and is not checked against the arguments, so a test can
  // announce 255 arguments and send none. With a matching count, a call of "run" with one integer
  // takes 4 + 7 + 1 + 1 + 9 = 22 bytes.
  return u32(handle) + string(name) + QByteArray(1, char(resultType)) + QByteArray(1, char(count)) + arguments;
}

// One argument is a type byte followed by its value, here type 3 and eight bytes, nine in total.
// The tests write other kinds inline: type 1 with a single byte, 2 with i64, 4 with f64, 5 with
// string and 6 with a u32 handle.
QByteArray integerArgument(int64_t value)
{
  return QByteArray(1, 3) + i64(value);
}
}

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name without the suffix. Tests that need a server create their own
// inside the function, so no world state passes from one test or row to the next.
class TestDemoServer : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void handshakeServesTheDemoWorld()
  {
    // The world's ids, methods and properties checked in this test are looked up by name, so
    // renaming one on the server side breaks here first. The loops pass the name as the failure
    // message to show which entry was missing.
    DemoServer demo(demoTestOptions());
    QString error;
    QVERIFY2(demo.start(&error), qPrintable(error));
    QCOMPARE(demo.url().host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(demo.url().path(), QStringLiteral("/client"));

    Client client(demo.url());
    QVERIFY(client.waitConnected());
    const ObjectPtr& world = client.world();
    QCOMPARE(world->classId(), QStringLiteral("world"));
    QCOMPARE(world->getPropertyValueString(QStringLiteral("name"), {}), QString::fromLatin1(DemoWorld::worldName));
    QVERIFY(!client.connection->worldUUID().isEmpty());
    // A fresh world has no state bit set. The tests of the mode properties compare the whole state
    // with a single bit and so depend on this starting point.
    QCOMPARE(client.state(), 0);
    for(const char* method : {"online", "offline", "power_on", "power_off", "stop", "run"})
      QVERIFY2(world->getMethod(QString::fromLatin1(method)), method);
    for(const char* mode : {"edit", "mute", "no_smoke", "simulation", "automatic"})
      QVERIFY2(world->getProperty(QString::fromLatin1(mode)), mode);

    // the objects the main window opens by id are there
    for(const char* id : {"world.clock", "world.trains", "world.interfaces", "world.lua_scripts", "world.boards"})
      QVERIFY2(client.getObject(QString::fromLatin1(id)), id);
    const ObjectPtr clock = client.getObject(QStringLiteral("world.clock"));
    QVERIFY(clock->getProperty(QStringLiteral("freeze")));
    QVERIFY(clock->getProperty(QStringLiteral("minute")));
  }

  void propertyWriteIsStoredAndEchoedToEveryClient()
  {
    TwoClients s;
    QVERIFY(s.start());
    // Binds references to the members of s, so demo, a and b here are the same objects, not
    // copies.
    auto& [demo, a, b] = s;
    QCOMPARE(demo.server().clientCount(), 2);

    auto* nameA = a.world()->getProperty(QStringLiteral("name"));
    auto* nameB = b.world()->getProperty(QStringLiteral("name"));
    // Both spies are in place before the write, so an early echo is not missed. The writing client
    // is expected to get one change signal just as the other one does.
    QSignalSpy echoA(nameA, &AbstractProperty::valueChanged);
    QSignalSpy echoB(nameB, &AbstractProperty::valueChanged);
    a.world()->setPropertyValue(QStringLiteral("name"), QVariant(QStringLiteral("Harbour line")));
    QTRY_COMPARE_WITH_TIMEOUT(echoA.count(), 1, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(echoB.count(), 1, timeout);
    QCOMPARE(nameA->toString(), QStringLiteral("Harbour line"));
    QCOMPARE(nameB->toString(), QStringLiteral("Harbour line"));

    // a client that comes later reads the stored value
    Client c(demo.url());
    // This client logs in after the write and saw no echo, so the name it reads has to come from
    // what the server stored.
    QVERIFY(c.waitConnected());
    QCOMPARE(c.world()->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("Harbour line"));
  }

  void modePropertiesSetTheirStateBit_data()
  {
    // The column names and types must match the QFETCH calls in the test. The bits are cast to
    // qint64 because a row value has to have exactly the type its column was declared with.
    QTest::addColumn<QString>("property");
    QTest::addColumn<qint64>("bit");
    QTest::newRow("edit") << "edit" << qint64(DemoWorld::Edit);
    QTest::newRow("mute") << "mute" << qint64(DemoWorld::Mute);
    QTest::newRow("no_smoke") << "no_smoke" << qint64(DemoWorld::NoSmoke);
    QTest::newRow("simulation") << "simulation" << qint64(DemoWorld::Simulation);
    QTest::newRow("automatic") << "automatic" << qint64(DemoWorld::Automatic);
  }

  void modePropertiesSetTheirStateBit()
  {
    QFETCH(QString, property);
    QFETCH(qint64, bit);
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    a.world()->setPropertyValue(property, true);
    // Client a writes the property but b is checked first: b can learn of the change only through
    // the server, so this shows that the server itself sets the bit and sends the new state out.
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), bit, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), bit, timeout);
    // The fallback is the opposite of the expected value here and in the check for false below. If
    // the property were missing, the fallback would come back and the check would fail. Other
    // tests choose their fallbacks in the same way, for instance -1 for a coordinate.
    QVERIFY(b.world()->getPropertyValueBool(property, false));
    a.world()->setPropertyValue(property, false);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), 0, timeout);
    QVERIFY(!b.world()->getPropertyValueBool(property, true));
  }

  void stateMethodsChangeTheStateBits_data()
  {
    // Each row pairs the method that sets a bit with the one that clears it. Note that "stop" is
    // the counterpart of "run", not of "power_on".
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::addColumn<qint64>("bit");
    QTest::newRow("online") << "online" << "offline" << qint64(DemoWorld::Online);
    QTest::newRow("power") << "power_on" << "power_off" << qint64(DemoWorld::PowerOn);
    QTest::newRow("run") << "run" << "stop" << qint64(DemoWorld::Run);
  }

  void stateMethodsChangeTheStateBits()
  {
    QFETCH(QString, on);
    QFETCH(QString, off);
    QFETCH(qint64, bit);
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    // One unrelated bit is set first to show that the methods leave other bits alone: the state
    // goes from Mute to bit | Mute and back to Mute. A method that overwrote the whole state would
    // fail the comparison.
    a.world()->setPropertyValue(QStringLiteral("mute"), true);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), qint64(DemoWorld::Mute), timeout);

    // Counts changes of the state as b sees them. It is created after Mute has arrived, so that
    // change is not in the count.
    QSignalSpy stateB(b.world()->getProperty(QStringLiteral("state")), &AbstractProperty::valueChangedInt64);
    a.world()->callMethod(on);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), bit | DemoWorld::Mute, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), bit | DemoWorld::Mute, timeout);
    QCOMPARE(stateB.count(), 1);
    // already on: nothing changes and nothing is echoed; the fetch makes
    // sure the call was handled before the next one
    b.world()->callMethod(on);
    QVERIFY(b.getObject(QStringLiteral("world.clock")));
    a.world()->callMethod(off);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), qint64(DemoWorld::Mute), timeout);
    // Two changes, one for switching on and one for switching off. A third would mean that the
    // repeated call in between had been echoed although it changed nothing.
    QCOMPARE(stateB.count(), 2);
  }

  // A new world starts empty with ids from _1 and takes nothing of the
  // layout; loading the layout brings it back as it was.
  void newWorldIsItsOwnAndTheLayoutComesBack()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    // Gives direct access to the server's world, past the protocol, so the test can compare what
    // clients are told with what is really stored.
    DemoWorld& world = demo.demoWorld();
    // Remembered before the new world replaces the layout, to be compared once the layout has been
    // loaded again.
    const QStringList layoutTrains = world.listEntries(QStringLiteral("world.trains"));
    QCOMPARE(layoutTrains.size(), 2);

    const auto newWorld = [&]() { return openNewDemoWorld(*client.connection); };
    const auto create = [&](const QString& listId, const QString& classId = {}) { return createDemoEntry(*client.connection, listId, classId); };

    QVERIFY(newWorld());
    for(const char* list : {"world.interfaces", "world.rail_vehicles", "world.trains", "world.boards", "world.lua_scripts", "world.decoders"})
      QVERIFY2(world.listEntries(QString::fromLatin1(list)).isEmpty(), list);
    // A handle of 0 means that no object has that id. The clock is missing too, so the new world
    // has not merely had its lists emptied.
    QCOMPARE(world.handleOf(QStringLiteral("board_1")), 0u);
    QCOMPARE(world.handleOf(QStringLiteral("world.clock")), 0u);
    // the server's own objects stay
    QVERIFY(world.handleOf(QStringLiteral("morvikelund.world_list")) != 0);

    // the fifth interface class is LocoNet, and an interface is named after its class
    const ObjectPtr interfaces = client.getObject(QStringLiteral("world.interfaces"));
    QVERIFY(interfaces);
    const QVariantList classes = interfaces->getMethod(QStringLiteral("create"))->getAttribute(AttributeName::ClassList, {}).toList();
    // Guards the access to index 4 below: a shorter list fails the test here instead of being read
    // past its end.
    QVERIFY(classes.size() > 4);
    QCOMPARE(classes[4].toString(), QStringLiteral("interface.loconet"));
    // This interface has to be made before the turnout further down, because the turnout's output
    // map is expected to refer to loconet_1 from the start.
    QCOMPARE(create(QStringLiteral("world.interfaces"), QStringLiteral("interface.loconet")), QStringLiteral("loconet_1"));
    QCOMPARE(create(QStringLiteral("world.rail_vehicles"), QStringLiteral("vehicle.rail.locomotive")), QStringLiteral("vehicle_1"));
    QCOMPARE(create(QStringLiteral("world.trains")), QStringLiteral("train_1"));
    QCOMPARE(create(QStringLiteral("world.boards")), QStringLiteral("board_1"));
    QCOMPARE(create(QStringLiteral("world.lua_scripts")), QStringLiteral("script_1"));

    // a new locomotive has a decoder of its own
    const ObjectPtr vehicle = client.getObject(QStringLiteral("vehicle_1"));
    QVERIFY(vehicle);
    const QString decoder = vehicle->getObjectProperty(QStringLiteral("decoder"))->objectId();
    QVERIFY(!decoder.isEmpty());
    QCOMPARE(world.listEntries(QStringLiteral("world.decoders")), QStringList{decoder});
    // The object with the decoder's functions is found under the decoder's own id with
    // ".functions" added, so it has to be served along with the new decoder.
    QVERIFY(client.getObject(decoder + QStringLiteral(".functions")));

    // the new board is edited like the layout's; its first turnout is turnout_1
    const ObjectPtr boardObject = client.getObject(QStringLiteral("board_1"));
    auto* board = dynamic_cast<Board*>(boardObject.get());
    QVERIFY(board);
    // The optional has three outcomes: empty until a reply comes, then true or false as the server
    // answered. The wait is for a reply, and the check after it is for success. The board test
    // uses the same pattern.
    std::optional<bool> placed;
    board->addTile(2, 0, TileRotate::Deg90, QStringLiteral("board_tile.rail.turnout_right_45"), false,
      [&placed](const bool& result, std::optional<const Error>) { placed = result; });
    QTRY_VERIFY_WITH_TIMEOUT(placed, timeout);
    QVERIFY(*placed);
    QVERIFY(world.handleOf(QStringLiteral("turnout_1")) != 0);
    const ObjectPtr map = client.getObject(QStringLiteral("turnout_1.output_map"));
    QVERIFY(map);
    ObjectProperty* interface = map->getObjectProperty(QStringLiteral("interface"));
    QCOMPARE(interface->objectId(), QStringLiteral("loconet_1"));
    // a reference to no object is refused; an empty one is taken
    QSignalSpy changed(interface, &BaseProperty::valueChanged);
    // The refused write goes first on purpose. If the server took it, the first change signal
    // would come with the id nothing_1, and the check for an empty id below would fail. Correct
    // handling gives exactly one signal, from the empty id.
    interface->setByObjectId(QStringLiteral("nothing_1"));
    interface->setByObjectId(QString());
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, timeout);
    QVERIFY(interface->objectId().isEmpty());

    // the layout as it was left
    client.connection->rootObject()->getMethod(QStringLiteral("load_world"))->call(QString(DemoItems::worldUuid));
    // Waiting for a non-null world would not be enough, since the client still has the new world
    // when the request goes out. The layout's world is recognised by its fixed handle.
    QTRY_VERIFY_WITH_TIMEOUT(client.world() && client.world()->handle() == DemoWorld::worldHandle, timeout);
    QCOMPARE(world.listEntries(QStringLiteral("world.trains")), layoutTrains);
    QCOMPARE(client.getObject(QStringLiteral("board_1"))->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("Station"));
    QVERIFY(world.handleOf(QStringLiteral("world.clock")) != 0);
    // The locomotive made in the new world is gone, so loading the layout drops what was created
    // there instead of mixing the two.
    QCOMPARE(world.handleOf(QStringLiteral("vehicle_1")), 0u);

    // another new world counts from _1 again
    QVERIFY(newWorld());
    QCOMPARE(create(QStringLiteral("world.trains")), QStringLiteral("train_1"));
  }

  // The simulation indicator a new world names is there while it is served.
  void newWorldShowsItsSimulationIndicator()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    QVERIFY(openNewDemoWorld(*client.connection));

    client.world()->setPropertyValue(QStringLiteral("simulation"), true);
    auto* statuses = client.world()->getObjectVectorProperty(QStringLiteral("statuses"));
    QVERIFY(statuses);
    // Waits until the indicator has been added to the vector before fetching it; the fetch below
    // asks for index 0 and needs at least one entry.
    QTRY_COMPARE_WITH_TIMEOUT(statuses->size(), 1, timeout);
    std::optional<std::vector<ObjectPtr>> indicators;
    // The two numbers are the first and last index, both included, so 0, 0 asks for one object. An
    // error is stored as an empty vector: that ends the wait at once and lets the size check
    // report the failure.
    statuses->getObjects(0, 0,
      [&](const std::vector<ObjectPtr>& objects, std::optional<const Error> error) { indicators = error ? std::vector<ObjectPtr>{} : objects; });
    QTRY_VERIFY_WITH_TIMEOUT(indicators, timeout);
    QCOMPARE(indicators->size(), size_t(1));
    QVERIFY(indicators->front());
    QCOMPARE(indicators->front()->classId(), QStringLiteral("status.simulation"));
  }

  // A throttle ends with its world: its train stops and is free, and the
  // layout comes back without it.
  void throttlesEndWithTheirWorld()
  {
    DemoServer demo(demoTestOptions());
    demo.demoWorld().setMotionInterval(0);
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    DemoWorld& world = demo.demoWorld();
    ObjectPtr throttle;
    client.connection->createObject(QStringLiteral("throttle.client"),
      [&](const ObjectPtr& object, std::optional<const Error>) { throttle = object; });
    QTRY_VERIFY_WITH_TIMEOUT(throttle, timeout);
    // Fetched from the layout and held while the world is replaced and loaded again. The checks at
    // the end read this same object, so it must still follow the train after the layout is back.
    const ObjectPtr train = client.getObject(QStringLiteral("train_1"));
    QCOMPARE(call<bool>(*throttle, QStringLiteral("acquire"), train, false), true);
    QCOMPARE(call<bool>(*throttle, QStringLiteral("set_speed"), 40.0, SpeedUnit::Kmph, true), true);
    // Makes sure that the throttle was really listed; otherwise the check for an empty list after
    // the reload would prove nothing.
    QCOMPARE(world.listEntries(QStringLiteral("world.throttles")).size(), 1);

    QVERIFY(openNewDemoWorld(*client.connection));
    client.connection->rootObject()->getMethod(QStringLiteral("load_world"))->call(QString(DemoItems::worldUuid));
    QTRY_VERIFY_WITH_TIMEOUT(client.world() && client.world()->handle() == DemoWorld::worldHandle, timeout);
    QVERIFY(world.listEntries(QStringLiteral("world.throttles")).isEmpty());
    // Being gone from the list is not enough: the object itself must be unregistered too, which
    // shows as handle 0.
    QVERIFY(!world.handleOf(QStringLiteral("throttle_1")));
    QVERIFY(!train->getPropertyValueBool(QStringLiteral("has_throttle"), true));
    QCOMPARE(train->getProperty(QStringLiteral("speed"))->toDouble(), 0.0);
  }

  void rootClosesAndOpensTheWorld()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());

    // Counts both steps of this test, one change when the world closes and one when the new world
    // opens, which gives the 2 checked further down.
    QSignalSpy worldChanged(client.connection.get(), &Connection::worldChanged);
    client.connection->rootObject()->callMethod(QStringLiteral("close_world"));
    QTRY_VERIFY_WITH_TIMEOUT(!client.world(), timeout);

    // The reply and its error are kept apart: done ends the wait for either outcome, and error
    // then tells whether the call succeeded.
    bool done = false;
    std::optional<Error> error;
    Method* newWorld = client.connection->rootObject()->getMethod(QStringLiteral("new_world"));
    QVERIFY(newWorld);
    // the status form, as the main window's new-world action calls it
    callMethod(*newWorld,
      [&](std::optional<const Error> e)
      {
        if(e)
          error.emplace(*e);
        done = true;
      });
    QTRY_VERIFY_WITH_TIMEOUT(done, timeout);
    QVERIFY(!error);
    QTRY_VERIFY_WITH_TIMEOUT(client.world(), timeout);
    QCOMPARE(client.world()->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("world"));
    QCOMPARE(worldChanged.count(), 2);

    // there is no world file to export or import: refused, not left unanswered
    for(const auto command : {Message::Command::ExportWorld, Message::Command::ImportWorld})
    {
      auto request = Message::newRequest(command);
      if(command == Message::Command::ImportWorld)
        request->write(QByteArrayLiteral("not a world"));
      // Set to true only by an error reply. A normal reply leaves it false, so the wait below runs
      // out and fails the test, just as it would with no reply at all.
      bool refused = false;
      client.connection->send(request, [&](const std::shared_ptr<Message>& reply) { refused = reply->isError(); });
      QTRY_VERIFY_WITH_TIMEOUT(refused, timeout);
    }

    // restart and shutdown are offered but not enabled
    for(const char* name : {"restart", "shutdown"})
    {
      const Method* method = client.connection->rootObject()->getMethod(QString::fromLatin1(name));
      QVERIFY(method);
      // The fallback is true, so a method without the attribute fails the check. The server has to
      // state explicitly that it is disabled.
      QVERIFY(!method->getAttributeBool(AttributeName::Enabled, true));
    }
  }

  void listsCreateAndDeleteEntries()
  {
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    const ObjectPtr trains = a.getObject(QStringLiteral("world.trains"));
    QVERIFY(trains);
    QCOMPARE(trains->classId(), QStringLiteral("list.train"));
    // Taken from the server's world before creating anything. The later comparison with before +
    // {id} also checks the order: a new entry goes to the end of the list.
    const QStringList before = demo.demoWorld().listEntries(QStringLiteral("world.trains"));
    QCOMPARE(before.size(), 2);

    ObjectPtr created;
    trains->getMethod(QStringLiteral("create"))->call(
      [&](const ObjectPtr& object, std::optional<const Error>) { created = object; });
    QTRY_VERIFY_WITH_TIMEOUT(created, timeout);
    QCOMPARE(created->classId(), QStringLiteral("train"));
    const QString id = created->getPropertyValueString(QStringLiteral("id"), {});
    QVERIFY(!before.contains(id));
    QCOMPARE(demo.demoWorld().listEntries(QStringLiteral("world.trains")), before + QStringList{id});

    // the other client sees the new entry by id and is told when it goes
    const ObjectPtr seen = b.getObject(id);
    QVERIFY(seen);
    // Each client has its own object for the same train, so each needs its own spy. Both must be
    // told, although only a asked for the deletion.
    QSignalSpy deadA(created.get(), &Object::dead);
    QSignalSpy deadB(seen.get(), &Object::dead);
    trains->getMethod(QStringLiteral("delete"))->call(id);
    QTRY_COMPARE_WITH_TIMEOUT(deadA.count(), 1, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(deadB.count(), 1, timeout);
    QCOMPARE(demo.demoWorld().listEntries(QStringLiteral("world.trains")), before);
    QVERIFY(!b.getObject(id));

    // a list with a class menu creates the class asked for, and only those
    const ObjectPtr interfaces = a.getObject(QStringLiteral("world.interfaces"));
    Method* create = interfaces->getMethod(QStringLiteral("create"));
    QVERIFY(create->getAttribute(AttributeName::ClassList, {}).toList().contains(QStringLiteral("interface.loconet")));
    ObjectPtr loconet;
    create->call(QStringLiteral("interface.loconet"), [&](const ObjectPtr& object, std::optional<const Error>) { loconet = object; });
    QTRY_VERIFY_WITH_TIMEOUT(loconet, timeout);
    QCOMPARE(loconet->classId(), QStringLiteral("interface.loconet"));
    std::optional<Error> refused;
    bool done = false;
    create->call(QStringLiteral("board"),
      [&](const ObjectPtr& object, std::optional<const Error> e)
      {
        // A failing QVERIFY returns from this lambda only, not from the test. In that case done
        // stays false, and the wait below times out, so the test fails there as well.
        QVERIFY(!object);
        if(e)
          refused.emplace(*e);
        done = true;
      });
    QTRY_VERIFY_WITH_TIMEOUT(done, timeout);
    // The call was answered, and the answer was an error: the interface list refuses to create a
    // board because that class is not one it offers.
    QVERIFY(refused);
  }

  void eachClientKnowsItsOwnHandles()
  {
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    // Not const, unlike clockB, because dropping this last reference is what starts the release.
    ObjectPtr clockA = a.getObject(QStringLiteral("world.clock"));
    const ObjectPtr clockB = b.getObject(QStringLiteral("world.clock"));
    QVERIFY(clockA && clockB);
    // Saved while the object still exists, since the wait below asks the connection about a handle
    // whose object is gone.
    const uint32_t handle = clockA->handle();
    clockA.reset(); // released by a, confirmed, forgotten for a only
    QTRY_VERIFY_WITH_TIMEOUT(!a.connection->isParked(handle) && a.connection->receiveCount(handle) == 0, timeout);

    QSignalSpy minuteB(clockB->getProperty(QStringLiteral("minute")), &AbstractProperty::valueChanged);
    // Moves the clock by one minute directly on the server, so the test does not depend on a
    // timer. The minute goes from 0 to 1, and b must hear of it although a has let go of the same
    // clock.
    demo.demoWorld().tickClock();
    QTRY_COMPARE_WITH_TIMEOUT(minuteB.count(), 1, timeout);
    QCOMPARE(clockB->getPropertyValueInt(QStringLiteral("minute"), -1), 1);

    // a fetches the clock again: a whole block, since a no longer knows it
    clockA = a.getObject(QStringLiteral("world.clock"));
    QVERIFY(clockA);
    QCOMPARE(clockA->getPropertyValueInt(QStringLiteral("minute"), -1), 1);
    QVERIFY(clockA->getProperty(QStringLiteral("freeze")));

    // frozen, the clock stands still
    clockA->setPropertyValue(QStringLiteral("freeze"), true);
    QTRY_VERIFY_WITH_TIMEOUT(clockB->getPropertyValueBool(QStringLiteral("freeze"), false), timeout);
    demo.demoWorld().tickClock();
    // A fence for a change that must not happen. If the tick had moved the frozen clock, its
    // message would have been sent before this reply, so the minute can be compared at once
    // instead of after an arbitrary pause.
    QVERIFY(b.getObject(QStringLiteral("world")));
    QCOMPARE(clockB->getPropertyValueInt(QStringLiteral("minute"), -1), 1);
  }

  void boardServesTilesAndTheirObjects()
  {
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;
    QVERIFY(!Board::tileInfo.empty());

    // The same board is loaded through each client, giving two independent copies. Later steps act
    // through one and check the other.
    std::shared_ptr<Board> boards[2];
    Client* clients[2] = {&a, &b};
    for(int i = 0; i < 2; ++i)
    {
      boards[i] = std::dynamic_pointer_cast<Board>(clients[i]->getObject(QStringLiteral("board_1")));
      QVERIFY(boards[i]);
      // The spy is created before the tiles are requested, and wait() then returns true when the
      // signal arrives within the limit. This is repeated per board because the tile data belongs
      // to one client's copy.
      QSignalSpy loaded(boards[i].get(), &Board::tileDataChanged);
      boards[i]->getTileData();
      QVERIFY(loaded.wait(timeout));
    }
    Board& board = *boards[0];
    QVERIFY(board.tileData().size() > 10);
    // the extent of the used cells, which the canvas sizes itself by
    const auto extent = [&board] {
      return QList<int>{board.getPropertyValueInt(QStringLiteral("left"), -1), board.getPropertyValueInt(QStringLiteral("top"), -1),
                        board.getPropertyValueInt(QStringLiteral("right"), -1), board.getPropertyValueInt(QStringLiteral("bottom"), -1)};
    };
    // Left, top, right and bottom of the untouched layout, in cells. The extents checked below are
    // all changes from these four numbers.
    QCOMPARE(extent(), (QList<int>{0, 1, 13, 6}));

    // the platform holds the first train, resolved through its status
    const auto platform = std::dynamic_pointer_cast<BlockRailTile>(board.getTileObject({6, 4}));
    // The block starts at x = 5 and is 3 cells wide, so it covers x = 5 to 7. Asking for {6, 4}
    // hits its middle and must still give the block's object, not nothing.
    QVERIFY(platform);
    QTRY_COMPARE_WITH_TIMEOUT(platform->trains().size(), size_t(1), timeout);
    // A block does not hold trains directly but status objects, and each of these points to a
    // train. The train is resolved in a further step, hence the second wait below.
    const auto status = std::dynamic_pointer_cast<TrainBlockStatus>(platform->trains().front());
    QVERIFY(status);
    QTRY_VERIFY_WITH_TIMEOUT(status->train(), timeout);
    QCOMPARE(status->train()->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_1"));
    // the platform knows where it lies and what it is
    QCOMPARE(platform->getPropertyValueEnum(QStringLiteral("tile_id"), TileId::None), TileId::RailBlock);
    QCOMPARE(platform->getPropertyValueEnum(QStringLiteral("rotate"), TileRotate::Deg0), TileRotate::Deg90);
    QCOMPARE(platform->getPropertyValueInt(QStringLiteral("x"), -1), 5);
    QCOMPARE(platform->getPropertyValueInt(QStringLiteral("width"), -1), 3);
    // flipping turns the train round; the train takes a route and gives it back
    const auto direction = status->direction();
    callMethod(*platform->getMethod(QStringLiteral("flip_train")), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(status->direction() != direction, timeout);
    // Kept for the end of the test, where it is passed to remove_train.
    const ObjectPtr train = status->train();
    callMethod(*train->getMethod(QStringLiteral("assign_route")), nullptr, QStringLiteral("route_1"));
    QTRY_COMPARE_WITH_TIMEOUT(train->getObjectProperty(QStringLiteral("route"))->objectId(), QStringLiteral("route_1"), timeout);
    train->callMethod(QStringLiteral("cancel_route"));
    QTRY_VERIFY_WITH_TIMEOUT(train->getObjectProperty(QStringLiteral("route"))->objectId().isEmpty(), timeout);

    // a turnout set by one client turns for both
    const ObjectPtr turnout = board.getTileObject({3, 4});
    const ObjectPtr turnoutB = boards[1]->getTileObject({3, 4});
    QVERIFY(turnout && turnoutB);
    QCOMPARE(turnout->classId(), QStringLiteral("board_tile.rail.turnout_left_45"));
    const QVariantList positions = turnout->getMethod(QStringLiteral("set_position"))->getAttribute(AttributeName::Values, {}).toList();
    // The method itself tells which positions it accepts. The next call picks 2, the second of
    // them, and b's turnout must then report that position.
    QCOMPARE(positions, (QVariantList{qint64(1), qint64(2)}));
    callMethod(*turnout->getMethod(QStringLiteral("set_position")), nullptr, 2);
    QTRY_COMPARE_WITH_TIMEOUT(turnoutB->getPropertyValue(QStringLiteral("position"), {}).toLongLong(), qint64(2), timeout);

    // a tile added by one client appears with its object on both boards
    QSignalSpy changedB(boards[1].get(), &Board::tileDataChanged);
    std::optional<bool> added;
    board.addTile(2, 8, TileRotate::Deg90, QStringLiteral("board_tile.rail.signal_2_aspect"), false,
      [&](const bool& result, std::optional<const Error>) { added = result; });
    QTRY_VERIFY_WITH_TIMEOUT(added, timeout);
    QVERIFY(*added);
    QTRY_COMPARE_WITH_TIMEOUT(changedB.count(), 1, timeout);
    QCOMPARE(boards[1]->getTileId({2, 8}), TileId::RailSignal2Aspect);
    QVERIFY(boards[1]->getTileObject({2, 8}));
    QVERIFY(board.getTileObject({2, 8}));
    QCOMPARE(board.getTileObject({2, 8})->classId(), QStringLiteral("board_tile.rail.signal_2_aspect"));
    // The new tile lies in row 8, so the bottom edge goes from 6 to 8 while the other edges stay.
    // Deleting it brings the 6 back, which shows that the extent is worked out from the tiles in
    // use and shrinks as well as grows.
    QTRY_COMPARE_WITH_TIMEOUT(extent(), (QList<int>{0, 1, 13, 8}), timeout);

    // an occupied cell is refused, unless replaced
    std::optional<bool> refused;
    board.addTile(6, 4, TileRotate::Deg90, QStringLiteral("board_tile.rail.straight"), false,
      [&](const bool& result, std::optional<const Error>) { refused = result; });
    QTRY_VERIFY_WITH_TIMEOUT(refused, timeout);
    // The server answered, and the answer was false. The cell belongs to the three-cell block
    // without being its first cell, so the check for occupied cells has to consider a tile's whole
    // area.
    QVERIFY(!*refused);

    std::optional<bool> deleted;
    board.deleteTile(2, 8, [&](const bool& result, std::optional<const Error>) { deleted = result; });
    QTRY_VERIFY_WITH_TIMEOUT(deleted, timeout);
    QVERIFY(*deleted);
    QTRY_COMPARE_WITH_TIMEOUT(boards[1]->getTileId({2, 8}), TileId::None, timeout);
    QVERIFY(!boards[1]->getTileObject({2, 8}));
    QTRY_COMPARE_WITH_TIMEOUT(extent(), (QList<int>{0, 1, 13, 6}), timeout);

    // moving a tile past the edge grows the extent
    std::optional<bool> moved;
    board.moveTile(13, 4, -2, 4, TileRotate::Deg90, false, [&](const bool& result, std::optional<const Error>) { moved = result; });
    QTRY_VERIFY_WITH_TIMEOUT(moved, timeout);
    QVERIFY(*moved);
    // Both ends change with one move: the left edge goes to -2, where the tile now lies, and the
    // right edge goes from 13 to 12, since the tile that reached column 13 has left it.
    QTRY_COMPARE_WITH_TIMEOUT(extent(), (QList<int>{-2, 1, 12, 6}), timeout);
    std::optional<bool> resized;
    board.resizeTile(5, 4, 3, 2, [&](const bool& result, std::optional<const Error>) { resized = result; });
    QTRY_VERIFY_WITH_TIMEOUT(resized, timeout);
    QVERIFY(*resized);
    QTRY_COMPARE_WITH_TIMEOUT(platform->getPropertyValueInt(QStringLiteral("height"), -1), 2, timeout);
    // The block now covers rows 4 and 5, still above the bottom row 6, so the extent stays as it
    // was.
    QCOMPARE(extent(), (QList<int>{-2, 1, 12, 6}));

    // a block gives up the train the menu names
    bool removed = false;
    // The callback is wrapped in an explicit std::function, where the other calls here pass
    // nullptr because they need no reply. Here the reply matters: removed becomes true only if the
    // call ended without an error.
    callMethod(*platform->getMethod(QStringLiteral("remove_train")), std::function<void(std::optional<const Error>)>([&](std::optional<const Error> error) { removed = !error; }), train);
    QTRY_VERIFY_WITH_TIMEOUT(removed, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(platform->trains().empty(), timeout);
  }

  void listTablesFollowTheirEntries()
  {
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    const auto tableA = tableOf(a, QStringLiteral("world.trains"));
    const auto tableB = tableOf(b, QStringLiteral("world.trains"));
    QVERIFY(tableA && tableB);
    QCOMPARE(tableA->rowCount(), 2);
    QCOMPARE(tableA->columnCount(), 2);
    tableA->setRegionAll(true);
    tableB->setRegionAll(true);
    // Cells arrive after the region has been set, so the test waits for the second row and then
    // reads the first one directly.
    QTRY_COMPARE_WITH_TIMEOUT(tableB->getRowObjectId(1), QStringLiteral("train_2"), timeout);
    // The column comes first and the row second: column 1 of row 0 here, and column 1 of row 2 for
    // the renamed train further down.
    QCOMPARE(tableB->getValue(1, 0), QStringLiteral("Regional express"));

    ObjectPtr created;
    a.getObject(QStringLiteral("world.trains"))->getMethod(QStringLiteral("create"))->call(
      [&](const ObjectPtr& object, std::optional<const Error>) { created = object; });
    QTRY_VERIFY_WITH_TIMEOUT(created, timeout);
    // Client b never asked for the new train, but its open table must grow from 2 to 3 rows and
    // then name the new object in the last one.
    QTRY_COMPARE_WITH_TIMEOUT(tableB->rowCount(), 3, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(tableB->getRowObjectId(2), created->getPropertyValueString(QStringLiteral("id"), {}), timeout);

    // a new name shows in the table
    created->setPropertyValue(QStringLiteral("name"), QVariant(QStringLiteral("Night train")));
    QTRY_COMPARE_WITH_TIMEOUT(tableB->getValue(1, 2), QStringLiteral("Night train"), timeout);

    // the world list names the demo world
    const auto worlds = tableOf(a, QStringLiteral("morvikelund.world_list"));
    QVERIFY(worlds);
    QCOMPARE(worlds->classId(), QStringLiteral("world_list_table_model"));
    worlds->setRegionAll(true);
    // Rows of the world list are identified by the world's UUID, not by an object id, so the row
    // is compared with the UUID the connection reports.
    QTRY_COMPARE_WITH_TIMEOUT(worlds->getRowObjectId(0), a.connection->worldUUID(), timeout);
  }

  void serverLogGoesToTheClientsThatFollowIt()
  {
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    // The server has already logged something while starting, so the test counts from here instead
    // of from zero.
    const int before = static_cast<int>(demo.demoWorld().logEntries().size());
    QVERIFY(before >= 2);
    // Held by a pointer so the test can end it on its own while the client stays connected.
    // Creating it is enough to have the existing entries sent.
    auto log = std::make_unique<ServerLogTableModel>(a.connection);
    QTRY_COMPARE_WITH_TIMEOUT(log->rowCount(), before, timeout);
    QCOMPARE(log->entries().first().object, QStringLiteral("morvikelund"));

    b.world()->callMethod(QStringLiteral("run"));
    QTRY_COMPARE_WITH_TIMEOUT(log->rowCount(), before + 1, timeout);
    QCOMPARE(log->entries().last().object, QStringLiteral("world"));

    // switched off, it gets no more
    log.reset();
    // A fence: once this reply is in, the server has handled whatever the destroyed model sent, so
    // the entry made by the next call comes after it.
    QVERIFY(a.getObject(QStringLiteral("world")));
    b.world()->callMethod(QStringLiteral("stop"));
    QTRY_COMPARE_WITH_TIMEOUT(demo.demoWorld().logEntries().size(), qsizetype(before + 2), timeout);

    // the log keeps its newest entries and says how many go
    auto again = std::make_unique<ServerLogTableModel>(a.connection);
    QTRY_COMPARE_WITH_TIMEOUT(again->rowCount(), before + 2, timeout);
    // Writes as many entries as the log may hold, which pushes out the older ones. The model must
    // end at the same limit and show a "test" entry last, so it has to drop old rows as the server
    // does.
    for(int i = 0; i < DemoWorld::logLimit; ++i)
      demo.demoWorld().log(1000001, QStringLiteral("test"));
    QTRY_COMPARE_WITH_TIMEOUT(again->rowCount(), DemoWorld::logLimit, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(again->entries().last().object, QStringLiteral("test"), timeout);
    QCOMPARE(demo.demoWorld().logEntries().size(), qsizetype(DemoWorld::logLimit));
  }

  void diagnosticReportHasEveryPart()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    // A text that can be recognised later, to prove that the report contains current entries and
    // not just the ones from the start.
    demo.demoWorld().log(1000001, QStringLiteral("report_marker"));

    bool done = false;
    QString info;
    QString log;
    QByteArray world;
    client.connection->getServerDiagnosticReport(
      [&](const QString& i, const QString& l, const QByteArray& w, std::optional<const Error>)
      {
        done = true;
        info = i;
        log = l;
        world = w;
      });
    QTRY_VERIFY_WITH_TIMEOUT(done, timeout);
    QVERIFY(info.contains(QString::fromLatin1(DemoWorld::worldName)));
    // the log as it is at the time of the request
    QCOMPARE(log.count(QLatin1Char('\n')), demo.demoWorld().logEntries().size());
    QVERIFY(log.contains(QStringLiteral(" report_marker ")));
    QVERIFY(world.contains("5d1e7c2a-3b4f-4e8a-9c61-0d2b7f3a9e14"));
  }

  void lncvProgrammerAnswersFromItsModule()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());

    // the LocoNet interface is the one that programs LNCVs
    auto table = tableOf(client, QStringLiteral("world.lncv_programming_controllers"));
    QVERIFY(table);
    table->setRegion(0, 1, 0, 10);
    // The row count alone does not show that the cells have arrived, so the test waits for text in
    // the first cell before using it as an interface id.
    QTRY_COMPARE_WITH_TIMEOUT(table->getValue(0, 0).isEmpty(), false, timeout);
    QCOMPARE(table->rowCount(), 1);
    const QString interface = table->getValue(0, 0);
    QVERIFY(interface.startsWith(QStringLiteral("loconet_")));

    // An error reply and an answer without an object both become null here, so either way of
    // refusing an unknown interface passes.
    QVERIFY(!call<ObjectPtr>(*client.world(), QStringLiteral("get_lncv_programmer"), QStringLiteral("nothing")).value_or(nullptr));
    const ObjectPtr programmer = call<ObjectPtr>(*client.world(), QStringLiteral("get_lncv_programmer"), interface).value_or(nullptr);
    QVERIFY(programmer);
    Event* event = programmer->getEvent(QStringLiteral("on_read_response"));
    QVERIFY(event);
    // Collects the arguments of each event. The results of reading and writing come back as events
    // rather than as replies, so the steps below wait for the list to grow by one and then look at
    // its last entry.
    QList<QList<QVariant>> answers;
    connect(event, &Event::fired, this, [&](const QList<QVariant>& arguments) { answers.append(arguments); });

    // the sample database's occupancy detector sits at address 3
    QCOMPARE(call<bool>(*programmer, QStringLiteral("start"), 5010, 4), std::optional<bool>(false));
    QCOMPARE(call<bool>(*programmer, QStringLiteral("start"), 5010, 3), std::optional<bool>(true));
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, timeout);
    // The event carries success, the LNCV number and its value. Starting reports LNCV 0 with value
    // 3, the module's address. One event after two starts also shows that the failed start at
    // address 4 sent none.
    QCOMPARE(answers.last(), (QList<QVariant>{true, 0, 3}));

    callMethod(*programmer->getMethod(QStringLiteral("read")), nullptr, 2);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, timeout);
    QCOMPARE(answers.last(), (QList<QVariant>{true, 2, 15}));
    callMethod(*programmer->getMethod(QStringLiteral("write")), nullptr, 2, 30);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, timeout);
    // LNCV 2 held 15 in the read before; the write is answered with the new value 30.
    QCOMPARE(answers.last(), (QList<QVariant>{true, 2, 30}));
    // read-only and unknown LNCVs fail
    callMethod(*programmer->getMethod(QStringLiteral("write")), nullptr, 7, 1);
    // A refused write still fires an event, with false as its first argument, so a client is not
    // left waiting. The read of the unknown LNCV 99 below is answered in the same way.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 4, timeout);
    QCOMPARE(answers.last().value(0).toBool(), false);
    callMethod(*programmer->getMethod(QStringLiteral("read")), nullptr, 99);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 5, timeout);
    QCOMPARE(answers.last().value(0).toBool(), false);
    callMethod(*programmer->getMethod(QStringLiteral("stop")), nullptr);
  }

  void throttleDrivesATrain()
  {
    TwoClients s;
    s.demo.demoWorld().setMotionInterval(0);
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    // Returns null if no throttle came in time. The caller checks both throttles together
    // afterwards.
    const auto createThrottle = [](Client& client)
    {
      ObjectPtr throttle;
      client.connection->createObject(QStringLiteral("throttle.client"),
        [&](const ObjectPtr& object, std::optional<const Error>) { throttle = object; });
      (void)QTest::qWaitFor([&]() { return throttle != nullptr; }, timeout);
      return throttle;
    };
    // Not const, because the test later drops this reference to see what happens to the train.
    ObjectPtr throttleA = createThrottle(a);
    const ObjectPtr throttleB = createThrottle(b);
    QVERIFY(throttleA && throttleB);
    // Each client fetches its own object for the same train. An object passed as an argument goes
    // with the client whose throttle is called.
    const ObjectPtr trainA = a.getObject(QStringLiteral("train_1"));
    const ObjectPtr trainB = b.getObject(QStringLiteral("train_1"));

    QCOMPARE(call<bool>(*throttleA, QStringLiteral("acquire"), trainA, false), true);
    QTRY_VERIFY_WITH_TIMEOUT(trainB->getPropertyValueBool(QStringLiteral("has_throttle"), false), timeout);
    QCOMPARE(trainB->getPropertyValueString(QStringLiteral("throttle_name"), {}), throttleA->getPropertyValueString(QStringLiteral("name"), {}));
    QTRY_COMPARE_WITH_TIMEOUT(throttleA->getObjectProperty(QStringLiteral("train"))->objectId(), QStringLiteral("train_1"), timeout);
    // another throttle gets it only by stealing
    QCOMPARE(call<bool>(*throttleB, QStringLiteral("acquire"), trainB, false), false);

    QCOMPARE(call<bool>(*throttleA, QStringLiteral("set_speed"), 50.0, SpeedUnit::Kmph, false), true);
    QTRY_COMPARE_WITH_TIMEOUT(trainB->getProperty(QStringLiteral("speed"))->toDouble(), 50.0, timeout);
    // The fallback is true, so the check passes only if the property exists and says that the
    // train is moving.
    QVERIFY(!trainB->getPropertyValueBool(QStringLiteral("is_stopped"), true));
    // no turning while it runs
    QCOMPARE(call<bool>(*throttleA, QStringLiteral("set_direction"), Direction::Reverse), false);

    // an emergency stop from anyone's property write
    trainB->setPropertyValue(QStringLiteral("emergency_stop"), true);
    // The stop is written by b, which does not hold the train, and must still reach it although
    // a's throttle is in control.
    QTRY_COMPARE_WITH_TIMEOUT(trainA->getProperty(QStringLiteral("speed"))->toDouble(), 0.0, timeout);
    QVERIFY(trainA->getPropertyValueBool(QStringLiteral("is_stopped"), false));

    // Driving on after the emergency stop: the accepted speed must also clear the emergency_stop
    // property, which is checked before the new speed.
    QCOMPARE(call<bool>(*throttleA, QStringLiteral("set_speed"), 30.0, SpeedUnit::Kmph, true), true);
    QTRY_VERIFY_WITH_TIMEOUT(!trainB->getPropertyValueBool(QStringLiteral("emergency_stop"), true), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(trainB->getProperty(QStringLiteral("speed"))->toDouble(), 30.0, timeout);

    // a throttle its client lets go of releases and stops its train
    throttleA.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!trainB->getPropertyValueBool(QStringLiteral("has_throttle"), true), timeout);
    // Losing its throttle must not leave the train running at 30. The stop also makes the change
    // of direction below possible, since turning was refused while the train was moving.
    QTRY_COMPARE_WITH_TIMEOUT(trainB->getProperty(QStringLiteral("speed"))->toDouble(), 0.0, timeout);
    // The same call was refused while the other throttle held the train. That it now succeeds
    // shows that the release reached the server.
    QCOMPARE(call<bool>(*throttleB, QStringLiteral("acquire"), trainB, false), true);
    QCOMPARE(call<bool>(*throttleB, QStringLiteral("set_direction"), Direction::Reverse), true);
    // Reverse has the number 1, which is what the train's direction property reports to the other
    // client.
    QTRY_COMPARE_WITH_TIMEOUT(trainA->getPropertyValue(QStringLiteral("direction"), {}).toLongLong(), qint64(1), timeout);
  }

  void vehiclesCarryDecoderFunctions()
  {
    TwoClients s;
    QVERIFY(s.start());
    auto& [demo, a, b] = s;

    const ObjectPtr train = a.getObject(QStringLiteral("train_1"));
    ObjectPtr vehicles;
    train->getObjectProperty(QStringLiteral("vehicles"))->getObject([&](const ObjectPtr& object, std::optional<const Error>) { vehicles = object; });
    QTRY_VERIFY_WITH_TIMEOUT(vehicles, timeout);
    QCOMPARE(vehicles->getPropertyValueInt(QStringLiteral("length"), -1), 2);
    std::vector<ObjectPtr> elements;
    // First and last index, both included: 0 and 1 give the two vehicles of the train.
    a.connection->getObjects(*vehicles, 0, 1, [&](const std::vector<ObjectPtr>& objects, std::optional<const Error>) { elements = objects; });
    QTRY_COMPARE_WITH_TIMEOUT(elements.size(), size_t(2), timeout);
    QCOMPARE(elements[0]->classId(), QStringLiteral("vehicle.rail.locomotive"));

    // The property gives only the id; the decoder itself is then fetched by that id, and its
    // functions object in the same way.
    const QString decoderId = elements[0]->getObjectProperty(QStringLiteral("decoder"))->objectId();
    const ObjectPtr decoder = a.getObject(decoderId);
    QVERIFY(decoder);
    const ObjectPtr functions = a.getObject(decoder->getObjectProperty(QStringLiteral("functions"))->objectId());
    QVERIFY(functions);
    auto* items = functions->getObjectVectorProperty(QStringLiteral("items"));
    // Checked before size() - 1 is used as the last index below; an empty vector would turn that
    // into -1.
    QVERIFY(items && items->size() >= 2);
    std::vector<ObjectPtr> list;
    items->getObjects(0, items->size() - 1, [&](const std::vector<ObjectPtr>& objects, std::optional<const Error>) { list = objects; });
    QTRY_COMPARE_WITH_TIMEOUT(int(list.size()), items->size(), timeout);
    QCOMPARE(list[0]->getPropertyValueInt(QStringLiteral("number"), -1), 0);

    // switching a function shows on the other client
    const ObjectPtr f0 = b.getObject(list[0]->getPropertyValueString(QStringLiteral("id"), {}));
    // Client a switches the function, while f0 is b's own object for it, found by the id that a
    // read. The value can reach f0 only through the server.
    list[0]->setPropertyValue(QStringLiteral("value"), true);
    QTRY_VERIFY_WITH_TIMEOUT(f0->getPropertyValueBool(QStringLiteral("value"), false), timeout);
  }

  void inputMonitorAndOutputKeyboard()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());

    const ObjectPtr inputs = client.getObject(QStringLiteral("world.inputs"));
    const auto monitorObject = call<ObjectPtr>(*inputs, QStringLiteral("input_monitor"), Channel::Loconet);
    // Two checks in one: the optional tells whether the call succeeded, and the pointer inside
    // tells whether an object came with the reply.
    QVERIFY(monitorObject && *monitorObject);
    const auto monitor = std::dynamic_pointer_cast<InputMonitor>(*monitorObject);
    QVERIFY(monitor);
    // The input states are not there as soon as the object is, so the test waits for an address to
    // be marked as used before reading its value.
    QTRY_VERIFY_WITH_TIMEOUT(monitor->getInputState(1).used, timeout);
    QCOMPARE(monitor->getInputState(1).value, uint8_t(1));

    // a lamp click simulates the input only while the world simulates
    QSignalSpy changed(monitor.get(), &InputMonitor::inputStateChanged);
    monitor->simulateInputChange(1);
    QVERIFY(client.getObject(QStringLiteral("world")));
    // The fetch before this line is the fence: had the server acted on the click, the change would
    // have arrived ahead of that reply.
    QCOMPARE(changed.count(), 0);
    client.world()->setPropertyValue(QStringLiteral("simulation"), true);
    // The click is repeated only once the simulation bit is visible, so the same call now meets a
    // simulating world and must switch the input from 1 to 2.
    QTRY_VERIFY_WITH_TIMEOUT(client.state() & DemoWorld::Simulation, timeout);
    monitor->simulateInputChange(1);
    QTRY_COMPARE_WITH_TIMEOUT(monitor->getInputState(1).value, uint8_t(2), timeout);
    // the input is the sensor at the platform's west end
    const ObjectPtr sensor = client.getObject(QStringLiteral("sensor_1"));
    QCOMPARE(sensor->getPropertyValue(QStringLiteral("state"), {}).toLongLong(), qint64(1));
    // and the simulation shows among the statuses
    QTRY_COMPARE_WITH_TIMEOUT(client.world()->getObjectVectorProperty(QStringLiteral("statuses"))->size(), 3, timeout);

    const ObjectPtr outputs = client.getObject(QStringLiteral("world.outputs"));
    const auto keyboardObject = call<ObjectPtr>(*outputs, QStringLiteral("output_keyboard"), Channel::Accessory);
    QVERIFY(keyboardObject && *keyboardObject);
    const auto keyboard = std::dynamic_pointer_cast<OutputKeyboard>(*keyboardObject);
    QVERIFY(keyboard);
    QCOMPARE(keyboard->outputType(), uint8_t(2));
    QTRY_VERIFY_WITH_TIMEOUT(keyboard->getOutputState(1).used, timeout);
    const ObjectPtr turnout = client.getObject(QStringLiteral("turnout_1"));
    // The enumerator is used here for its number 2, as the value to set on output 1. The keyboard
    // must then show 2 for that output, and the turnout connected to it must go to position 2.
    callMethod(*keyboard->getMethod(QStringLiteral("set_output_value")), nullptr, 1, Channel::Accessory);
    QTRY_COMPARE_WITH_TIMEOUT(keyboard->getOutputState(1).value, uint8_t(2), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(turnout->getPropertyValue(QStringLiteral("position"), {}).toLongLong(), qint64(2), timeout);
  }

  void methodsRefuseBadArguments()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    // A bare socket without a login, because the client classes would not build such calls. Frames
    // are put together byte by byte instead.
    QWebSocket raw;
    QSignalSpy replies(&raw, &QWebSocket::binaryMessageReceived);
    raw.open(demo.url());
    QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QAbstractSocket::ConnectedState, timeout);

    // calls with arguments of the wrong kind, out of range or missing, to
    // every object of the demo
    const QByteArray block = QByteArray(1, 5) + string("board_tile.rail.block");
    // The first byte of each argument string is the argument count, followed by the typed
    // arguments. Some values are just out of reach, like 40000 for a 16-bit cell position; others
    // have a kind that does not fit or name an object of the wrong class.
    const QList<QPair<QByteArray, QByteArray>> calls = {
      {"add_tile", QByteArray(1, 5) + integerArgument(40000) + integerArgument(-40000) + QByteArray(1, 2) + i64(9) + block + QByteArray(1, 1) + QByteArray(1, 1)},
      {"add_tile", QByteArray(1, 5) + integerArgument(32767) + integerArgument(32767) + QByteArray(1, 2) + i64(2) + block + QByteArray(1, 1) + QByteArray(1, 1)},
      {"move_tile", QByteArray(1, 6) + integerArgument(5) + integerArgument(4) + integerArgument(32767) + integerArgument(32767) + QByteArray(1, 2) + i64(2) + QByteArray(1, 1) + QByteArray(1, 0)},
      {"move_tile", QByteArray(1, 6) + integerArgument(5) + integerArgument(4) + integerArgument(-32768) + integerArgument(0) + QByteArray(1, 2) + i64(-1) + QByteArray(1, 1) + QByteArray(1, 0)},
      {"resize_tile", QByteArray(1, 4) + integerArgument(5) + integerArgument(4) + integerArgument(0) + integerArgument(17)},
      {"resize_tile", QByteArray(1, 4) + integerArgument(5) + integerArgument(4) + integerArgument(16) + integerArgument(16)},
      {"delete_tile", QByteArray(1, 1) + QByteArray(1, 5) + u32(0)},
      {"set_position", QByteArray(1, 1) + integerArgument(99)},
      {"set_aspect", QByteArray(1, 1) + QByteArray(1, 5) + u32(3) + "abc"},
      {"assign_train", QByteArray(1, 1) + QByteArray(1, 5) + string("world")},
      {"remove_train", QByteArray(1, 1) + QByteArray(1, 6) + u32(0xFFFFFFFF)},
      {"acquire", QByteArray(1, 2) + QByteArray(1, 6) + u32(DemoWorld::worldHandle) + QByteArray(1, 1) + QByteArray(1, 1)},
      {"set_speed", QByteArray(1, 3) + QByteArray(1, 4) + f64(std::nan("")) + QByteArray(1, 2) + i64(1) + QByteArray(1, 1) + QByteArray(1, 0)},
      {"set_speed", QByteArray(1, 3) + QByteArray(1, 4) + f64(1e300) + QByteArray(1, 2) + i64(7) + QByteArray(1, 1) + QByteArray(1, 0)},
      {"set_direction", QByteArray(1, 1) + QByteArray(1, 2) + i64(255)},
      {"simulate_input_change", QByteArray(1, 1) + integerArgument(-1)},
      {"set_output_value", QByteArray(1, 2) + integerArgument(1) + integerArgument(3)},
      {"input_monitor", QByteArray(1, 1) + QByteArray(1, 2) + i64(9)},
      {"create", QByteArray(1, 1) + QByteArray(1, 5) + string("../../etc")},
      {"delete", QByteArray(1, 1) + QByteArray(1, 5) + string("world")},
      {"add", QByteArray(1, 1) + QByteArray(1, 6) + u32(DemoWorld::rootHandle)},
      {"load_world", QByteArray(1, 1) + QByteArray(1, 5) + string("")},
    };
    QList<uint32_t> handles = {DemoWorld::rootHandle, DemoWorld::worldHandle, DemoWorld::clockHandle};
    // Object handles are covered by range instead of by name. The 250 handles here and the 3 fixed
    // ones, times 22 calls, make 5566 frames, many of which ask an object for a method it does not
    // have or use a handle that may belong to no object.
    for(uint32_t handle = 1000; handle < 1250; ++handle)
      handles.append(handle);
    for(auto handle : handles)
      for(const auto& [name, arguments] : calls)
      {
        QByteArray payload = methodCall(handle, name, 1, 0, {});
        // methodCall ends with a count byte, here 0. It is cut off because the argument strings
        // above bring their own count.
        payload.chop(1);
        raw.sendBinaryMessage(frame(25, 0x40, payload + arguments));
      }

    // a request with an argument the method does not take is refused
    raw.sendBinaryMessage(frame(25, 0x40, methodCall(DemoWorld::worldHandle, "run", 0, 1, integerArgument(1)), {}, probeRequestId));
    // The calls above use request id 7, so their replies cannot be taken for this one. Messages on
    // one socket arrive in order, so an answer to the probe means that the frames before it have
    // been dealt with.
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && uint8_t(replies.last().first().toByteArray()[2]) == probeRequestId, timeout);
    // 0xA0 is the response type 0x80 together with the error flag 0x20, the same flag that turns
    // the event type 0xC0 into 0xE0 in the malformed frames below.
    QCOMPARE(uint8_t(replies.last().first().toByteArray()[1]), uint8_t(0xA0));

    // nothing changed that a well-formed call would have changed
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    QCOMPARE(client.state(), 0);
    QCOMPARE(demo.demoWorld().listEntries(QStringLiteral("world.trains")).size(), 2);
    const auto board = std::dynamic_pointer_cast<Board>(client.getObject(QStringLiteral("board_1")));
    QVERIFY(board);
    QSignalSpy loaded(board.get(), &Board::tileDataChanged);
    board->getTileData();
    QVERIFY(loaded.wait(timeout));
    // The block at {5, 4} is the very tile that the move and resize calls above aimed at, so it
    // must still be there with its width of 3.
    QCOMPARE(board->getTileId({5, 4}), TileId::RailBlock);
    QCOMPARE(board->tileData().at({5, 4}).width(), uint8_t(3));
    QVERIFY(!client.getObject(QStringLiteral("train_1"))->getPropertyValueBool(QStringLiteral("has_throttle"), true));
  }

  void malformedFramesAreSurvived_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    const auto request = uint8_t(0x40);
    const auto event = uint8_t(0xC0);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short header") << QByteArray("\x0e\x40\x01", 3);
    // The payload is intact with 9 bytes, but the header promises 100, so here only the frame's
    // own size check can notice.
    QTest::newRow("GetObject longer than the frame") << frame(14, request, string("world"), 100);
    // Here the header is right and the length inside the payload is wrong: 1000 bytes are
    // announced for an id and two follow.
    QTest::newRow("GetObject id longer than the payload") << frame(14, request, u32(1000) + "wo");
    // A length at the top of the 32-bit range. Adding the 4 bytes of the length field to it in 32
    // bits would wrap round to 3 and seem to fit, so the bound has to be checked in a way that
    // does not overflow.
    QTest::newRow("GetObject id length 4 GiB") << frame(14, request, u32(0xFFFFFFFF));
    QTest::newRow("Login truncated") << frame(2, request, u32(50));
    QTest::newRow("SetProperty truncated name") << frame(16, event, u32(2) + u32(10) + "na");
    QTest::newRow("SetProperty without value") << frame(16, request, u32(2) + string("name") + QByteArray(1, 5));
    QTest::newRow("SetProperty string beyond the payload") << frame(16, event, u32(2) + string("name") + QByteArray(1, 5) + u32(1 << 30));
    QTest::newRow("SetProperty unknown type") << frame(16, request, u32(2) + string("name") + QByteArray(1, 99) + "xxxxxxxx");
    QTest::newRow("SetProperty unknown handle") << frame(16, request, u32(77777) + string("name") + QByteArray(1, 1) + QByteArray(1, 1));
    QTest::newRow("SetVectorProperty index beyond") << frame(46, event, u32(2) + string("name") + u32(0xFFFFFFFF) + QByteArray(1, 3) + QByteArray(8, 0));
    QTest::newRow("SetUnitPropertyUnit truncated") << frame(26, event, u32(2) + string("name") + "\x01");
    QTest::newRow("SetObjectPropertyById truncated") << frame(27, event, u32(2) + string("clock") + u32(9));
    // The count byte says 255 while the payload ends right behind it; the count alone must not be
    // trusted as the number of arguments to read.
    QTest::newRow("CallMethod 255 arguments missing") << frame(25, request, u32(2) + string("run") + QByteArray(1, 0) + QByteArray(1, char(255)));
    QTest::newRow("CallMethod unknown argument type") << frame(25, request, u32(2) + string("run") + QByteArray(1, 0) + QByteArray(1, 1) + QByteArray(1, 42));
    QTest::newRow("CallMethod string argument beyond") << frame(25, request, u32(DemoWorld::rootHandle) + string("load_world") + QByteArray(1, 0) + QByteArray(1, 1) + QByteArray(1, 5) + u32(1000));
    QTest::newRow("CallMethod object result of a method returning none") << frame(25, request, u32(2) + string("run") + QByteArray(1, 6) + QByteArray(1, 0));
    QTest::newRow("CallMethod unknown method") << frame(25, request, u32(2) + string("explode") + QByteArray(2, 0));
    // Calls by path carry one string in place of a handle and a method name. A zero length makes
    // it empty, and the two zero bytes are the result type and the argument count. The row below
    // has a path that ends in its dot, with no method behind it.
    QTest::newRow("CallMethodByPath empty path") << frame(48, request, u32(0) + QByteArray(2, 0));
    QTest::newRow("CallMethodByPath no method") << frame(48, request, string("world.") + QByteArray(2, 0));
    QTest::newRow("GetObjectPropertyObject truncated") << frame(44, request, u32(2) + u32(40) + "clo");
    // Both ends are included, so this asks for 2^32 elements, a count that wraps to 0 in 32 bits.
    // The range has to be checked against the vector's size, not merely counted.
    QTest::newRow("GetVectorPropertyObjects whole u32 range") << frame(45, request, u32(2) + string("clock") + u32(0) + u32(0xFFFFFFFF));
    QTest::newRow("GetObjects whole u32 range") << frame(47, request, u32(1000) + u32(0) + u32(0xFFFFFFFF));
    QTest::newRow("GetObjects truncated") << frame(47, request, u32(1000) + "\x01");
    QTest::newRow("ReleaseObject truncated") << frame(15, event, "\x02\x00");
    QTest::newRow("ReleaseObject of a handle never sent") << frame(15, event, u32(3) + u32(1));
    QTest::newRow("CreateObject truncated") << frame(11, request, u32(20) + "tr");
    QTest::newRow("response from the client") << frame(14, 0x80, string("world"));
    QTest::newRow("error flag from the client") << frame(16, 0xE0, u32(2));
    QTest::newRow("unknown command") << frame(200, request, QByteArray(16, '\xff'));
    QTest::newRow("Discover over the socket") << frame(255, request, {});
    QTest::newRow("GetTileData truncated") << frame(37, request, "\x01");
    QTest::newRow("GetTileData of no board") << frame(37, request, u32(77777));
    QTest::newRow("input snapshot truncated") << frame(30, request, "\x01\x02");
    QTest::newRow("output snapshot of no keyboard") << frame(33, request, u32(2));
    QTest::newRow("GetTableModel truncated") << frame(19, request, "\x03");
    QTest::newRow("GetTableModel of no list") << frame(19, request, u32(DemoWorld::clockHandle));
    QTest::newRow("region of the whole u32 range") << frame(23, event, u32(1003) + u32(0) + u32(0xFFFFFFFF) + u32(0) + u32(0xFFFFFFFF));
    QTest::newRow("region truncated") << frame(23, event, u32(1003) + u32(0));
    QTest::newRow("ReleaseTableModel of no table") << frame(20, event, u32(99999));
    QTest::newRow("ServerLog truncated") << frame(5, event, {});
    QTest::newRow("CreateObject of another class") << frame(11, request, string("world"));
    QTest::newRow("goto without arguments") << frame(48, request, string("train_1.goto") + QByteArray(1, 1) + QByteArray(1, 0));
    // Well formed, with two arguments as announced, but the named object is a turnout. This row
    // tests the check of the meaning, whereas the row above lacks the arguments altogether.
    QTest::newRow("goto to a turnout") << frame(48, request, string("train_1.goto") + QByteArray(1, 1) + QByteArray(1, 2) + QByteArray(1, 5) + string("turnout_1") + QByteArray(1, 2) + i64(1));
  }

  void malformedFramesAreSurvived()
  {
    QFETCH(QByteArray, bytes);
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));

    QWebSocket raw;
    QSignalSpy replies(&raw, &QWebSocket::binaryMessageReceived);
    raw.open(demo.url());
    QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QAbstractSocket::ConnectedState, timeout);
    // The socket has not logged in, so these bytes are the first thing the server gets from it. A
    // text message follows, which is the wrong kind for a protocol of binary messages.
    raw.sendBinaryMessage(bytes);
    raw.sendTextMessage(QStringLiteral("not a message"));
    // a well-formed request after it is still answered
    raw.sendBinaryMessage(frame(14, 0x40, string("world.clock"), {}, probeRequestId));
    // The malformed frame may or may not be answered. Waiting for the probe's request id skips
    // such a reply, and the connection has to be still open for the probe's own answer to come.
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && uint8_t(replies.last().first().toByteArray()[2]) == probeRequestId, timeout);
    const QByteArray last = replies.last().first().toByteArray();
    QCOMPARE(uint8_t(last[0]), uint8_t(14));
    // The response type without the error flag: the clock was really found, so the server did more
    // than refuse the request.
    QCOMPARE(uint8_t(last[1]), uint8_t(0x80));

    // and the world is unharmed for a real client
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    QCOMPARE(client.world()->getPropertyValueString(QStringLiteral("name"), {}), QString::fromLatin1(DemoWorld::worldName));
    // The raw socket still counts as a client next to the real one, so the server has not dropped
    // the connection over the bad frame.
    QCOMPARE(demo.server().clientCount(), 2);
  }

  void discoveryIsAnsweredToTheSender()
  {
    DemoServerOptions options = demoTestOptions();
    // The last three letters lie outside ASCII and take two bytes each in UTF-8, so the name is 11
    // bytes for 8 characters. A length counted in characters would cut it short.
    options.name = QStringLiteral("Demo ÆØÅ");
    DemoServer demo(options);
    QVERIFY(demo.start(nullptr));

    QUdpSocket socket;
    // Port 0 lets the system pick a free port. The reply has to come back to exactly that port.
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    // not a Discover request: no answer
    socket.writeDatagram(frame(14, 0x40, {}), QHostAddress::LocalHost, demo.port());
    // the Discover header: command 255, type Request, data size 0
    socket.writeDatagram(frame(255, 0x40, {}), QHostAddress::LocalHost, demo.port());
    // The first datagram was sent before the valid one, so a wrong answer to it would be expected
    // first and would fail the check for command 255 below.
    QTRY_VERIFY_WITH_TIMEOUT(socket.hasPendingDatagrams(), timeout);
    const QNetworkDatagram reply = socket.receiveDatagram();
    QCOMPARE(reply.senderPort(), int(demo.port()));
    const QByteArray bytes = reply.data();
    QCOMPARE(uint8_t(bytes[0]), uint8_t(255));
    QCOMPARE(uint8_t(bytes[1]), uint8_t(0x80));
    // The name starts after 12 bytes, which matches the 8-byte header and the 4-byte string length
    // as the helpers above lay them out.
    QCOMPARE(bytes.mid(12), options.name.toUtf8());
  }

  void listenAddress_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowRemote");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // The columns are the text, whether remote addresses are allowed, whether the text is
    // accepted, and the parsed address and port. For refused texts the last two are fillers that
    // the test does not read.
    QTest::newRow("loopback") << "127.0.0.1:5740" << false << true << "127.0.0.1" << 5740;
    QTest::newRow("other loopback") << "127.0.0.2:6000" << false << true << "127.0.0.2" << 6000;
    QTest::newRow("localhost") << "localhost:1" << false << true << "127.0.0.1" << 1;
    QTest::newRow("IPv6 loopback") << "[::1]:5740" << false << true << "::1" << 5740;
    // Port 0 is a valid choice and must be kept as 0, in contrast to the missing port further
    // down, which is refused.
    QTest::newRow("any port") << "127.0.0.1:0" << false << true << "127.0.0.1" << 0;
    QTest::newRow("any address refused") << "0.0.0.0:5740" << false << false << "" << 0;
    QTest::newRow("LAN address refused") << "192.168.1.20:5740" << false << false << "" << 0;
    QTest::newRow("IPv6 any refused") << "[::]:5740" << false << false << "" << 0;
    QTest::newRow("any address allowed") << "0.0.0.0:5740" << true << true << "0.0.0.0" << 5740;
    QTest::newRow("no port") << "127.0.0.1" << false << false << "" << 0;
    QTest::newRow("empty port") << "127.0.0.1:" << false << false << "" << 0;
    // One more than the largest 16-bit port. Stored without a check it would wrap to 0, which
    // would pass as a valid port.
    QTest::newRow("port too large") << "127.0.0.1:65536" << false << false << "" << 0;
    QTest::newRow("negative port") << "127.0.0.1:-1" << false << false << "" << 0;
    QTest::newRow("signed port") << "127.0.0.1:+80" << false << false << "" << 0;
    // Remote addresses are allowed in this row, so the refusal is due to the host name itself and
    // not to the rule about remote access.
    QTest::newRow("host name") << "example.org:80" << true << false << "" << 0;
    // Without brackets the last colon could belong to the address or separate the port, so the
    // text is refused instead of guessed at.
    QTest::newRow("IPv6 without brackets") << "::1:5740" << false << false << "" << 0;
    QTest::newRow("empty") << "" << false << false << "" << 0;
  }

  void listenAddress()
  {
    QFETCH(QString, text);
    QFETCH(bool, allowRemote);
    QFETCH(bool, accepted);
    QString error;
    const auto options = DemoServerOptions::parseListen(text, allowRemote, &error);
    QCOMPARE(options.has_value(), accepted);
    if(!accepted)
    {
      // A refusal has to come with a text that says why. The return then skips the comparisons,
      // because options holds no value to look into.
      QVERIFY(!error.isEmpty());
      return;
    }
    QFETCH(QString, address);
    QFETCH(int, port);
    QCOMPARE(options->address, QHostAddress(address));
    QCOMPARE(int(options->port), port);
  }

  void commandLine_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // With no arguments, the result must be a loopback address and port 5740, so a plain start is
    // not reachable from other machines.
    QTest::newRow("defaults") << QStringList{} << true << "127.0.0.1" << 5740;
    QTest::newRow("listen") << QStringList{"--listen", "127.0.0.1:6001"} << true << "127.0.0.1" << 6001;
    QTest::newRow("remote refused") << QStringList{"--listen", "0.0.0.0:5740"} << false << "" << 0;
    // The same address is refused in the row above. The permission comes first here, and only with
    // it does the address go through.
    QTest::newRow("remote allowed") << QStringList{"--allow-remote", "--listen", "0.0.0.0:5740"} << true << "0.0.0.0" << 5740;
    QTest::newRow("positional") << QStringList{"world"} << false << "" << 0;
    QTest::newRow("unknown option") << QStringList{"--connect"} << false << "" << 0;
    QTest::newRow("bad clock") << QStringList{"--clock-interval", "-5"} << false << "" << 0;
  }

  void commandLine()
  {
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QString error;
    // The program name is put in front because the parser takes a complete argument list, as a
    // program receives it. Without it, the first real argument would be taken for the name.
    const auto options = DemoServerOptions::parse(QStringList{QStringLiteral("morvikelund-demo-server")} + arguments, &error);
    QCOMPARE(options.has_value(), accepted);
    if(!accepted)
      return;
    QFETCH(QString, address);
    QFETCH(int, port);
    QCOMPARE(options->address, QHostAddress(address));
    QCOMPARE(int(options->port), port);
  }

  void startRefusesARemoteAddressWithoutPermission()
  {
    DemoServerOptions options = demoTestOptions();
    // Set directly on the options and so past the checks in parseListen. The start has to refuse
    // the address by itself and give a reason, which protects callers that fill in the options by
    // hand.
    options.address = QHostAddress(QHostAddress::AnyIPv4);
    DemoServer demo(options);
    QString error;
    QVERIFY(!demo.start(&error));
    QVERIFY(!error.isEmpty());
  }
};

// Runs without a GUI application object, since nothing here shows a window; sockets and timers
// need just the event loop. The include below brings in the generated meta-object code, which a
// Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
