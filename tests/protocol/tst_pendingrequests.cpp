/*
 * Checks that a request ends once, by its reply, an error, an unreadable reply or a cancel, and
 * that nothing stays pending or held on the server afterwards. The main test crosses the kinds of
 * request with the ways to end; it swaps the server's handler for the command so that one chosen
 * request id gets special treatment and other frames pass through. PendingRequest handles stand
 * for the requester: destroying or reassigning one cancels what it still holds. The other tests
 * cover a fetch after a cancelled reply, reuse of ids after they wrap, and moving, assigning and
 * outliving a handle.
 */
#include <QSignalSpy>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

#include "mirror/board.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/tablemodel.hpp"
#include "mirrorserver.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/pendingrequest.hpp"
#include "requestserver.hpp"

namespace
{

// The ways of asking that the main test runs through. CallBool and CallObject send the same
// command but read different results, so each needs its own unreadable reply and its own count of
// objects.
enum class Kind
{
  Object,
  Range,
  PropertyObject,
  CallBool,
  CallObject,
  TableModel,
  TileData,
  DiagnosticReport,
};

// In the first three the server answers a request that is still wanted. In the last three the
// requester gives up, and the server still answers, so the client has to deal with a reply nobody
// waits for.
enum class Ending
{
  Reply,
  Error,
  Malformed,
  CancelBeforeReply,
  CancelWhileReplyOnItsWay,
  RequesterDestroyed,
};

constexpr uint32_t boardHandle = 50;
constexpr uint32_t tableHandle = 70;
// The second train, so objectsOf(Kind::TileData) names it "train_2".
constexpr uint32_t tileObjectHandle = SampleWorld::firstTrainHandle + 1;
constexpr uint32_t errorCode = 4000077;

// A sample world with a board whose one tile carries train_2, a table on the
// world object and a world method for each typed call.
struct Fixture
{
  MirrorSession session;
  // Declared after session, since it is built from the session's server and world and members are
  // constructed in order of declaration.
  RequestServer requests{session.server, session.world};

  // Registers the board, tile, table and methods first and starts the session last, so the client
  // does not connect to a half-filled world.
  bool start()
  {
    session.world.add(ObjectDescription(boardHandle, QStringLiteral("board"), {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("board_1"))}));
    session.mirror.tiles[boardHandle] = {MirrorServer::Tile{0, 0, (1u << 4) | 1u, tileObjectHandle}};
    MirrorServer::Table table;
    table.handle = tableHandle;
    table.classId = QStringLiteral("table");
    table.headers = {QStringLiteral("id")};
    session.mirror.tables[SampleWorld::worldHandle] = table;
    requests.setMethod(SampleWorld::worldHandle, QStringLiteral("stop"), [](const RequestServer::Call&) { return RequestServer::Result::boolean(true); });
    // Returns the same third train on each call and does not add one, so the test knows the handle
    // and the id "train_3" in advance.
    requests.setMethod(SampleWorld::worldHandle, QStringLiteral("create_train"),
      [](const RequestServer::Call&) { return RequestServer::Result::object(SampleWorld::firstTrainHandle + 2); });
    requests.serverInfo = "info";
    return session.start();
  }

  Connection& connection() { return *session.connection; }
  ObjectPtr world() { return session.connection->world(); }
};

// Tells the main test which handler to replace and which frame to wait for. The switch has no
// default, so a compiler can warn when a new Kind is not handled; Invalid is left for values
// outside the enum.
Message::Command commandOf(Kind kind)
{
  switch(kind)
  {
    case Kind::Object:
      return Message::Command::GetObject;
    case Kind::Range:
      return Message::Command::GetVectorPropertyObjects;
    case Kind::PropertyObject:
      return Message::Command::GetObjectPropertyObject;
    case Kind::CallBool:
    case Kind::CallObject:
      return Message::Command::CallMethod;
    case Kind::TableModel:
      return Message::Command::GetTableModel;
    case Kind::TileData:
      return Message::Command::GetTileData;
    case Kind::DiagnosticReport:
      return Message::Command::GetServerDiagnosticReport;
  }
  return Message::Command::Invalid;
}

