/*
 * Runs a Connection against an in-process TestServer and follows it from login to destruction: the
 * state sequence, the tile list and world fetches, the pairing of replies with callbacks, the
 * handling of broken frames, and object lifetime. Helpers at the top build raw frames byte by
 * byte, so a test can send what the Message class would not produce. To prove that nothing
 * happened, tests make a further request and wait for its reply, since frames are handled in the
 * order they were sent. Board::tileInfo and Message::s_requestId are static and outlive a test, so
 * tests that depend on them set them first.
 */
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

#include "mirror/board.hpp"
#include "mirror/objectproperty.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"

namespace
{
using State = Connection::State;

// Blanks are removed first, so the rows can group the digits by field.
QByteArray hex(const char* text)
{
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Puts a four-byte length in front of the bytes, copied in the host's byte order. On a
// little-endian host "a" becomes 01 00 00 00 61. The length counts bytes, not characters.
QByteArray byteString(const QByteArray& bytes)
{
  QByteArray out;
  const auto length = static_cast<uint32_t>(bytes.size());
  out.append(reinterpret_cast<const char*>(&length), 4);
  out.append(bytes);
  return out;
}

//! A frame with the given header fields and payload.
QByteArray frame(uint8_t command, uint8_t typeByte, uint16_t requestId, const QByteArray& payload)
{
  // The header takes eight bytes: command, type, two for the id and four for the size. The type
  // bytes used below are 40 for a request, 80 for a response, a0 for an error response and c0 for
  // an event.
  QByteArray bytes;
  bytes.append(static_cast<char>(command));
  bytes.append(static_cast<char>(typeByte));
  bytes.append(reinterpret_cast<const char*>(&requestId), 2);
  // The size is taken from the payload, so frames made here have a correct header. Rows that need
  // a wrong size write their header in hex.
  const auto size = static_cast<uint32_t>(payload.size());
  bytes.append(reinterpret_cast<const char*>(&size), 4);
  bytes.append(payload);
  return bytes;
}

QByteArray u32(uint32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

// Used for the element counts of vectors and attribute arrays, which are signed on the wire, so a
// row can also declare -1 elements.
QByteArray i32(int32_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

QByteArray i64(int64_t value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

//! Waits for a reply on an unrelated request, so every frame the server
//! sent before it has been dispatched.
void roundTrip(TestSession& session)
{
  bool done = false;
  // Goes through the root's "world" property and not through GetObject, because several tests hold
  // or replace the replies to GetObject. It needs a session whose root object has arrived.
  auto* world = session.connection->rootObject()->getObjectProperty(QStringLiteral("world"));
  world->getObject([&](const ObjectPtr&, std::optional<const Error>) { done = true; });
  // On a timeout this leaves the helper but not the calling test, which continues although it is
  // already marked as failed.
  QVERIFY(waitUntil([&] { return done; }));
}

// Records the states a connection passes through.
struct StateRecorder
{
  QList<State> states;
  QMetaObject::Connection link;

  // The connected lambda keeps a pointer to this recorder, so a recorder must stay where it was
  // built and must not be copied.
  explicit StateRecorder(Connection& connection)
  {
    // The signal carries no state here, so the state is read at the moment of emission. That works
    // because the lambda runs directly inside the emit.
    link = QObject::connect(&connection, &Connection::stateChanged, [this, &connection]() { states.append(connection.state()); });
  }
  // Without the disconnect, a connection that outlives its recorder would append to a destroyed
  // list. In the tests the recorder is declared later and therefore goes first.
  ~StateRecorder() { QObject::disconnect(link); }
};
}

// Allows a list of states as a test column, since QTest stores the values in QVariant.
Q_DECLARE_METATYPE(QList<Connection::State>)

class ConnectionTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void loginBytes_data()
  {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("payload");

    // The password field holds 32 bytes and not the six letters that were typed, so the text
    // itself does not appear in the frame.
    QTest::newRow("password") << QStringLiteral("admin") << QStringLiteral("secret")
                              << byteString("admin") + byteString(hex("2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b"));
    // An empty password is sent as an empty field of length 0; no 32-byte value is computed for
    // it.
    QTest::newRow("empty password") << QStringLiteral("admin") << QString() << byteString("admin") + hex("00000000");
    // The name is measured in UTF-8: six characters take nine bytes here. The password must be
    // encoded as UTF-8 as well before its 32 bytes are derived.
    QTest::newRow("utf-8 name and password") << QString::fromUtf8("J\xc3\xb6rg \xe6\x97\xa5") << QString::fromUtf8("p\xc3\xa4ssw\xc3\xb6rd")
                                             << byteString("J\xc3\xb6rg \xe6\x97\xa5")
                                                  + byteString(hex("46970bef70aced8123f0d5d094717e2a5cd412041e03b26376049fe65b2834a4"));
  }

  void loginBytes()
  {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, payload);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start(user, password));

    const auto logins = session.server.frames(Message::Command::Login);
    // Exactly one login per session; a repeated one would show up here.
    QCOMPARE(logins.size(), 1);
    const auto& login = logins.first();
    QCOMPARE(login.type, Message::Type::Request);
    // Checks the raw type byte next to the decoded enum, so an error in the decoding cannot hide a
    // wrong byte.
    QCOMPARE(static_cast<uint8_t>(login.bytes[1]), 0x40);
    QCOMPARE(login.dataSize, static_cast<uint32_t>(payload.size()));
    QCOMPARE(login.payload().toHex(), payload.toHex());
    // The counter is static and 16 bits wide. An id of 0 is accepted just when the counter itself
    // reads 0, the value it has after a wrap.
    QVERIFY(login.requestId != 0 || Message::s_requestId.load() == 0);
  }

  void stateSequences_data()
  {
    QTest::addColumn<bool>("acceptLogin");
    QTest::addColumn<bool>("acceptSession");
    QTest::addColumn<QString>("worldId");
    QTest::addColumn<QList<State>>("states");
    // A value of -1 means that no close is expected and the session stays open.
    QTest::addColumn<int>("closeCode");

    QTest::newRow("with world") << true << true << QStringLiteral("world")
                                << QList<State>{State::Connecting, State::Authenticating, State::CreatingSession, State::FetchingWorld, State::Connected} << -1;
    // An empty world id in the root means there is nothing to fetch, so FetchingWorld is skipped
    // and Connected follows at once.
    QTest::newRow("without world") << true << true << QString()
                                   << QList<State>{State::Connecting, State::Authenticating, State::CreatingSession, State::Connected} << -1;
    // After a refusal the client closes by itself. 1000 is the WebSocket code for a normal
    // closure, so the refusal is not reported as a broken connection.
    QTest::newRow("login refused") << false << true << QStringLiteral("world")
                                   << QList<State>{State::Connecting, State::Authenticating, State::AuthenticationFailed, State::Disconnected} << 1000;
    QTest::newRow("session refused") << true << false << QStringLiteral("world")
                                     << QList<State>{State::Connecting, State::Authenticating, State::CreatingSession, State::CreateSessionFailed, State::Disconnected} << 1000;
  }

  void stateSequences()
  {
    QFETCH(bool, acceptLogin);
    QFETCH(bool, acceptSession);
    QFETCH(QString, worldId);
    QFETCH(QList<State>, states);
    QFETCH(int, closeCode);

    // The session is put together by hand here: the recorder and the spy must be attached before
    // connectToHost(), or the first change to Connecting would be missed.
    TestSession session;
    SampleWorld::fill(session.world, worldId);
    // The policies are set before listening, so they already apply to the first client.
    session.server.policy().acceptLogin = acceptLogin;
    session.server.policy().acceptSession = acceptSession;
    QVERIFY(session.server.listen());
    session.connection = std::make_shared<Connection>();
    StateRecorder recorder(*session.connection);
    QSignalSpy worldChanged(session.connection.get(), &Connection::worldChanged);
    session.connection->connectToHost(session.server.url(), QStringLiteral("user"), QStringLiteral("pw"));
    QVERIFY(session.waitForState(states.last()));
    // Compares the whole list, so a state that is skipped, repeated or out of order fails as much
    // as a wrong final one.
    QCOMPARE(recorder.states, states);

    if(closeCode >= 0)
    {
      // The client reaches its last state before the server has seen the close, so the code is
      // polled.
      QTRY_COMPARE_WITH_TIMEOUT(session.server.lastCloseCode(), closeCode, 10000);
      // The tile list is requested after the session exists, so a refused client must not have
      // asked for it.
      QCOMPARE(session.count(Message::Command::GetTileInfo), 0);
    }
    else
    {
      QCOMPARE(session.connection->sessionUUID(), session.world.sessionUUID);
      QVERIFY(session.connection->rootObject());
      QCOMPARE(session.connection->rootObject()->handle(), SampleWorld::rootHandle);
      // Without a world there must be no fetch and no worldChanged signal, since the value was
      // null before and is null after.
      if(worldId.isEmpty())
      {
        QVERIFY(!session.connection->world());
        QCOMPARE(worldChanged.count(), 0);
        QCOMPARE(session.count(Message::Command::GetObjectPropertyObject), 0);
      }
      else
      {
        QVERIFY(session.connection->world());
        QCOMPARE(session.connection->world()->classId(), QStringLiteral("world"));
        QCOMPARE(worldChanged.count(), 1);
        QCOMPARE(session.connection->worldUUID(), QStringLiteral("6c0cdb3e-7b3c-4bd8-9c1d-4a1d2b3c4d5e"));
      }
    }
  }

  void disconnectFromHostClosesNormally()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    // Attached after the session is up, so the record holds just what the disconnect causes, and
    // that is the single state Disconnected.
    StateRecorder recorder(*session.connection);
    QSignalSpy worldChanged(session.connection.get(), &Connection::worldChanged);
    session.connection->disconnectFromHost();
    QVERIFY(session.waitForState(State::Disconnected));
    QCOMPARE(recorder.states, QList<State>{State::Disconnected});
    QTRY_COMPARE_WITH_TIMEOUT(session.server.lastCloseCode(), 1000, 10000);
    // the finished session lets go of its mirrors, so nothing keeps the connection alive
    QVERIFY(!session.connection->world());
    QVERIFY(!session.connection->rootObject());
    // Letting go of the world counts as a change, so views that show it are told once.
    QCOMPARE(worldChanged.count(), 1);
    QCOMPARE(session.connection.use_count(), 1);
  }

