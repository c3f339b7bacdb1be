#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QWebSocket>
#include <memory>

#include "demoserver.hpp"
#include "demoworld.hpp"
#include "itemevents.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

namespace
{
constexpr int timeout = 10000;

// A real client session with the demo server.
struct Client
{
  std::shared_ptr<Connection> connection = std::make_shared<Connection>();

  explicit Client(const QUrl& url) { connection->connectToHost(url, QStringLiteral("demo"), QString()); }

  ~Client()
  {
    // root object and world hold the connection until the session ends
    if(connection->state() != Connection::State::Disconnected)
    {
      connection->disconnectFromHost();
      QTest::qWaitFor([this]() { return connection->state() == Connection::State::Disconnected; }, timeout);
    }
  }

  bool waitConnected() const
  {
    return QTest::qWaitFor([this]() { return connection->state() == Connection::State::Connected; }, timeout) && connection->world();
  }

  const ObjectPtr& world() const { return connection->world(); }
  qint64 state() const { return world()->getProperty(QStringLiteral("state"))->toInt64(); }

  ObjectPtr getObject(const QString& id) const
  {
    ObjectPtr result;
    bool done = false;
    connection->getObject(id,
      [&](const ObjectPtr& object, std::optional<const Error>)
      {
        result = object;
        done = true;
      });
    QTest::qWaitFor([&]() { return done; }, timeout);
    return result;
  }
};

DemoServerOptions testOptions()
{
  DemoServerOptions options;
  options.port = 0;
  options.clockInterval = 0;
  return options;
}

constexpr uint8_t probeRequestId = 0x99;

QByteArray frame(uint8_t command, uint8_t typeByte, const QByteArray& payload, std::optional<uint32_t> dataSize = {}, uint8_t requestId = 7)
{
  QByteArray bytes;
  bytes.append(static_cast<char>(command));
  bytes.append(static_cast<char>(typeByte));
  bytes.append(static_cast<char>(requestId));
  bytes.append('\0');
  const uint32_t size = dataSize.value_or(static_cast<uint32_t>(payload.size()));
  bytes.append(reinterpret_cast<const char*>(&size), 4);
  return bytes + payload;
}

QByteArray u32(uint32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

QByteArray string(const QByteArray& text)
{
  return u32(static_cast<uint32_t>(text.size())) + text;
}
}

class TestDemoServer : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void handshakeServesTheDemoWorld()
  {
    DemoServer demo(testOptions());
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
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));
    Client a(demo.url());
    Client b(demo.url());
    QVERIFY(a.waitConnected());
    QVERIFY(b.waitConnected());
    QCOMPARE(demo.server().clientCount(), 2);

    auto* nameA = a.world()->getProperty(QStringLiteral("name"));
    auto* nameB = b.world()->getProperty(QStringLiteral("name"));
    QSignalSpy echoA(nameA, &AbstractProperty::valueChanged);
    QSignalSpy echoB(nameB, &AbstractProperty::valueChanged);
    a.world()->setPropertyValue(QStringLiteral("name"), QVariant(QStringLiteral("Harbour line")));
    QTRY_COMPARE_WITH_TIMEOUT(echoA.count(), 1, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(echoB.count(), 1, timeout);
    QCOMPARE(nameA->toString(), QStringLiteral("Harbour line"));
    QCOMPARE(nameB->toString(), QStringLiteral("Harbour line"));

    // a client that comes later reads the stored value
    Client c(demo.url());
    QVERIFY(c.waitConnected());
    QCOMPARE(c.world()->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("Harbour line"));
  }

  void modePropertiesSetTheirStateBit_data()
  {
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
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));
    Client a(demo.url());
    Client b(demo.url());
    QVERIFY(a.waitConnected());
    QVERIFY(b.waitConnected());

    a.world()->setPropertyValue(property, true);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), bit, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), bit, timeout);
    QVERIFY(b.world()->getPropertyValueBool(property, false));
    a.world()->setPropertyValue(property, false);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), 0, timeout);
    QVERIFY(!b.world()->getPropertyValueBool(property, true));
  }

  void stateMethodsChangeTheStateBits_data()
  {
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
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));
    Client a(demo.url());
    Client b(demo.url());
    QVERIFY(a.waitConnected());
    QVERIFY(b.waitConnected());

    a.world()->setPropertyValue(QStringLiteral("mute"), true);
    QTRY_COMPARE_WITH_TIMEOUT(b.state(), qint64(DemoWorld::Mute), timeout);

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
    QCOMPARE(stateB.count(), 2);
  }

  void rootClosesAndOpensTheWorld()
  {
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));
    Client client(demo.url());
    QVERIFY(client.waitConnected());

    QSignalSpy worldChanged(client.connection.get(), &Connection::worldChanged);
    client.connection->rootObject()->callMethod(QStringLiteral("close_world"));
    QTRY_VERIFY_WITH_TIMEOUT(!client.world(), timeout);

    bool done = false;
    std::optional<Error> error;
    Method* newWorld = client.connection->rootObject()->getMethod(QStringLiteral("new_world"));
    QVERIFY(newWorld);
    // the status form, as the main window's new-world action calls it
    auto request = Message::newRequest(Message::Command::CallMethod);
    request->write<uint32_t>(DemoWorld::rootHandle);
    request->write(QByteArrayLiteral("new_world"));
    request->write(ValueType::Invalid);
    request->write<uint8_t>(0);
    client.connection->send(request,
      [&](const std::shared_ptr<Message>& reply)
      {
        if(reply->isError())
          error.emplace(*reply);
        done = true;
      });
    QTRY_VERIFY_WITH_TIMEOUT(done, timeout);
    QVERIFY(!error);
    QTRY_VERIFY_WITH_TIMEOUT(client.world(), timeout);
    QCOMPARE(client.world()->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("world"));
    QCOMPARE(worldChanged.count(), 2);

    // restart and shutdown are offered but not enabled
    for(const char* name : {"restart", "shutdown"})
    {
      const Method* method = client.connection->rootObject()->getMethod(QString::fromLatin1(name));
      QVERIFY(method);
      QVERIFY(!method->getAttributeBool(AttributeName::Enabled, true));
    }
  }

  void listsCreateAndDeleteEntries()
  {
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));
    Client a(demo.url());
    Client b(demo.url());
    QVERIFY(a.waitConnected());
    QVERIFY(b.waitConnected());

    const ObjectPtr trains = a.getObject(QStringLiteral("world.trains"));
    QVERIFY(trains);
    QCOMPARE(trains->classId(), QStringLiteral("list.train"));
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
        QVERIFY(!object);
        if(e)
          refused.emplace(*e);
        done = true;
      });
    QTRY_VERIFY_WITH_TIMEOUT(done, timeout);
    QVERIFY(refused);
  }

  void eachClientKnowsItsOwnHandles()
  {
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));
    Client a(demo.url());
    Client b(demo.url());
    QVERIFY(a.waitConnected());
    QVERIFY(b.waitConnected());

    ObjectPtr clockA = a.getObject(QStringLiteral("world.clock"));
    const ObjectPtr clockB = b.getObject(QStringLiteral("world.clock"));
    QVERIFY(clockA && clockB);
    const uint32_t handle = clockA->handle();
    clockA.reset(); // released by a, confirmed, forgotten for a only
    QTRY_VERIFY_WITH_TIMEOUT(!a.connection->isParked(handle) && a.connection->receiveCount(handle) == 0, timeout);

    QSignalSpy minuteB(clockB->getProperty(QStringLiteral("minute")), &AbstractProperty::valueChanged);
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
    QVERIFY(b.getObject(QStringLiteral("world")));
    QCOMPARE(clockB->getPropertyValueInt(QStringLiteral("minute"), -1), 1);
  }

  void malformedFramesAreSurvived_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    const auto request = uint8_t(0x40);
    const auto event = uint8_t(0xC0);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short header") << QByteArray("\x0e\x40\x01", 3);
    QTest::newRow("GetObject longer than the frame") << frame(14, request, string("world"), 100);
    QTest::newRow("GetObject id longer than the payload") << frame(14, request, u32(1000) + "wo");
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
    QTest::newRow("CallMethod 255 arguments missing") << frame(25, request, u32(2) + string("run") + QByteArray(1, 0) + QByteArray(1, char(255)));
    QTest::newRow("CallMethod unknown argument type") << frame(25, request, u32(2) + string("run") + QByteArray(1, 0) + QByteArray(1, 1) + QByteArray(1, 42));
    QTest::newRow("CallMethod string argument beyond") << frame(25, request, u32(DemoWorld::rootHandle) + string("load_world") + QByteArray(1, 0) + QByteArray(1, 1) + QByteArray(1, 5) + u32(1000));
    QTest::newRow("CallMethod object result of a method returning none") << frame(25, request, u32(2) + string("run") + QByteArray(1, 6) + QByteArray(1, 0));
    QTest::newRow("CallMethod unknown method") << frame(25, request, u32(2) + string("explode") + QByteArray(2, 0));
    QTest::newRow("CallMethodByPath empty path") << frame(48, request, u32(0) + QByteArray(2, 0));
    QTest::newRow("CallMethodByPath no method") << frame(48, request, string("world.") + QByteArray(2, 0));
    QTest::newRow("GetObjectPropertyObject truncated") << frame(44, request, u32(2) + u32(40) + "clo");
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
  }

  void malformedFramesAreSurvived()
  {
    QFETCH(QByteArray, bytes);
    DemoServer demo(testOptions());
    QVERIFY(demo.start(nullptr));

    QWebSocket raw;
    QSignalSpy replies(&raw, &QWebSocket::binaryMessageReceived);
    raw.open(demo.url());
    QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QAbstractSocket::ConnectedState, timeout);
    raw.sendBinaryMessage(bytes);
    raw.sendTextMessage(QStringLiteral("not a message"));
    // a well-formed request after it is still answered
    raw.sendBinaryMessage(frame(14, 0x40, string("world.clock"), {}, probeRequestId));
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && uint8_t(replies.last().first().toByteArray()[2]) == probeRequestId, timeout);
    const QByteArray last = replies.last().first().toByteArray();
    QCOMPARE(uint8_t(last[0]), uint8_t(14));
    QCOMPARE(uint8_t(last[1]), uint8_t(0x80));

    // and the world is unharmed for a real client
    Client client(demo.url());
    QVERIFY(client.waitConnected());
    QCOMPARE(client.world()->getPropertyValueString(QStringLiteral("name"), {}), QString::fromLatin1(DemoWorld::worldName));
    QCOMPARE(demo.server().clientCount(), 2);
  }

  void discoveryIsAnsweredToTheSender()
  {
    DemoServerOptions options = testOptions();
    options.name = QStringLiteral("Demo ÆØÅ");
    DemoServer demo(options);
    QVERIFY(demo.start(nullptr));

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    // not a Discover request: no answer
    socket.writeDatagram(frame(14, 0x40, {}), QHostAddress::LocalHost, demo.port());
    // the Discover header: command 255, type Request, data size 0
    socket.writeDatagram(frame(255, 0x40, {}), QHostAddress::LocalHost, demo.port());
    QTRY_VERIFY_WITH_TIMEOUT(socket.hasPendingDatagrams(), timeout);
    const QNetworkDatagram reply = socket.receiveDatagram();
    QCOMPARE(reply.senderPort(), int(demo.port()));
    const QByteArray bytes = reply.data();
    QCOMPARE(uint8_t(bytes[0]), uint8_t(255));
    QCOMPARE(uint8_t(bytes[1]), uint8_t(0x80));
    QCOMPARE(bytes.mid(12), options.name.toUtf8());
  }

  void listenAddress_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowRemote");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("loopback") << "127.0.0.1:5740" << false << true << "127.0.0.1" << 5740;
    QTest::newRow("other loopback") << "127.0.0.2:6000" << false << true << "127.0.0.2" << 6000;
    QTest::newRow("localhost") << "localhost:1" << false << true << "127.0.0.1" << 1;
    QTest::newRow("IPv6 loopback") << "[::1]:5740" << false << true << "::1" << 5740;
    QTest::newRow("any port") << "127.0.0.1:0" << false << true << "127.0.0.1" << 0;
    QTest::newRow("any address refused") << "0.0.0.0:5740" << false << false << "" << 0;
    QTest::newRow("LAN address refused") << "192.168.1.20:5740" << false << false << "" << 0;
    QTest::newRow("IPv6 any refused") << "[::]:5740" << false << false << "" << 0;
    QTest::newRow("any address allowed") << "0.0.0.0:5740" << true << true << "0.0.0.0" << 5740;
    QTest::newRow("no port") << "127.0.0.1" << false << false << "" << 0;
    QTest::newRow("empty port") << "127.0.0.1:" << false << false << "" << 0;
    QTest::newRow("port too large") << "127.0.0.1:65536" << false << false << "" << 0;
    QTest::newRow("negative port") << "127.0.0.1:-1" << false << false << "" << 0;
    QTest::newRow("signed port") << "127.0.0.1:+80" << false << false << "" << 0;
    QTest::newRow("host name") << "example.org:80" << true << false << "" << 0;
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
    QTest::newRow("defaults") << QStringList{} << true << "127.0.0.1" << 5740;
    QTest::newRow("listen") << QStringList{"--listen", "127.0.0.1:6001"} << true << "127.0.0.1" << 6001;
    QTest::newRow("remote refused") << QStringList{"--listen", "0.0.0.0:5740"} << false << "" << 0;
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
    DemoServerOptions options = testOptions();
    options.address = QHostAddress(QHostAddress::AnyIPv4);
    DemoServer demo(options);
    QString error;
    QVERIFY(!demo.start(&error));
    QVERIFY(!error.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
