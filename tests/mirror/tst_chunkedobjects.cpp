/*
 * Tests fetching a list's elements in ranges of up to 1000, one request after another, with a
 * single callback at the end. A helper builds a list of any length, the request runs against the
 * test server, and the frames recorded there show which ranges were asked for. Outcome counts the
 * callbacks, so a result handed over twice would be noticed. The three tests cover a complete
 * fetch, an error halfway and a request destroyed while its reply is held.
 */
#include <QTest>
#include <memory>
#include <optional>

#include "mirror/chunkedobjectsrequest.hpp"
#include "mirror/object.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"

namespace
{
constexpr uint32_t listHandle = 50;
// Element i gets handle 1000 + i, so the position of an element can be checked from its handle.
// The start lies well above the list's own handle 50.
constexpr uint32_t firstElement = 1000;

//! A list object whose "items" name count objects.
void addList(TestWorld& world, int count)
{
  QStringList ids;
  for(int i = 0; i < count; ++i)
  {
    ids.append(QStringLiteral("element_%1").arg(i));
    world.add(ObjectDescription(firstElement + static_cast<uint32_t>(i), QStringLiteral("element"),
      {ItemDescription::property(QStringLiteral("id"), ValueType::String, ids.last())}));
  }
  // The list names its elements by id, in the order they were created, and that order is what the
  // fetched vector has to reproduce.
  world.add(ObjectDescription(listHandle, QStringLiteral("list"),
    {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("list")), ItemDescription::objectVectorProperty(QStringLiteral("items"), ids)}));
}

//! "first-last" of each range the server was asked for.
QStringList ranges(const TestServer& server)
{
  QStringList result;
  for(const auto& frame : server.frames(Message::Command::GetVectorPropertyObjects))
  {
    auto message = frame.message();
    // The object handle and the property name come before the range and are read only to move past
    // them; leaving one out would shift every later value.
    message->read<uint32_t>();
    message->read<QByteArray>();
    const auto first = message->read<uint32_t>();
    const auto last = message->read<uint32_t>();
    result.append(QStringLiteral("%1-%2").arg(first).arg(last));
  }
  return result;
}

// The callback captures this, so an Outcome must outlive the request it started. The tests declare
// it before the request, which destroys it after.
struct Outcome
{
  int calls = 0;
  std::vector<ObjectPtr> objects;
  std::optional<Error> error;

  //! Starts the request on the list's "items", recording what it hands over.
  void start(ChunkedObjectsRequest& request, const ObjectPtr& list)
  {
    request.start(list, *list->getObjectVectorProperty(QStringLiteral("items")),
      [this](const std::vector<ObjectPtr>& result, std::optional<const Error> e)
      {
        // Counted instead of flagged, so that a second callback shows up.
        ++calls;
        objects = result;
        if(e)
          error.emplace(*e);
      });
  }
};
}

// An object vector fetched in bounded ranges, one request at a time, and
// handed over once.
class ChunkedObjectsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void rangesInOrder_data()
  {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("one element") << 1 << QStringList{"0-0"};
    QTest::newRow("exactly one range") << 1000 << QStringList{"0-999"};
    // Both ends of a range are inclusive: 0-999 is 1000 elements. The last range stops at the
    // final index, 2499, and is not padded to full size.
    QTest::newRow("two and a half ranges") << 2500 << QStringList{"0-999", "1000-1999", "2000-2499"};
  }

  void rangesInOrder()
  {
    QFETCH(int, count);
    QFETCH(QStringList, asked);

    TestSession session;
    SampleWorld::fill(session.world);
    addList(session.world, count);
    QVERIFY(session.start());
    const ObjectPtr list = session.getObject(QStringLiteral("list"));
    QVERIFY(list);

    Outcome outcome;
    ChunkedObjectsRequest request;
    outcome.start(request, list);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 30000);
    QVERIFY(!outcome.error);
    QVERIFY(!request.isPending());
    QCOMPARE(outcome.objects.size(), static_cast<size_t>(count));
    for(int i = 0; i < count; ++i)
      QCOMPARE(outcome.objects[static_cast<size_t>(i)]->handle(), firstElement + static_cast<uint32_t>(i));
    // With exactly 1000 elements one range must do; a further request for an empty range would
    // appear in this list.
    QCOMPARE(ranges(session.server), asked);
    // A late second callback or another request would need traffic; the round trip gives it time
    // before the count is checked again.
    QVERIFY(TestSession::roundTrip(*session.connection));
    QCOMPARE(outcome.calls, 1);
  }

  void errorEndsTheFetch()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    addList(session.world, 2500);
    QVERIFY(session.start());
    const ObjectPtr list = session.getObject(QStringLiteral("list"));
    QVERIFY(list);
    // The regular handler is kept before it is replaced, so the first range can still be answered
    // normally.
    const auto serve = session.server.handler(Message::Command::GetVectorPropertyObjects);
    session.server.setHandler(Message::Command::GetVectorPropertyObjects,
      [&](const TestServer::Frame& frame)
      {
        // The frame being handled is already in the recorded list, so a size of 2 means the second
        // range, 1000-1999.
        if(session.server.frames(Message::Command::GetVectorPropertyObjects).size() == 2)
          session.server.replyError(frame, 4000005, {QStringLiteral("items")});
        else
          serve(frame);
      });

    Outcome outcome;
    ChunkedObjectsRequest request;
    outcome.start(request, list);
    QTRY_COMPARE(outcome.calls, 1);
    QVERIFY(outcome.error);
    // The first 1000 objects had arrived by then, but an error hands over none of them: a caller
    // gets the whole vector or nothing.
    QVERIFY(outcome.objects.empty());
    QVERIFY(TestSession::roundTrip(*session.connection));
    // The third range, 2000-2499, must not be asked for after the error.
    QCOMPARE(ranges(session.server), (QStringList{"0-999", "1000-1999"}));
    QCOMPARE(outcome.calls, 1);
  }

  void endingWithdrawsTheRequest()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    // 1500 elements need two ranges, so a request that lived on after its scope would send a
    // second one and be caught by the last check.
    addList(session.world, 1500);
    QVERIFY(session.start());
    const ObjectPtr list = session.getObject(QStringLiteral("list"));
    QVERIFY(list);
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects);

    int calls = 0;
    {
      // The scope ends the request's life while its reply is still held at the server. The wait
      // inside makes sure the request was sent first.
      ChunkedObjectsRequest request;
      request.start(list, *list->getObjectVectorProperty(QStringLiteral("items")), [&calls](const std::vector<ObjectPtr>&, std::optional<const Error>) { ++calls; });
      QTRY_COMPARE(session.count(Message::Command::GetVectorPropertyObjects), 1);
      QVERIFY(request.isPending());
    }
    // the reply comes after all, and finds nobody
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session.server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    QVERIFY(TestSession::roundTrip(*session.connection));
    QCOMPARE(calls, 0);
    QCOMPARE(session.count(Message::Command::GetVectorPropertyObjects), 1);
  }
};

QTEST_MAIN(ChunkedObjectsTest)
#include "tst_chunkedobjects.moc"