  void socketErrorWhenNobodyListens()
  {
    auto connection = std::make_shared<Connection>();
    StateRecorder recorder(*connection);
    // nothing listens on port 1 inside the test's network namespace
    connection->connectToHost(QUrl(QStringLiteral("ws://127.0.0.1:1/client")), QStringLiteral("user"), QString());
    // Looks for the state anywhere in the record and not as the current one, so a further change
    // after the error does not matter.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.states.contains(State::SocketError), 10000);
    QCOMPARE(recorder.states.first(), State::Connecting);
    QVERIFY(!connection->errorString().isEmpty());
  }

  void tileInfoBeforeWorldFetch()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    // The list is static and may hold entries from an earlier test. Emptying it makes sure that
    // the two entries checked below come from this session.
    Board::tileInfo.clear();
    QVERIFY(session.start());

    // Collects the commands in the order the server received them; their positions are compared
    // next.
    QList<Message::Command> order;
    for(const auto& f : session.server.frames())
      order.append(f.command);
    // indexOf() gives -1 for a command that never arrived, so a missing tile request or world
    // fetch fails the comparisons below as well.
    const auto tileInfo = order.indexOf(Message::Command::GetTileInfo);
    const auto worldFetch = order.indexOf(Message::Command::GetObjectPropertyObject);
    QVERIFY(tileInfo > order.indexOf(Message::Command::NewSession));
    QVERIFY(worldFetch > tileInfo);