//! The objects a full reply of the kind carries, by handle and id.
QList<QPair<uint32_t, QString>> objectsOf(Kind kind)
{
  switch(kind)
  {
    case Kind::Object:
      return {{SampleWorld::firstTrainHandle, QStringLiteral("train_1")}};
    case Kind::Range:
      return {{SampleWorld::firstTrainHandle, QStringLiteral("train_1")}, {SampleWorld::firstTrainHandle + 1, QStringLiteral("train_2")}};
    case Kind::PropertyObject:
      return {{SampleWorld::clockHandle, QStringLiteral("clock")}};
    case Kind::CallObject:
      return {{SampleWorld::firstTrainHandle + 2, QStringLiteral("train_3")}};
    case Kind::TileData:
      return {{tileObjectHandle, QStringLiteral("train_2")}};
    // Kinds that bring no objects give an empty list, so the loops that check release and
    // refetching have nothing to do for them.
    default:
      return {};
  }
}

// True where the callback must not run. The main test also uses it to decide that a held reply has
// to be sent.
bool isCancel(Ending ending)
{
  return ending == Ending::CancelBeforeReply || ending == Ending::CancelWhileReplyOnItsWay || ending == Ending::RequesterDestroyed;
}
}

// Lets QTest carry the enums in its data columns, which store values as QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Ending)

class PendingRequestsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Crosses 8 kinds with 6 endings into 48 rows, named like "table model, malformed".
  void everyRequestEndsOnce_data()
  {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Ending>("ending");

    const std::pair<const char*, Kind> kinds[] = {
      {"object", Kind::Object},
      {"range", Kind::Range},
      {"property object", Kind::PropertyObject},
      {"typed call, bool", Kind::CallBool},
      {"typed call, object", Kind::CallObject},
      {"table model", Kind::TableModel},
      {"tile data", Kind::TileData},
      {"diagnostic report", Kind::DiagnosticReport},
    };
    const std::pair<const char*, Ending> endings[] = {
      {"reply", Ending::Reply},
      {"error", Ending::Error},
      {"malformed", Ending::Malformed},
      {"cancel before the reply", Ending::CancelBeforeReply},
      {"cancel while the reply is on its way", Ending::CancelWhileReplyOnItsWay},
      {"requester destroyed", Ending::RequesterDestroyed},
    };
    for(const auto& [kindName, kind] : kinds)
      for(const auto& [endingName, ending] : endings)
        QTest::addRow("%s, %s", kindName, endingName) << kind << ending;
  }

  // Sends one request of the given kind, ends it as the row says, then checks the callback count,
  // the error, the pending count and the server's record of what the client holds. The last step
  // fetches the objects again, which would fail if a dropped reply had left client and server in
  // disagreement.
  void everyRequestEndsOnce()
  {
    QFETCH(Kind, kind);
    QFETCH(Ending, ending);

    Fixture f;
    QVERIFY(f.start());
    const ObjectPtr world = f.world();
    QVERIFY(world);
    std::shared_ptr<Board> board;
    if(kind == Kind::TileData)
    {
      board = f.session.fetch<Board>(QStringLiteral("board_1"));
      QVERIFY(board);
    }

    // the server answers the request under test as the ending says; every
    // other request as it always does
    const Message::Command command = commandOf(kind);
    // Taken before setHandler replaces it, as the new handler passes on to it whatever it does not
    // treat itself.
    const TestServer::Handler served = f.session.server.handler(command);
    QVERIFY(served);
    // No request has the id -1, so until the request under test is made the handler serves each
    // frame as usual. The lambda reads this by reference and sees the real id once it is set.
    int target = -1;
    // Requests whose answer is put off until the test has cancelled, or is about to.
    QList<TestServer::Frame> held;
    f.session.server.setHandler(command,
      [&](const TestServer::Frame& frame)
      {
        if(frame.requestId != target)
          served(frame);
        else if(ending == Ending::Error)
          f.session.server.replyError(frame, errorCode, {QStringLiteral("refused")});
        else if(ending == Ending::Malformed)
        {
          // a bool needs one byte; everything else a block longer than what follows
          Message reply(frame.command, Message::Type::Response, frame.requestId);
          if(kind != Kind::CallBool)
            reply.write<uint32_t>(16);
          f.session.server.send(reply);
        }
        else if(ending == Ending::Reply)
          served(frame);
        else
          held.append(frame);
      });

    int calls = 0;
    std::optional<Error> error;
    std::vector<ObjectPtr> results;
    std::shared_ptr<TableModel> model;
    // Shared by the callbacks of all kinds but tile data, so that calls counts any run, with or
    // without an error.
    auto note = [&](std::optional<const Error> e)
    {
      ++calls;
      if(e)
        error.emplace(*e);
    };
    auto noteObject = [&](const ObjectPtr& o, std::optional<const Error> e)
    {
      if(o)
        results.push_back(o);
      note(e);
    };

    switch(kind)
    {
      case Kind::Object:
        target = f.connection().getObject(QStringLiteral("train_1"), noteObject);
        break;
      case Kind::Range:
        // Both ends of the range count: 0 to 1 asks for two objects, train_1 and train_2.
        target = f.connection().getObjects(*world->getObjectVectorProperty(QStringLiteral("trains")), 0, 1,
          [&](const std::vector<ObjectPtr>& o, std::optional<const Error> e)
          {
            results = o;
            note(e);
          });
        break;
      case Kind::PropertyObject:
        target = f.connection().getObject(*world->getObjectProperty(QStringLiteral("clock")), noteObject);
        break;
      case Kind::CallBool:
        target = callMethodR<bool>(*world->getMethod(QStringLiteral("stop")), [&](const bool&, std::optional<const Error> e) { note(e); });
        break;
      case Kind::CallObject:
        target = callMethodR<ObjectPtr>(*world->getMethod(QStringLiteral("create_train")), noteObject);
        break;
      case Kind::TableModel:
        target = f.connection().getTableModel(world,
          [&](const std::shared_ptr<TableModel>& m, std::optional<const Error> e)
          {
            model = m;
            note(e);
          });
        break;
      case Kind::TileData:
        // the board is the requester; its reply shows as one tileDataChanged
        QObject::connect(board.get(), &Board::tileDataChanged, [&] { ++calls; });
        // The call gives no id back, so the test asks the board for the one it is waiting on.
        board->getTileData();
        target = board->tileDataRequestId();
        break;
      case Kind::DiagnosticReport:
        target = f.connection().getServerDiagnosticReport([&](const QString&, const QString&, const QByteArray&, std::optional<const Error> e) { note(e); });
        break;
    }
    QVERIFY(target >= 0);
    // Takes hold of a request that is already on its way. For tile data the board has a handle on
    // the same id too, so there are two to drop in the destroyed case.
    auto requester = std::make_unique<PendingRequest>(f.connection(), target);
    QVERIFY(requester->isPending());
    QCOMPARE(requester->id(), target);

    if(ending == Ending::CancelBeforeReply)
      requester->cancel();
    else if(ending == Ending::RequesterDestroyed)
    {
      requester.reset();
      board.reset(); // the board's own handle cancels its download
    }
    // Holds for the cancelled kinds as well: a cancel on the client does not keep the request from
    // reaching the server.
    QVERIFY(f.session.server.waitForFrame(command));
    if(ending == Ending::CancelWhileReplyOnItsWay)
    {
      QTRY_COMPARE(held.size(), 1);
      // No event loop runs between sending this reply and the cancel below, so the client cannot
      // have read it yet.
      served(held.takeFirst());
      // sent, not yet dispatched: the client cancels by id
      f.connection().cancelRequest(target);
    }
    else if(isCancel(ending))
    {
      // The cancel came long before; the reply is sent now to an id the client has given up.
      QTRY_COMPARE(held.size(), 1);
      served(held.takeFirst());
    }
    // The first trip brings in the reply under test; the second leaves time for a repeated
    // callback to show before the calls are counted.
    QVERIFY(f.session.roundTrip());
    QVERIFY(f.session.roundTrip());

    // the callback ran exactly once, or never after a cancel
    const bool tileError = kind == Kind::TileData && ending == Ending::Error;
    QCOMPARE(calls, isCancel(ending) || tileError ? 0 : 1);
    if(requester)
      QVERIFY(!requester->isPending());
    QCOMPARE(f.connection().pendingRequestCount(), 0);
    if(kind != Kind::TileData)
    {
      // A server error must arrive with the server's own code, an unreadable reply with the
      // client's code, and a good reply with none, written here as 0.
      const uint32_t expected = ending == Ending::Error ? errorCode : ending == Ending::Malformed ? Error::malformedReplyCode : 0;
      QCOMPARE(error ? error->code : 0u, isCancel(ending) ? 0u : expected);
    }
    if(ending == Ending::Reply)
      QCOMPARE(static_cast<int>(kind == Kind::TileData ? board->tileObjects().size() : results.size()), static_cast<int>(objectsOf(kind).size()));

    // everything the server sent is released, with the counts it sent
    const bool tableOpened = ending == Ending::Reply || isCancel(ending);
    // Drops the test's own references first, as the mirrors would otherwise stay alive and their
    // handles stay held.
    results.clear();
    model.reset();
    board.reset();
    // The server learns of a release by message, so this has to wait and cannot check at once.
    for(const auto& [handle, id] : objectsOf(kind))
      QTRY_VERIFY2(!f.session.world.clientHolds(handle), qPrintable(id));
    if(kind == Kind::TableModel)
      QTRY_COMPARE(f.session.mirror.releasedTables(), tableOpened ? QList<uint32_t>{tableHandle} : QList<uint32_t>{});

    // and fetched again in full
    for(const auto& [handle, id] : objectsOf(kind))
    {
      const ObjectPtr again = f.session.getObject(id);
      QVERIFY2(again, qPrintable(id));
      QCOMPARE(again->handle(), handle);
      QCOMPARE(again->getPropertyValueString(QStringLiteral("id"), {}), id);
    }
  }

  void aCancelledReplyDoesNotBlockTheNextFetch()
  {
    // the reply of a cancelled typed call arrives before the next fetch of
    // its object is sent: that fetch brings only the handle, of a mirror the
    // cancelled reply made
    Fixture f;
    QVERIFY(f.start());
    f.session.server.policy().confirmReleases = false;
    // The callback must not run at all; QFAIL turns any run into a failure.
    const int id = callMethodR<ObjectPtr>(*f.world()->getMethod(QStringLiteral("create_train")), [](const ObjectPtr&, std::optional<const Error>) { QFAIL("cancelled"); });
    f.connection().cancelRequest(id);
    QVERIFY(f.session.roundTrip());
    // The reply was dropped by the client, yet the server still counts train_3 as held. This is
    // the state the next fetch has to cope with.
    QVERIFY(f.session.world.clientHolds(SampleWorld::firstTrainHandle + 2));
    const ObjectPtr train = f.session.getObject(QStringLiteral("train_3"));
    QVERIFY(train);
    // Reads a property other than the id, to show that the mirror has its content and is not just
    // a bare handle.
    QCOMPARE(train->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("TRAIN_3"));
  }

  void handlesNeverCancelAnotherRequest()
  {
    // 70,000 requests wrap the 16-bit ids; each requester keeps its handle
    // after its reply and some go while their request is pending
    Fixture f;
    QVERIFY(f.start());
    constexpr int total = 70000;
    constexpr int batch = 500;
    int ended = 0;
    // One slot for each 16-bit id. With 70,000 requests the last 4,464 come back to a slot that
    // was used before.
    std::vector<std::unique_ptr<PendingRequest>> kept(0x10000);
    std::vector<int> calls(total, 0);
    for(int i = 0; i < total; ++i)
    {
      const int id = f.connection().getObject(QStringLiteral("clock"),
        [&, i](const ObjectPtr& object, std::optional<const Error>)
        {
          // On failure this leaves only the lambda, before ended is raised, so the wait for the
          // batch fails as well.
          QVERIFY(object);
          ++calls[i];
          ++ended;
        });
      // the handle an earlier requester kept for this id goes now: its
      // request ended long ago, so the new one must stay pending
      auto& slot = kept[static_cast<size_t>(id)];
      // The new handle is built before the old one in the slot is destroyed. The old destructor
      // therefore runs while a new request with the same id is pending, and must not cancel it.
      slot = std::make_unique<PendingRequest>(f.connection(), id);
      QVERIFY(slot->isPending());
      // Every 97th request, starting with 0, is cancelled. Its callback will not run, so ended is
      // raised by hand; if it ran after all, calls[i] would go from -1 to 0 and fail the last
      // check.
      if(i % 97 == 0)
      {
        slot.reset(); // goes while its request is pending
        calls[i] = -1;
        ++ended;
      }
      // Waits at i = 499, 999 and so on. At most 500 requests are open at a time, far fewer than
      // there are ids, so an id does not come round while it is in use.
      if(i % batch == batch - 1)
        QVERIFY(waitUntil([&] { return ended == i + 1; }, 30000));
    }
    QVERIFY(waitUntil([&] { return ended == total; }, 60000));
    QVERIFY(f.session.roundTrip());
    for(int i = 0; i < total; ++i)
      QVERIFY2(calls[i] == (i % 97 == 0 ? -1 : 1), qPrintable(QString::number(i)));
    QCOMPARE(f.connection().pendingRequestCount(), 0);
  }

  void handleBasics()
  {
    Fixture f;
    QVERIFY(f.start());
    // nothing to hold: an id that is not pending, or none at all
    QVERIFY(!PendingRequest(f.connection(), -1).isPending());
    // Cut to 16 bits this would be 4464, so it must be refused as it stands and not matched to
    // some other request.
    QVERIFY(!PendingRequest(f.connection(), 70000).isPending());
    QVERIFY(!PendingRequest(f.connection(), 1234).isPending());
    QCOMPARE(PendingRequest().id(), -1);

    // a moved handle hands its request over; assigning cancels what it held
    f.session.server.holdReplies(Message::Command::GetObject);
    int calls = 0;
    auto count = [&](const ObjectPtr&, std::optional<const Error>) { ++calls; };
    // This form passes the shared pointer, the others a reference; both must work.
    PendingRequest first(f.session.connection, f.connection().getObject(QStringLiteral("clock"), count));
    PendingRequest moved(std::move(first));
    // Looking at a moved-from handle is intended: it must have let go of the request, or two
    // handles would own one.
    QVERIFY(!first.isPending());
    QVERIFY(moved.isPending());
    // The right side sends its request first, then the assignment cancels the one for "clock". One
    // request is left pending, though the server receives both.
    moved = PendingRequest(f.connection(), f.connection().getObject(QStringLiteral("world"), count));
    QVERIFY(moved.isPending());
    QCOMPARE(f.connection().pendingRequestCount(), 1);
    QTRY_COMPARE(f.session.server.heldCount(Message::Command::GetObject), 2);
    f.session.server.holdReplies(Message::Command::GetObject, false);
    f.session.server.releaseHeld(Message::Command::GetObject);
    // Two replies are released but only the one for "world" has a callback left to run.
    QTRY_COMPARE(calls, 1);
    QVERIFY(!moved.isPending());
    // Once its request has ended, the handle no longer reports the old id.
    QCOMPARE(moved.id(), -1);

    // a handle outliving its connection does nothing
    auto connection = std::make_shared<Connection>();
    auto orphan = std::make_unique<PendingRequest>(*connection, connection->getObject(QStringLiteral("x"), count));
    QVERIFY(orphan->isPending());
    // The handle was given a reference and must not keep the connection alive, or isPending()
    // would still be true below.
    connection.reset();
    QVERIFY(!orphan->isPending());
    // The destructor would cancel a pending request; here it must notice that the connection is
    // gone.
    orphan.reset();
  }
};

QTEST_GUILESS_MAIN(PendingRequestsTest)
#include "tst_pendingrequests.moc"
