/*
 * Pins down the bytes that the request methods of Connection put on the wire and how the replies
 * are read back. The payload rows compare whole frames with ones built by hand, so a change in
 * command number, flags or field order shows at once. The reply tests replace a server handler to
 * send chosen bytes, good or damaged, and expect one callback with either full results or none and
 * an error. Tests that count callbacks make a round trip first, so that a second call would have
 * been seen.
 */
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "requestserver.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"
#include "wirebytes.hpp"

using namespace WireBytes;

namespace
{
// The fixture files the list under this handle both in the world and in requests.lists, and the
// "list range" row expects it in the payload.
constexpr uint32_t listHandle = 40;

// A sample world with a fourth train in "trains" and a train list object
// ("train_list", handle 40) holding five trains.
struct Fixture
{
  TestSession session;
  // Needs the session's server and world, so it has to be declared after session.
  RequestServer requests{session.server, session.world};
  ObjectPtr world;
  ObjectPtr list;

  // Returns false where a test would use QVERIFY, as that macro cannot return a value. Tests must
  // check the result, since world and list are set only when it succeeds.
  bool start()
  {
    SampleWorld::fill(session.world);
    // i = 3 and 4 add train_4 and train_5 at handles 13 and 14, following the trains that fill()
    // brings.
    for(uint32_t i = 3; i < 5; ++i)
      session.world.add(SampleWorld::train(SampleWorld::firstTrainHandle + i, QStringLiteral("train_%1").arg(i + 1)));
    // Names four trains, while the list object below holds five, so the vector and the list have
    // different ends.
    session.world.object(SampleWorld::worldHandle)->item(QStringLiteral("trains"))->value = QVariantList{"train_1", "train_2", "train_3", "train_4"};
    session.world.add(ObjectDescription(listHandle, QStringLiteral("list.train"),
      {
        ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("train_list")),
        ItemDescription::property(QStringLiteral("length"), ValueType::Integer, 5),
      }));
    // The handles of train_1 to train_5 in order, so position 2 is handle 12, train_3. They have
    // to match the handles the trains were added with.
    requests.lists[listHandle] = {10, 11, 12, 13, 14};
    if(!session.start())
      return false;
    world = session.connection->world();
    list = session.getObject(QStringLiteral("train_list"));
    return world && list;
  }

  Connection& connection() { return *session.connection; }

  //! A request to the server and back.
  void roundTrip()
  {
    bool done = false;
    connection().getObject(QStringLiteral("world"), [&](const ObjectPtr&, std::optional<const Error>) { done = true; });
    QVERIFY(waitUntil([&] { return done; }));
  }
};

using Op = std::function<int(Fixture&)>;

// The start of each payload that addresses an item of the world object: the object's handle, then
// the item's name.
QByteArray worldItem(const char* name)
{
  return u32(SampleWorld::worldHandle) + byteString(name);
}

// Writes the block through a message and cuts the header off, which leaves the bare bytes that
// rangeReplies can join, shorten or damage. The id follows the handle: 500 gives "t500".
QByteArray trainBlock(uint32_t handle)
{
  Message m(Message::Command::GetObjects, Message::Type::Response, 0);
  writeObjectBlock(m, SampleWorld::train(handle, QStringLiteral("t%1").arg(handle)));
  return m.toByteArray().mid(Message::headerSize);
}

// Collects what a range callback delivers. The callback keeps a pointer to this object, so it must
// stay in place until the reply has come.
struct ObjectsResult
{
  int calls = 0;
  std::vector<ObjectPtr> objects;
  std::optional<Error> error;

  Connection::ObjectsCallback callback()
  {
    return [this](const std::vector<ObjectPtr>& o, std::optional<const Error> e)
    {
      ++calls;
      objects = o;
      if(e)
        error.emplace(*e);
    };
  }
};
}

// QTest keeps column values as QVariant, so the function type has to be registered, at global
// scope.
Q_DECLARE_METATYPE(Op)

class RequestsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Each row makes one call and gives the frame expected for it. Command numbers are written out,
  // not taken from the enum, so that renumbering the enum by accident fails here.
  void payloads_data()
  {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QByteArray>("payload");

    // Gives a function and not the property itself, because no fixture exists yet when the rows
    // are built.
    const auto obj = [](const char* name) { return [name](Fixture& f) { return f.world->getObjectProperty(QString::fromLatin1(name)); }; };
    auto ignore = [](const ObjectPtr&, std::optional<const Error>) {};
    auto ignoreAll = [](const std::vector<ObjectPtr>&, std::optional<const Error>) {};

    QTest::newRow("CreateObject") << Op([=](Fixture& f) { return f.connection().createObject(QStringLiteral("train"), ignore); }) << 11 << true << byteString("train");
    QTest::newRow("GetObject by id") << Op([=](Fixture& f) { return f.connection().getObject(QStringLiteral("train_1"), ignore); }) << 14 << true << byteString("train_1");
    QTest::newRow("GetObjectPropertyObject") << Op([=](Fixture& f) { return f.connection().getObject(*obj("clock")(f), ignore); }) << 44 << true << worldItem("clock");
    // A single element is asked for as a range whose first and last index are the same, here 3 and
    // 3.
    QTest::newRow("vector element") << Op([=](Fixture& f) { return f.connection().getObject(*f.world->getObjectVectorProperty(QStringLiteral("trains")), 3, ignore); })
                                    << 45 << true << worldItem("trains") + u32(3) + u32(3);
    QTest::newRow("vector range") << Op([=](Fixture& f) { return f.connection().getObjects(*f.world->getObjectVectorProperty(QStringLiteral("trains")), 1, 2, ignoreAll); })
                                  << 45 << true << worldItem("trains") + u32(1) + u32(2);
    // A list is addressed by its handle alone; unlike the vector rows there is no item name before
    // the two indexes.
    QTest::newRow("list range") << Op([=](Fixture& f) { return f.connection().getObjects(*f.list, 2, 4, ignoreAll); })
                                << 47 << true << u32(listHandle) + u32(2) + u32(4);
    QTest::newRow("call, object result") << Op([=](Fixture& f) { return f.connection().callMethod(*f.world->getMethod(QStringLiteral("create_train")), ignore); })
                                         << 25 << true << worldItem("create_train") + hex("06 00");
    // Against the row above, the argument changes the second byte from 00 to 01 and adds its own
    // bytes after it. The text goes out as UTF-8, so the one character becomes the two bytes c3
    // a9.
    QTest::newRow("call, object result, text") << Op([=](Fixture& f) { return f.connection().callMethod(*f.world->getMethod(QStringLiteral("create_train")), QStringLiteral("\u00e9"), ignore); })
                                               << 25 << true << worldItem("create_train") + hex("06 01 05") + byteString("\xc3\xa9");
    // Calls without a callback are sent as events and get no reply. The -1 only fills the return
    // type of Op; payloads() does not look at it when request is false.
    QTest::newRow("call event") << Op([](Fixture& f) { f.connection().callMethod(*f.world->getMethod(QStringLiteral("stop"))); return -1; })
                                << 25 << false << worldItem("stop") + hex("00 00");
    QTest::newRow("call event, text") << Op([](Fixture& f) { f.connection().callMethod(*f.world->getMethod(QStringLiteral("stop")), QStringLiteral("x")); return -1; })
                                      << 25 << false << worldItem("stop") + hex("00 01 05") + byteString("x");
    // A negative number, to show that the value is written as a signed 64-bit integer.
    QTest::newRow("SetUnitPropertyUnit") << Op([](Fixture& f) { f.connection().setUnitPropertyUnit(*f.world->getUnitProperty(QStringLiteral("speed")), -2); return -1; })
                                         << 26 << false << worldItem("speed") + i64(-2);
    QTest::newRow("SetObjectPropertyById") << Op([=](Fixture& f) { f.connection().setObjectPropertyById(*obj("clock")(f), QStringLiteral("clock_2")); return -1; })
                                           << 27 << false << worldItem("clock") + byteString("clock_2");
    QTest::newRow("GetServerDiagnosticReport") << Op([](Fixture& f) { return f.connection().getServerDiagnosticReport([](const QString&, const QString&, const QByteArray&, std::optional<const Error>) {}); })
                                               << 254 << true << QByteArray();
  }

  void payloads()
  {
    QFETCH(Op, op);
    QFETCH(int, command);
    QFETCH(bool, request);
    QFETCH(QByteArray, payload);

    Fixture f;
    QVERIFY(f.start());
    const auto cmd = static_cast<Message::Command>(command);
    // Starting the fixture already sends requests, some with the same command, so the test waits
    // for the count to rise and not merely for a frame to exist.
    const int before = f.session.count(cmd);
    const int id = op(f);
    QVERIFY(waitUntil([&] { return f.session.count(cmd) > before; }));
    const auto sent = f.session.server.frames(cmd).last();
    if(request)
    {
      // Checked before the cast to 16 bits below, which would hide an id out of range.
      QVERIFY(id >= 0 && id <= 0xFFFF);
      // The frame of a request carries the id the call returned, while an event carries 0.
      // Comparing as spaced hex makes a failure readable byte by byte.
      QCOMPARE(sent.bytes.toHex(' '), frame(static_cast<uint8_t>(command), 0x40, static_cast<uint16_t>(id), payload).toHex(' '));
    }
    else
      QCOMPARE(sent.bytes.toHex(' '), frame(static_cast<uint8_t>(command), 0xC0, 0, payload).toHex(' '));
  }

  void requestsReturnTheirIdWithoutASession()
  {
    // nothing checks the state: the message is built, its callback kept
    auto connection = std::make_shared<Connection>();
    auto ignore = [](const ObjectPtr&, std::optional<const Error>) {};
    const int a = connection->createObject(QStringLiteral("train"), ignore);
    // The counter holds the id given out last, so it must equal the one just returned.
    QCOMPARE(a, static_cast<int>(Message::s_requestId.load()));
    const int b = connection->getObject(QStringLiteral("train_1"), ignore);
    QCOMPARE(b, static_cast<int>(Message::s_requestId.load()));
    const int c = connection->getServerDiagnosticReport([](const QString&, const QString&, const QByteArray&, std::optional<const Error>) {});
    QCOMPARE(c, static_cast<int>(Message::s_requestId.load()));
    QCOMPARE(connection->pendingRequestCount(), 3);
    // The ids may wrap between two calls. For a = 65535 and b = 0 the sum is 0 - 65535 + 65536 =
    // 1, still one step.
    QCOMPARE((b - a + 0x10000) % 0x10000, 1);
    QCOMPARE((c - b + 0x10000) % 0x10000, 1);
  }

  void elementFetchDecodesOneBlock()
  {
    Fixture f;
    QVERIFY(f.start());
    // two blocks in the reply: the element form reads the first only
    f.session.server.setHandler(Message::Command::GetVectorPropertyObjects,
      [&](const TestServer::Frame& request)
      {
        Message reply(request.command, Message::Type::Response, request.requestId);
        // Handle 13 is train_4, the element at index 3 that is asked for; 14 is train_5, which
        // must not get a mirror.
        f.session.world.writeObject(reply, 13);
        f.session.world.writeObject(reply, 14);
        f.session.server.send(reply);
      });
    ObjectPtr train;
    int calls = 0;
    f.world->getObjectVectorProperty(QStringLiteral("trains"))->getObject(3, [&](const ObjectPtr& o, std::optional<const Error>) { ++calls; train = o; });
    QTRY_VERIFY(train);
    QCOMPARE(train->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_4"));
    // If the second block had been decoded, a mirror for handle 14 could be alive now.
    QVERIFY(!f.connection().liveObject(14));
    f.roundTrip();
    QCOMPARE(calls, 1);
  }

  void listRanges()
  {
    Fixture f;
    QVERIFY(f.start());
    // Keeps a mirror of train_3 alive, so that the range below meets an object the client already
    // has.
    const ObjectPtr held = f.session.getObject(QStringLiteral("train_3"));
    QVERIFY(held);

    ObjectsResult range;
    f.connection().getObjects(*f.list, 2, 4, range.callback());
    QTRY_COMPARE(range.calls, 1);
    QVERIFY(!range.error);
    QCOMPARE(range.objects.size(), size_t(3));
    // The same pointer, not just an equal object: one handle has one mirror.
    QCOMPARE(range.objects[0], held);
    QCOMPARE(range.objects[1]->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_4"));
    QCOMPARE(range.objects[2]->getPropertyValueString(QStringLiteral("id"), {}), QStringLiteral("train_5"));
    // Handle 12 was received once by the fetch and once in the range. The client has to count
    // both, although there is one mirror.
    QCOMPARE(f.connection().receiveCount(12), 2u);

    ObjectsResult refused;
    // The list ends at index 4, so 3 to 7 runs past it. The whole range is refused; the two trains
    // that do exist are not delivered.
    f.connection().getObjects(*f.list, 3, 7, refused.callback());
    QTRY_COMPARE(refused.calls, 1);
    QVERIFY(refused.objects.empty());
    QVERIFY(refused.error);
    QCOMPARE(refused.error->code, 4000007u);
  }

  // The number of blocks expected is last - first + 1 in 32-bit arithmetic, and the rows probe its
  // edges together with damaged replies.
  void rangeReplies_data()
  {
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("objects"); // -1: a reply that cannot be read

    const QByteArray a = trainBlock(500);
    const QByteArray b = trainBlock(501);
    QTest::newRow("exact") << 0u << 1u << a + b << 2;
    QTest::newRow("trailing bytes ignored") << 7u << 7u << a + b << 1;
    // 2 - 3 + 1 is 0, so an empty reply is a complete one.
    QTest::newRow("empty range, last one below first") << 3u << 2u << QByteArray() << 0;
    // 0xFFFFFFFF + 1 wraps to 0, so no block is read and the one in the reply is left alone.
    QTest::newRow("whole u32 range wraps to none") << 0u << 0xFFFFFFFFu << a << 0;
    // 2 - 5 + 1 wraps to 4294967294 blocks; the reply holds two, so it cannot be read.
    QTest::newRow("last far below first") << 5u << 2u << a + b << -1;
    // Asks for 4294967295 blocks. The reader has to stop when the two blocks run out, however
    // large the count.
    QTest::newRow("huge range") << 0u << 0xFFFFFFFEu << a + b << -1;
    QTest::newRow("fewer blocks") << 0u << 2u << a + b << -1;
    QTest::newRow("truncated block") << 0u << 0u << a.left(a.size() - 1) << -1;
    // Replaces the first four bytes, the block's length, with one far larger than the bytes that
    // follow.
    QTest::newRow("oversized block length") << 0u << 1u << hex("ffffff7f") + a.mid(4) + b << -1;
    QTest::newRow("nothing") << 0u << 0u << QByteArray() << -1;
  }

  void rangeReplies()
  {
    QFETCH(uint, first);
    QFETCH(uint, last);
    QFETCH(QByteArray, reply);
    QFETCH(int, objects);

    Fixture f;
    QVERIFY(f.start());
    // One handler for both commands, as list and vector replies have the same form and must be
    // read alike. The bytes go out raw, so the lengths inside them can be wrong.
    auto answer = [&](const TestServer::Frame& request)
    {
      Message m(request.command, Message::Type::Response, request.requestId);
      m.writeRaw(reply.constData(), static_cast<size_t>(reply.size()));
      f.session.server.send(m);
    };
    f.session.server.setHandler(Message::Command::GetObjects, answer);
    f.session.server.setHandler(Message::Command::GetVectorPropertyObjects, answer);

    ObjectsResult fromList;
    ObjectsResult fromVector;
    f.connection().getObjects(*f.list, first, last, fromList.callback());
    f.connection().getObjects(*f.world->getObjectVectorProperty(QStringLiteral("trains")), first, last, fromVector.callback());
    // The vector request was sent second, so once it has arrived the list request has too. The
    // round trip then brings both replies in.
    QVERIFY(f.session.server.waitForFrame(Message::Command::GetVectorPropertyObjects));
    f.roundTrip();
    for(const auto* result : {&fromList, &fromVector})
    {
      // No part of a damaged reply may be passed on: "fewer blocks" holds two good trains, yet the
      // callback gets none.
      if(objects < 0)
      {
        // ends the request all the same, with the client's own error
        QCOMPARE(result->calls, 1);
        QVERIFY(result->objects.empty());
        QVERIFY(result->error);
        QCOMPARE(result->error->code, Error::malformedReplyCode);
      }
      else
      {
        QCOMPARE(result->calls, 1);
        QVERIFY(!result->error);
        QCOMPARE(result->objects.size(), static_cast<size_t>(objects));
        for(const auto& object : result->objects)
          QVERIFY(object);
      }
    }
    // An unreadable reply ends its own request but must not cost the connection.
    QCOMPARE(f.connection().state(), Connection::State::Connected);
  }

  void diagnosticReport_data()
  {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QByteArray>("world");

    // every ending calls back once: with the parts, or empty parts and an Error
    const uint unreadable = Error::malformedReplyCode;
    // The length is given because the data contains a zero byte, where a plain C string would end.
    const QByteArray world("PK\x03\x04\x00\xff", 6);
    const QByteArray full = byteString("Server 1.0 \xc3\xbc") + byteString("line 1\nline 2") + byteString(world);
    QTest::newRow("three parts") << false << full << 0u << QStringLiteral("Server 1.0 \u00fc") << QStringLiteral("line 1\nline 2") << world;
    // Three lengths of zero make a valid report, unlike the "nothing" row, where the lengths
    // themselves are absent.
    QTest::newRow("empty parts") << false << u32(0) + u32(0) + u32(0) << 0u << QString() << QString() << QByteArray();
    QTest::newRow("error") << true << QByteArray() << 4000009u << QString() << QString() << QByteArray();
    // Only the last part is damaged, but the information and the log must come back empty too.
    QTest::newRow("world cut short") << false << full.chopped(1) << unreadable << QString() << QString() << QByteArray();
    QTest::newRow("only the information") << false << byteString("info") << unreadable << QString() << QString() << QByteArray();
    QTest::newRow("oversized length") << false << hex("ffffffff") + full.mid(4) << unreadable << QString() << QString() << QByteArray();
    QTest::newRow("nothing") << false << QByteArray() << unreadable << QString() << QString() << QByteArray();
  }

  void diagnosticReport()
  {
    QFETCH(bool, error);
    QFETCH(QByteArray, reply);
    QFETCH(uint, code);
    QFETCH(QString, info);
    QFETCH(QString, log);
    QFETCH(QByteArray, world);

    Fixture f;
    QVERIFY(f.start());
    f.session.server.setHandler(Message::Command::GetServerDiagnosticReport,
      [&](const TestServer::Frame& request)
      {
        if(error)
        {
          f.session.server.replyError(request, 4000009, {QStringLiteral("refused")});
          return;
        }
        Message m(request.command, Message::Type::Response, request.requestId);
        m.writeRaw(reply.constData(), static_cast<size_t>(reply.size()));
        f.session.server.send(m);
      });

    int calls = 0;
    // Starting from "unset" tells an empty part that was delivered from a callback that did not
    // run.
    QString gotInfo = QStringLiteral("unset");
    QString gotLog = QStringLiteral("unset");
    QByteArray gotWorld = "unset";
    std::optional<Error> gotError;
    f.connection().getServerDiagnosticReport(
      [&](const QString& i, const QString& l, const QByteArray& w, std::optional<const Error> e)
      {
        ++calls;
        gotInfo = i;
        gotLog = l;
        gotWorld = w;
        if(e)
          gotError.emplace(*e);
      });
    QVERIFY(f.session.server.waitForFrame(Message::Command::GetServerDiagnosticReport));
    f.roundTrip();
    QCOMPARE(calls, 1);
    // 0 stands for no error, as in the rows.
    QCOMPARE(gotError ? gotError->code : 0u, code);
    QCOMPARE(gotInfo, info);
    QCOMPARE(gotLog, log);
    QCOMPARE(gotWorld, world);
  }

  // Uses the report handler that RequestServer itself installs, to show that its three fields
  // arrive in the right order.
  void reportFromTheTestDouble()
  {
    Fixture f;
    QVERIFY(f.start());
    f.requests.serverInfo = "version 3";
    f.requests.serverLog = "started";
    // Starts with a zero byte, hence the length; the hex "0001" below shows that the byte
    // survived.
    f.requests.worldFile = QByteArray("\x00\x01", 2);
    QStringList got;
    f.connection().getServerDiagnosticReport([&](const QString& i, const QString& l, const QByteArray& w, std::optional<const Error>) { got = {i, l, QString::fromLatin1(w.toHex())}; });
    // The list stays empty until the callback fills it. The extra parentheses keep the macro from
    // splitting the list at its commas.
    QTRY_COMPARE(got, (QStringList{QStringLiteral("version 3"), QStringLiteral("started"), QStringLiteral("0001")}));
  }

  void createdObjects()
  {
    Fixture f;
    QVERIFY(f.start());
    ObjectPtr created;
    f.connection().createObject(QStringLiteral("train"), [&](const ObjectPtr& o, std::optional<const Error>) { created = o; });
    QTRY_VERIFY(created);
    QCOMPARE(created->classId(), QStringLiteral("train"));
    // The handle RequestServer gives to the first object it creates, well clear of the trains at
    // 10 to 14 and the list at 40.
    QCOMPARE(created->handle(), 1000u);

    std::optional<Error> error;
    bool called = false;
    // An empty class id is refused by the server: the callback still runs, with no object and the
    // server's error code.
    f.connection().createObject(QString(),
      [&](const ObjectPtr& o, std::optional<const Error> e)
      {
        // Set before the check, because a failing QVERIFY leaves the lambda and the wait below
        // would then run out as well.
        called = true;
        QVERIFY(!o);
        if(e)
          error.emplace(*e);
      });
    QTRY_VERIFY(called);
    QVERIFY(error);
    QCOMPARE(error->code, 4000008u);
  }
};

QTEST_GUILESS_MAIN(RequestsTest)
#include "tst_requests.moc"