    // the world fetch names the root's "world" property
    auto fetch = session.server.frames(Message::Command::GetObjectPropertyObject).first().message();
    // The reads advance through the payload, so their order mirrors the layout: first the handle,
    // then the property name.
    QCOMPARE(fetch->read<uint32_t>(), SampleWorld::rootHandle);
    QCOMPARE(fetch->read<QByteArray>(), QByteArray("world"));

    // The session can be Connected before the tile reply has been handled, because its state does
    // not wait for it. Hence the retry.
    QTRY_COMPARE(Board::tileInfo.size(), size_t(2));
    QCOMPARE(Board::tileInfo[1].classId, QStringLiteral("board_tile.rail.block"));
    QCOMPARE(Board::tileInfo[1].id, TileId::RailBlock);
    QCOMPARE(Board::tileInfo[1].rotates, 0x05);
    QCOMPARE(Board::tileInfo[1].menu, (QStringList{QStringLiteral("rail"), QStringLiteral("block")}));
  }

  void tileInfoReplies_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QStringList>("classIds");

    // An entry holds the class id, a two-byte tile id, one byte of rotations and the number of
    // menu texts, followed by the texts. This one is 5 + 2 + 1 + 4 = 12 bytes long.
    const QByteArray entryA = byteString("a") + hex("0100") + hex("ff") + u32(0);
    const QByteArray entryB = byteString("b") + hex("0200") + hex("01") + u32(1) + byteString("menu");
    // Each entry sits in a block with its own length, so fields the client does not know are
    // skipped. The first block is 16 bytes, of which 12 are read, and the second entry is still
    // found.
    QTest::newRow("extra trailing fields") << u32(2) + byteString(entryA + hex("deadbeef")) + byteString(entryB) << false << QStringList{"a", "b"};
    // A valid empty list replaces the old one, unlike the broken replies below, which leave it
    // alone.
    QTest::newRow("count 0 empties") << u32(0) << false << QStringList{};
    QTest::newRow("error keeps the list") << QByteArray() << true << QStringList{"old"};
    // The first of the three declared entries is readable, yet nothing of it may appear: a reply
    // is taken over as a whole or not at all.
    QTest::newRow("count past payload keeps the list") << u32(3) + byteString(entryA) << false << QStringList{"old"};
    // Declares 1000 menu texts in a block that ends right after the number.
    QTest::newRow("menu length past block keeps the list") << u32(1) + byteString(byteString("a") + hex("0100ff") + u32(1000)) << false << QStringList{"old"};
    // One byte is left where the two-byte tile id belongs.
    QTest::newRow("entry cut short keeps the list") << u32(1) + byteString(byteString("a") + hex("01")) << false << QStringList{"old"};
    QTest::newRow("huge count") << u32(0xFFFFFFFF) << false << QStringList{"old"};
  }

  void tileInfoReplies()
  {
    QFETCH(QByteArray, payload);
    QFETCH(bool, error);
    QFETCH(QStringList, classIds);

    TestSession session;
    // The empty world id keeps the world fetch out of this test. The object called "world" still
    // exists on the server and can be fetched by its id further down.
    SampleWorld::fill(session.world, QString());
    session.server.setHandler(Message::Command::GetTileInfo,
      [&](const TestServer::Frame& f)
      {
        // A normal reply is sent raw under the id of the request, since the payloads include ones
        // that a Message would not write. Command 43 is the tile request itself.
        if(error)
          session.server.replyError(f, 4000010);
        else
          session.server.sendRaw(frame(43, 0x80, f.requestId, payload));
      });
    // The entry "old" tells a list that was kept from one that was emptied or replaced.
    Board::tileInfo = {Board::TileInfo{QStringLiteral("old"), TileId::None, 0, {}}};
    QVERIFY(session.start());
    QVERIFY(session.server.waitForFrame(Message::Command::GetTileInfo));
    // a later round trip proves the reply was handled
    QVERIFY(session.getObject(QStringLiteral("world")));

    QStringList actual;
    for(const auto& info : Board::tileInfo)
      actual.append(info.classId);
    // Class ids are enough to tell the outcomes apart: new entries, an empty list, or the old
    // entry untouched.
    QCOMPARE(actual, classIds);
    QCOMPARE(session.connection->state(), State::Connected);
  }

  void worldChangeWhilePendingStartsNoSecondFetch()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    // a second world the property can point at
    auto other = SampleWorld::world();
    // The copy needs its own handle, id and uuid, otherwise it would collide with the first world
    // on the server or could not be told apart on the client.
    other.handle = 50;
    other.item(QStringLiteral("id"))->value = QStringLiteral("other");
    other.item(QStringLiteral("uuid"))->value = QStringLiteral("other-uuid");
    session.world.add(other);
    // Holding the reply keeps the connection in FetchingWorld for as long as the test needs.
    session.server.holdReplies(Message::Command::GetObjectPropertyObject);

    QVERIFY(session.server.listen());
    session.connection = std::make_shared<Connection>();
    QSignalSpy worldChanged(session.connection.get(), &Connection::worldChanged);
    session.connection->connectToHost(session.server.url(), QStringLiteral("user"), QString());
    QVERIFY(session.waitForState(State::FetchingWorld));
    // The state changes when the request is sent, so the server may not have it yet.
    QTRY_COMPARE(session.server.heldCount(Message::Command::GetObjectPropertyObject), 1);

    auto* worldProperty = session.connection->rootObject()->getObjectProperty(QStringLiteral("world"));
    QVERIFY(worldProperty);
    // The property's own signal shows that the client has processed the change, independent of
    // what the connection does about it.
    QSignalSpy echoed(worldProperty, &BaseProperty::valueChanged);
    QVERIFY(session.server.pushChange(SampleWorld::rootHandle, QStringLiteral("world"), QStringLiteral("other")));
    QVERIFY(echoed.wait(10000));
    // The property takes the new id at once. Just the second fetch is left out while the first is
    // pending.
    QCOMPARE(worldProperty->objectId(), QStringLiteral("other"));
    QVERIFY(session.getObject(QStringLiteral("clock"))); // a round trip after the echo
    QCOMPARE(session.count(Message::Command::GetObjectPropertyObject), 1);
    QCOMPARE(session.connection->state(), State::FetchingWorld);

    // the pending reply decides the world
    session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QVERIFY(session.waitForState(State::Connected));
    QCOMPARE(worldChanged.count(), 1);
    // Handle 50 is the other world: the held request is answered from the property as it stands at
    // release, so the single fetch ends with the current world.
    QCOMPARE(session.connection->world()->handle(), 50u);

    // with nothing pending a change fetches again; an empty id clears the world
    QVERIFY(session.server.pushChange(SampleWorld::rootHandle, QStringLiteral("world"), QStringLiteral("world")));
    QTRY_COMPARE(worldChanged.count(), 2);
    QCOMPARE(session.connection->world()->handle(), SampleWorld::worldHandle);
    // One fetch from the start and one for this change.
    QCOMPARE(session.count(Message::Command::GetObjectPropertyObject), 2);
    QCOMPARE(session.connection->worldUUID(), QStringLiteral("6c0cdb3e-7b3c-4bd8-9c1d-4a1d2b3c4d5e"));

    QVERIFY(session.server.pushChange(SampleWorld::rootHandle, QStringLiteral("world"), QString()));
    QTRY_COMPARE(worldChanged.count(), 3);
    QVERIFY(!session.connection->world());
    QCOMPARE(session.connection->worldUUID(), QString());
    // The count stays at two, because an empty id needs no question to the server.
    QCOMPARE(session.count(Message::Command::GetObjectPropertyObject), 2);
  }

  void worldErrorReplyStillConnects()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    // Every fetch of a property's object fails here, and start() is still expected to succeed: a
    // world that cannot be loaded leaves an empty session, not a stuck one.
    session.server.setHandler(Message::Command::GetObjectPropertyObject, [&](const TestServer::Frame& f) { session.server.replyError(f, 4000099); });
    QVERIFY(session.start());
    QVERIFY(!session.connection->world());
  }

  void responsesReachTheirCallbackOnce()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());

    // every GetObject is answered twice
    session.server.setHandler(Message::Command::GetObject,
      [&](const TestServer::Frame& f)
      {
        // The second reply carries the same id. By then the entry has been used up, so it must be
        // dropped like a reply nobody asked for.
        for(int i = 0; i < 2; ++i)
        {
          Message reply(f.command, Message::Type::Response, f.requestId);
          session.world.writeObject(reply, SampleWorld::clockHandle);
          session.server.send(reply);
        }
      });
    int calls = 0;
    ObjectPtr clock;
    const int id = session.connection->getObject(QStringLiteral("clock"),
      [&](const ObjectPtr& object, std::optional<const Error> error)
      {
        calls++;
        // Inside a lambda a failing QVERIFY returns from the lambda, which would leave clock
        // unset.
        QVERIFY(!error);
        clock = object;
      });
    QTRY_COMPARE(calls, 1);
    // The returned value is the id in the header, the same number that cancelRequest() takes.
    QCOMPARE(id, static_cast<int>(session.server.frames(Message::Command::GetObject).value(0).requestId));
    // Waits until the duplicate has been dispatched too; just then does an unchanged count mean
    // something. The helper uses another command, so the handler above is not involved.
    roundTrip(session);
    QCOMPARE(calls, 1);
    QCOMPARE(clock->classId(), QStringLiteral("clock"));
    QCOMPARE(session.connection->pendingRequestCount(), 0);
  }

  void cancelledRequestsAreDropped()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    session.server.holdReplies(Message::Command::GetObject);

    int calls = 0;
    // Both requests share this counter, so the final value of 1 covers the missing answer and the
    // delivered one together.
    auto count = [&](const ObjectPtr&, std::optional<const Error>) { calls++; };
    const int first = session.connection->getObject(QStringLiteral("clock"), count);
    const int second = session.connection->getObject(QStringLiteral("world"), count);
    QCOMPARE(session.connection->pendingRequestCount(), 2);
    // None of these three numbers is a valid id. Cut down to 16 bits they would become 65535, 4464
    // and 0 and could hit somebody else's request, so the range must be checked first.
    session.connection->cancelRequest(-1);
    session.connection->cancelRequest(70000);
    session.connection->cancelRequest(65536);
    QCOMPARE(session.connection->pendingRequestCount(), 2);
    session.connection->cancelRequest(first);
    QCOMPARE(session.connection->pendingRequestCount(), 1);

    // Two requests arrive although one is cancelled: cancelling forgets the callback on the client
    // and leaves the server to answer.
    QTRY_COMPARE(session.server.heldCount(Message::Command::GetObject), 2);
    session.server.holdReplies(Message::Command::GetObject, false);
    session.server.releaseHeld(Message::Command::GetObject);
    // Just the second request still has a callback. The reply to the first one finds no entry.
    QTRY_COMPARE(calls, 1);
    roundTrip(session);
    QCOMPARE(calls, 1);
    QCOMPARE(session.connection->pendingRequestCount(), 0);
    // the reply of the first id found no entry; cancelling an answered id does nothing
    session.connection->cancelRequest(second);
    QCOMPARE(session.connection->pendingRequestCount(), 0);
  }

  void callbacksMayCancelAndSend()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());

    // Captured by reference because the id is known after getObject() has returned. The callback
    // runs later from the event loop and then sees the real value.
    int id = -1;
    bool inner = false;
    id = session.connection->getObject(QStringLiteral("clock"),
      [&](const ObjectPtr&, std::optional<const Error>)
      {
        // The callback cancels the very request it is answering. This works because the entry is
        // taken out of the table before the callback runs.
        session.connection->cancelRequest(id);
        session.connection->getObject(QStringLiteral("world"), [&](const ObjectPtr& object, std::optional<const Error>) { inner = object != nullptr; });
        // The one pending request is the inner one. A count of 2 would mean that the answered
        // entry was still there while its callback ran.
        QCOMPARE(session.connection->pendingRequestCount(), 1);
      });
    QTRY_VERIFY(inner);
    QCOMPARE(session.connection->pendingRequestCount(), 0);
  }

  void errorResponseReachesCallback()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    std::optional<Error> error;
    QVERIFY(!session.getObject(QStringLiteral("nothing"), &error));
    QVERIFY(error);
    // The code and its argument must arrive as the server sent them; the argument is the id that
    // could not be found.
    QCOMPARE(error->code, 4000003u);
    QCOMPARE(error->args, std::vector<QString>{QStringLiteral("nothing")});
  }

  void requestIdWrapKeepsEventsApart()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    // Keeps the mirror alive for the whole test, as counter is a plain pointer into it.
    ObjectPtr world = session.connection->world();
    auto* counter = world->getProperty(QStringLiteral("counter"));

    const uint16_t saved = Message::s_requestId.load();
    Message::s_requestId = 0xFFFF; // the next request carries id 0
    // The reply is held so that the request with id 0 is still open when the events arrive.
    session.server.holdReplies(Message::Command::GetObject);
    int calls = 0;
    // A null object adds 100 and not 1, so an event taken for the reply would give a different
    // count than the true answer.
    const int id = session.connection->getObject(QStringLiteral("clock"), [&](const ObjectPtr& object, std::optional<const Error>) { calls += object ? 1 : 100; });
    // Put back right after the request, since the counter is static and later requests and tests
    // draw from it.
    Message::s_requestId = saved;
    QCOMPARE(id, 0);
    QTRY_COMPARE(session.server.heldCount(Message::Command::GetObject), 1);

    // events carry id 0 too; they are dispatched as events, never as the reply
    QSignalSpy changed(counter, &BaseProperty::valueChanged);
    // The change must reach its property although a callback waits under the same id 0. Dispatch
    // goes by the type byte first, not by the id.
    QVERIFY(session.server.pushChange(SampleWorld::worldHandle, QStringLiteral("counter"), 13));
    session.server.pushEvent(Message::Command::GetObject); // an event with the reply's command
    QVERIFY(changed.wait(10000));
    QCOMPARE(counter->toInt(), 13);
    QCOMPARE(calls, 0);
    // The entry has to survive both events, so that the real reply still finds it.
    QCOMPARE(session.connection->pendingRequestCount(), 1);

    session.server.releaseHeld(Message::Command::GetObject);
    QTRY_COMPARE(calls, 1);
  }

  void malformedFrames_data()
  {
    QTest::addColumn<QByteArray>("bytes");

    // Most rows start with the handle of a live mirror, so a frame gets past the lookup and fails
    // at the spot its name tells.
    const QByteArray w = u32(SampleWorld::worldHandle);
    QTest::newRow("empty") << QByteArray();
    // Four of the eight header bytes.
    QTest::newRow("short header") << hex("11c00000");
    // The header promises 16 bytes and four follow.
    QTest::newRow("data size past frame") << hex("11c0 0000 10000000") + w;
    // Adding the header size to ffffffff in 32 bits would wrap to 7 and pass a simple length
    // check.
    QTest::newRow("data size huge") << hex("11c0 0000 ffffffff") + w;
    // The payload is a correct change of counter to 1. If the type byte were ignored, the value
    // would move away from 12 and the test would notice.
    QTest::newRow("type none") << frame(17, 0x00, 0, w + byteString("counter") + hex("03") + i64(1));
    QTest::newRow("type request") << frame(17, 0x40, 0, w + byteString("counter") + hex("03") + i64(1));
    QTest::newRow("unknown command") << frame(99, 0xc0, 0, w);
    QTest::newRow("response without request") << frame(14, 0x80, 4321, w);
    QTest::newRow("error response without request") << frame(14, 0xa0, 4322, u32(4000001) + u32(0));
    QTest::newRow("property handle cut") << frame(17, 0xc0, 0, hex("0200"));
    // A name of 100 bytes is declared, but the seven of "counter" are all there is.
    QTest::newRow("property name past payload") << frame(17, 0xc0, 0, w + u32(100) + "counter");
    QTest::newRow("property value cut") << frame(17, 0xc0, 0, w + byteString("counter") + hex("03") + hex("0102"));
    QTest::newRow("property type missing") << frame(17, 0xc0, 0, w + byteString("counter"));
    QTest::newRow("property unknown type") << frame(17, 0xc0, 0, w + byteString("counter") + hex("09") + i64(77));
    QTest::newRow("property invalid type") << frame(17, 0xc0, 0, w + byteString("counter") + hex("00") + i64(77));
    // The length is the largest signed 32-bit value, so adding it to a read position in 32-bit
    // arithmetic would overflow.
    QTest::newRow("string past payload") << frame(17, 0xc0, 0, w + byteString("name") + hex("05") + u32(0x7fffffff) + "x");
    // The eight bytes of the number are complete and the unit text after them is cut within its
    // length. The value must not be applied without its unit.
    QTest::newRow("unit cut") << frame(17, 0xc0, 0, w + byteString("speed") + hex("04") + QByteArray(8, '\0') + hex("01"));
    // Well formed in itself, but an object id does not fit an Integer property. The next row tries
    // the opposite.
    QTest::newRow("object id to integer property") << frame(17, 0xc0, 0, w + byteString("counter") + hex("06") + byteString("clock"));
    QTest::newRow("integer to object property") << frame(17, 0xc0, 0, w + byteString("clock") + hex("03") + i64(5));
    // With eight bytes for each element the declared size is about 17 billion bytes, too much for
    // a 32-bit product and for an allocation made before the check.
    QTest::newRow("vector count huge") << frame(17, 0xc0, 0, w + byteString("addresses") + hex("03") + i32(0x7fffffff) + i64(1));
    // The first of two elements is complete and the second has two bytes. The vector must keep its
    // three old elements and not take over half of the new ones.
    QTest::newRow("vector elements cut") << frame(17, 0xc0, 0, w + byteString("addresses") + hex("03") + i32(2) + i64(1) + hex("0102"));
    QTest::newRow("vector ids huge") << frame(17, 0xc0, 0, w + byteString("trains") + hex("06") + i32(0x7fffffff) + byteString("a"));
    QTest::newRow("ids to value vector") << frame(17, 0xc0, 0, w + byteString("addresses") + hex("06") + i32(1) + byteString("a"));
    QTest::newRow("values to id vector") << frame(17, 0xc0, 0, w + byteString("trains") + hex("03") + i32(1) + i64(1));
    // An attribute message continues after the item name with a two-byte attribute id, a value
    // type and a shape, 01 for a single value and 02 for an array. Here the shape is missing.
    QTest::newRow("attribute cut") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0200 03"));
    QTest::newRow("attribute value cut") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0200 03 01") + hex("0102"));
    QTest::newRow("attribute array huge") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0600 03 02") + i32(0x7fffffff) + i64(1));
    QTest::newRow("attribute array cut") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0600 03 02") + i32(2) + i64(1));
    // Taken as unsigned, -1 would be a huge count; taken as signed, a plain upper limit would let
    // it through.
    QTest::newRow("attribute array negative") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0600 03 02") + i32(-1));
    QTest::newRow("attribute set single") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0200 07 01") + i64(5));
    QTest::newRow("attribute set array") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0200 07 02") + i32(1) + i64(5));
    QTest::newRow("attribute unknown shape") << frame(18, 0xc0, 0, w + byteString("counter") + hex("0200 03 03") + i64(5));
    // The item name does not exist on a live object, so the lookup by name has to cope with
    // finding nothing.
    QTest::newRow("attribute unknown item") << frame(18, 0xc0, 0, w + byteString("nothing") + hex("0200 03 01") + i64(5));
    QTest::newRow("event name cut") << frame(42, 0xc0, 0, w + u32(50) + "chan");
    QTest::newRow("event count past declared") << frame(42, 0xc0, 0, w + byteString("changed") + u32(3) + i64(1) + hex("01") + i64(2));
    QTest::newRow("event count huge") << frame(42, 0xc0, 0, w + byteString("changed") + u32(0xffffffff));
    QTest::newRow("event arguments cut") << frame(42, 0xc0, 0, w + byteString("changed") + u32(2) + i64(1));
    QTest::newRow("event unknown name") << frame(42, 0xc0, 0, w + byteString("nothing") + u32(0));
    // The handle belongs to a live mirror that is not a board, so the kind of object has to be
    // checked before tile data is applied.
    QTest::newRow("tile data for non-board") << frame(38, 0xc0, 0, w + u32(1) + u32(2));
    QTest::newRow("release cut") << frame(15, 0xc0, 0, hex("02"));
    QTest::newRow("release of unknown") << frame(15, 0xc0, 0, u32(999));
    QTest::newRow("destroyed cut") << frame(28, 0xc0, 0, hex("0200"));
    // Handle 7 belongs to no table model in this session, so the table messages from here on have
    // no receiver.
    QTest::newRow("table headers unknown") << frame(21, 0xc0, 0, u32(7) + i32(1) + byteString("a"));
    QTest::newRow("table headers cut") << frame(21, 0xc0, 0, hex("07"));
    QTest::newRow("table rows unknown") << frame(22, 0xc0, 0, u32(7) + i32(5));
    QTest::newRow("table region unknown") << frame(24, 0xc0, 0, u32(7) + u32(0) + u32(0xffffffff) + u32(0) + u32(0xffffffff));
    QTest::newRow("server log without model") << frame(5, 0xc0, 0, i32(0) + i32(1));
  }

  void malformedFrames()
  {
    QFETCH(QByteArray, bytes);

    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    // The mirrors are fetched before the bad frame, and the raw pointers below stay valid as long
    // as world is held.
    ObjectPtr world = session.connection->world();
    auto* counter = world->getProperty(QStringLiteral("counter"));
    auto* clock = world->getObjectProperty(QStringLiteral("clock"));
    auto* addresses = world->getVectorProperty(QStringLiteral("addresses"));
    auto* trains = world->getVectorProperty(QStringLiteral("trains"));
    // Signals are watched as well as values, because a frame that sets the same value again would
    // leave no other trace.
    QSignalSpy counterChanged(counter, &BaseProperty::valueChanged);
    QSignalSpy clockChanged(clock, &BaseProperty::valueChanged);
    QSignalSpy addressesChanged(addresses, &BaseProperty::valueChanged);
    QSignalSpy trainsChanged(trains, &BaseProperty::valueChanged);
    QSignalSpy attributeChanged(counter, &InterfaceItem::attributeChanged);
    QSignalSpy fired(world->getEvent(QStringLiteral("changed")), &Event::fired);
    QSignalSpy dead(world.get(), &Object::dead);
    QSignalSpy stateChanged(session.connection.get(), &Connection::stateChanged);
    const auto count = session.connection->receiveCount(SampleWorld::worldHandle);
    // A copy from before the frame, to be compared as a whole afterwards.
    const auto attributes = counter->attributes();

    session.server.sendRaw(bytes);
    // a round trip after the frame: the connection still works
    QVERIFY(session.getObject(QStringLiteral("clock")));

    QCOMPARE(session.connection->state(), State::Connected);
    QCOMPARE(stateChanged.count(), 0);
    // The sample world's own values: counter 12, the clock's id and three elements in each vector.
    QCOMPARE(counter->toInt(), 12);
    QCOMPARE(clock->objectId(), QStringLiteral("clock"));
    QCOMPARE(addresses->size(), 3);
    QCOMPARE(trains->size(), 3);
    QCOMPARE(counterChanged.count(), 0);
    QCOMPARE(clockChanged.count(), 0);
    QCOMPARE(addressesChanged.count(), 0);
    QCOMPARE(trainsChanged.count(), 0);
    QCOMPARE(attributeChanged.count(), 0);
    QCOMPARE(counter->attributes(), attributes);
    QCOMPARE(fired.count(), 0);
    QCOMPARE(dead.count(), 0);
    // Release and destroy frames are among the rows, so the registry must still hold the same
    // mirror under its handle.
    QCOMPARE(session.connection->liveObject(SampleWorld::worldHandle), world);
    // EventFired and TileDataChanged for a live mirror count as a receipt, even when their body is bad
    QVERIFY(session.connection->receiveCount(SampleWorld::worldHandle) - count <= 1);
  }

  void textFramesAreIgnored()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    // The protocol uses binary WebSocket frames, so a text frame has no meaning and must not
    // disturb the session.
    session.server.sendText(QStringLiteral("hello"));
    QVERIFY(session.getObject(QStringLiteral("clock")));
    QCOMPARE(session.connection->state(), State::Connected);
  }

  void framesLongerThanTheirMessage()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    QVERIFY(session.start());
    auto* counter = session.connection->world()->getProperty(QStringLiteral("counter"));
    QSignalSpy changed(counter, &BaseProperty::valueChanged);
    // The change is made in the test world and comes back as a message. That way it can be sent
    // with extra bytes attached.
    auto echo = session.world.change(SampleWorld::worldHandle, QStringLiteral("counter"), 40);
    // The frame is four bytes longer than its header says. The surplus is ignored, whereas a frame
    // that is too short is dropped, as the rows above show.
    session.server.sendRaw(echo->toByteArray() + hex("deadbeef"));
    QVERIFY(changed.wait(10000));
    QCOMPARE(counter->toInt(), 40);
  }

  void destroyedConnectionLeavesNoSocket()
  {
    TestServer server;
    TestWorld world;
    // Without a world the mirrors that refer back to the connection come down to the root object.
    SampleWorld::fill(world, QString());
    server.serve(world);
    QVERIFY(server.listen());
    QSignalSpy gone(&server, &TestServer::clientDisconnected);
    {
      auto connection = std::make_shared<Connection>();
      connection->connectToHost(server.url(), QStringLiteral("user"), QString());
      QTRY_COMPARE_WITH_TIMEOUT(connection->state(), State::Connected, 10000);
      // the root object holds the connection until the session ends
      QVERIFY(connection.use_count() > 1);
      connection->disconnectFromHost();
      QTRY_COMPARE_WITH_TIMEOUT(connection->state(), State::Disconnected, 10000);
      // Back to one owner, so the end of the block really destroys the connection.
      QCOMPARE(connection.use_count(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 10000);

    // destroyed while open: the socket goes with it, and what the server
    // still sends reaches nothing
    server.clearFrames();
    // With the old frames cleared, the wait below cannot be satisfied by the first login. Without
    // a login handler the client stays in Authenticating until the test replies itself.
    server.clearHandler(Message::Command::Login);
    {
      auto connection = std::make_shared<Connection>();
      connection->connectToHost(server.url(), QStringLiteral("user"), QString());
      QVERIFY(server.waitForFrame(Message::Command::Login));
      QCOMPARE(connection->state(), State::Authenticating);
      const auto login = server.frames(Message::Command::Login).first();
      // The reply and the event go out just before the block ends, and the client does not wait
      // for them, so it is destroyed with data still under way.
      server.reply(login);
      server.pushEvent(Message::Command::ObjectDestroyed, [](Message& m) { m.write<uint32_t>(1); });
    }
    // The second disconnect shows that the socket was closed by the destruction alone, without
    // disconnectFromHost().
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 2, 10000);
  }

  void lastReferenceDroppedOnRefusedLogin()
  {
    // a dialog that lets go of the connection when the login is refused
    // does so inside the frame that carried the refusal
    TestServer server;
    TestWorld world;
    SampleWorld::fill(world);
    server.serve(world);
    server.policy().acceptLogin = false;
    QVERIFY(server.listen());
    auto connection = std::make_shared<Connection>();
    // Watches the lifetime without prolonging it.
    std::weak_ptr<Connection> weak = connection;
    QObject::connect(connection.get(), &Connection::stateChanged, connection.get(),
      [&connection]()
      {
        // The pointer is tested first because the state can change again after the reset, and this
        // lambda would then read through an empty pointer.
        if(connection && connection->state() == State::AuthenticationFailed)
          connection.reset();
      });
    connection->connectToHost(server.url(), QStringLiteral("user"), QString());
    // The reset happens while the connection is still handling the refusal, so the object has to
    // stay usable until that work has returned.
    QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 10000);
    // the socket closes once the frame is done
    QTRY_VERIFY_WITH_TIMEOUT(!server.hasClient(), 10000);
  }

  void lastReferenceDroppedInsideDispatch()
  {
    // the only holder of the connection lets go inside a reply callback
    TestServer server;
    TestWorld world;
    SampleWorld::fill(world);
    server.serve(world);
    QVERIFY(server.listen());
    auto connection = std::make_shared<Connection>();
    std::weak_ptr<Connection> weak = connection;
    connection->connectToHost(server.url(), QStringLiteral("user"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(connection->state(), State::Connected, 10000);
    // Connected once the session is up, so the lambda does not see the states of the login.
    QObject::connect(connection.get(), &Connection::stateChanged, connection.get(),
      [&connection]()
      {
        // The reference is dropped inside the stateChanged signal for Disconnected, while the
        // connection is still busy ending its session and releasing its mirrors.
        if(connection && connection->state() == State::Disconnected)
          connection.reset();
      });
    connection->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 10000);
    // The test's event loop may end before a deferred deletion is carried out, so it is forced
    // here. A socket that refers to the destroyed connection would then show up in this test and
    // not in a later one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the socket's deferred deletion
  }
};

// Creates the application object with the event loop that sockets and signal spies need. The moc
// output follows because the test class is defined in this source file.
QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
