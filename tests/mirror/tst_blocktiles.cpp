/*
 * Checks the client objects for block tiles, train statuses and NX buttons against a server whose
 * world each test fills before start(). A tile resolves a non-empty "trains" list with one vector
 * request, each status resolves its own train with an object request, and the results are
 * announced by trainsChanged() and changed(). Tests push property changes, hold replies to create
 * requests in flight, and count requests to show what was or was not asked. A round trip comes
 * before most checks that nothing was sent, and the spies are mostly created after the first
 * resolution has settled, so that its signals are not counted.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "mirror/blockrailtile.hpp"
#include "mirror/nxbuttonrailtile.hpp"
#include "mirror/trainblockstatus.hpp"
#include "mirrorserver.hpp"

using Item = ItemDescription;

namespace
{
// Statuses count up from 70, so index 0 is handle 70 and index 1 is handle 71. Further tiles in
// the tests use 80 and 81 to stay clear of them.
constexpr uint32_t blockHandle = 60;
constexpr uint32_t firstStatusHandle = 70;

ObjectDescription block(const QStringList& trains)
{
  return ObjectDescription(blockHandle, QStringLiteral("board_tile.rail.block"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("block_1")),
      Item::objectVectorProperty(QStringLiteral("trains"), trains),
    });
}

// The index counts from 0 but the texts from 1: status(1, "train_2", 2) has handle 71, id
// "status_2", identification "ID2" and direction 2, which the tests read as TowardsB.
ObjectDescription status(uint32_t index, const QString& train, qint64 direction = 1)
{
  return ObjectDescription(firstStatusHandle + index, QStringLiteral("train_block_status"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("status_%1").arg(index + 1)),
      Item::enumProperty(QStringLiteral("direction"), QStringLiteral("block_train_direction"), direction),
      Item::property(QStringLiteral("identification"), ValueType::String, QStringLiteral("ID%1").arg(index + 1)),
      Item::objectProperty(QStringLiteral("train"), train),
    });
}

//! A block with two train statuses in the world; statuses refer to train_1 and train_2.
void describe(TestWorld& world, const QStringList& trains)
{
  world.add(block(trains));
  // Both statuses are added whatever the block lists, so a later push can name one that was not in
  // the list at the start.
  world.add(status(0, QStringLiteral("train_1")));
  world.add(status(1, QStringLiteral("train_2"), 2));
}

// A null object becomes handle 0, so it shows up as a difference in a comparison instead of being
// dereferenced.
QList<uint32_t> handles(const std::vector<ObjectPtr>& objects)
{
  QList<uint32_t> result;
  for(const auto& object : objects)
    result.append(object ? object->handle() : 0);
  return result;
}

//! Waits until the block lists count statuses and each has resolved its train,
//! so no status signal is still to come.
bool settled(const BlockRailTile& tile, size_t count)
{
  return waitUntil(
    [&]
    {
      // Only the size is compared, so this is already true when the old list has the same length.
      // To wait for one status replacing another, use the signal instead.
      if(tile.trains().size() != count)
        return false;
      for(const auto& object : tile.trains())
      {
        // A null entry or an object of another class fails the cast and keeps the wait going until
        // it gives up.
        auto* status = dynamic_cast<TrainBlockStatus*>(object.get());
        if(!status || !status->train())
          return false;
      }
      return true;
    });
}

// These must match the ids that status() builds for index 0 and 1.
const QString status1 = QStringLiteral("status_1");
const QString status2 = QStringLiteral("status_2");
}

class BlockTilesTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void factoryPicksTheThreeClasses()
  {
    MirrorSession session;
    describe(session.world, {});
    session.world.add(ObjectDescription(80, QStringLiteral("board_tile.rail.nx_button"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("nx"))}));
    // This class id merely starts with that of a block, so it shows that the factory compares the
    // whole id and not a prefix.
    session.world.add(ObjectDescription(81, QStringLiteral("board_tile.rail.block.x"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("other"))}));
    QVERIFY(session.start());
    QVERIFY(session.fetch<BlockRailTile>(QStringLiteral("block_1")));
    QVERIFY(session.fetch<TrainBlockStatus>(status1));
    QVERIFY(session.fetch<NXButtonRailTile>(QStringLiteral("nx")));
    const ObjectPtr other = session.getObject(QStringLiteral("other"));
    QVERIFY(other && !dynamic_cast<BlockRailTile*>(other.get()));
  }

  void emptyTrainsAskForNothing()
  {
    MirrorSession session;
    describe(session.world, {});
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    QVERIFY(tile);
    // A request sent by the fetch would have reached the server by the end of the round trip, so
    // the count of 0 below is final.
    QVERIFY(session.roundTrip());
    QVERIFY(tile->trains().empty());
    QCOMPARE(session.count(Message::Command::GetVectorPropertyObjects), 0);
    QVERIFY(tile->trainsRequestIds().isEmpty());
  }

  void resolvesTheTrainsInOrder()
  {
    MirrorSession session;
    // The statuses are listed in reverse, so the expected handles 71, 70 cannot come from sorting
    // by handle or from the order in the world.
    describe(session.world, {status2, status1});
    QVERIFY(session.start());
    // Holding must begin before the fetch, because creating the tile already sends the request.
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects);
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(session.server.heldCount(Message::Command::GetVectorPropertyObjects), 1, 10000);
    QCOMPARE(tile->trainsRequestIds().size(), 1);

    QSignalSpy changed(tile.get(), &BlockRailTile::trainsChanged);
    // Holding ends first so that requests sent from here on, such as those of the statuses for
    // their trains, are answered as usual.
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session.server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    QVERIFY(changed.wait(10000));
    // Two statuses but one signal, since one reply brings the whole list.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(handles(tile->trains()), (QList<uint32_t>{firstStatusHandle + 1, firstStatusHandle}));
    QVERIFY(tile->trainsRequestIds().isEmpty());

    // elements 0 to size - 1 of "trains"
    const auto request = session.server.frames(Message::Command::GetVectorPropertyObjects).value(0).message();
    // Each read moves on through the message, so the reads must keep the order handle, property
    // name, first index, last index. Two trains give the range 0 to 1.
    QCOMPARE(request->read<uint32_t>(), blockHandle);
    QCOMPARE(request->read<QByteArray>(), QByteArray("trains"));
    QCOMPARE(request->read<uint32_t>(), 0u);
    QCOMPARE(request->read<uint32_t>(), 1u);

    // each status resolves its train
    auto* first = dynamic_cast<TrainBlockStatus*>(tile->trains()[1].get());
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(first->train() != nullptr, 10000);
    // Element 1 is status_1 because of the reversed list, and its train is train_1, the first in
    // the sample world.
    QCOMPARE(first->train()->handle(), SampleWorld::firstTrainHandle);
  }

  void echoesOfTrains()
  {
    MirrorSession session;
    describe(session.world, {status1, status2});
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    // Waiting for the trains as well keeps a late signal from a status out of the spy created
    // next.
    QVERIFY(settled(*tile, 2));
    QSignalSpy changed(tile.get(), &BlockRailTile::trainsChanged);
    // The first resolution has already been counted, so the checks below compare with this number
    // and not with 0.
    const int requests = session.count(Message::Command::GetVectorPropertyObjects);

    // two elements to none: cleared at once, nothing asked
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{}));
    QVERIFY(changed.wait(10000));
    QVERIFY(tile->trains().empty());
    QVERIFY(session.roundTrip());
    QCOMPARE(session.count(Message::Command::GetVectorPropertyObjects), requests);

    // none to one: one request, the signal with its reply
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{status2}));
    QVERIFY(settled(*tile, 1));
    // One signal is for clearing and one for the reply. The status may add another when its own
    // train arrives, so the count has no upper limit.
    QVERIFY(changed.count() >= 2);
    QCOMPARE(session.count(Message::Command::GetVectorPropertyObjects), requests + 1);
    QCOMPARE(handles(tile->trains()), QList<uint32_t>{firstStatusHandle + 1});
  }

  void quickEchoesApplyBothRepliesInOrder()
  {
    MirrorSession session;
    describe(session.world, {status1});
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    QVERIFY(settled(*tile, 1));

    session.server.holdReplies(Message::Command::GetVectorPropertyObjects);
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{status2}));
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{status2, status1}));
    // Both requests must be waiting at the server before the release, or the replies would not
    // follow each other as the test intends.
    QTRY_COMPARE_WITH_TIMEOUT(session.server.heldCount(Message::Command::GetVectorPropertyObjects), 2, 10000);
    // the earlier request is not cancelled: both are pending
    QCOMPARE(tile->trainsRequestIds().size(), 2);

    QList<QList<uint32_t>> seen;
    // A spy would only count the signals; this records what the list held at each of them.
    connect(tile.get(), &BlockRailTile::trainsChanged, this, [&]() { seen.append(handles(tile->trains())); });
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session.server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    QVERIFY(settled(*tile, 2));
    // then a status may still report its train
    QVERIFY(seen.size() >= 2);
    // The first reply gives {71} and the second {71, 70}. Dropping the earlier reply, or applying
    // it last, would change these first two entries. Later ones may come from a status and are
    // left out.
    QCOMPARE(seen.mid(0, 2), (QList<QList<uint32_t>>{{firstStatusHandle + 1}, {firstStatusHandle + 1, firstStatusHandle}}));
    QVERIFY(tile->trainsRequestIds().isEmpty());
  }

  void aStatusIsConnectedOnce()
  {
    MirrorSession session;
    describe(session.world, {status1});
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    QVERIFY(settled(*tile, 1));
    QSignalSpy changed(tile.get(), &BlockRailTile::trainsChanged);
    // the same status arrives in a second reply
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{status1}));
    QVERIFY(changed.wait(10000));
    QCOMPARE(changed.count(), 1);

    // The change is pushed to the status and not to the block, so the tile can only signal it
    // through its connection to the status.
    QVERIFY(session.server.pushChange(firstStatusHandle, QStringLiteral("direction"), 2));
    QVERIFY(changed.wait(10000));
    // Gives a second signal time to arrive before the count is checked.
    QVERIFY(session.roundTrip());
    // One signal for the second reply and one for the direction. Had the tile connected to the
    // status again with that reply, the direction would signal twice and the count would be 3.
    QCOMPARE(changed.count(), 2);
    auto* status = dynamic_cast<TrainBlockStatus*>(tile->trains()[0].get());
    QCOMPARE(status->direction(), BlockTrainDirection::TowardsB);
  }

  void errorReplyEmptiesTheList()
  {
    MirrorSession session;
    describe(session.world, {status1});
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    QVERIFY(settled(*tile, 1));
    QSignalSpy changed(tile.get(), &BlockRailTile::trainsChanged);
    // the server cannot resolve the element
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{QStringLiteral("missing")}));
    QVERIFY(changed.wait(10000));
    // The old status is not kept after the error, and the signal waited for above comes all the
    // same.
    QVERIFY(tile->trains().empty());
    QVERIFY(tile->trainsRequestIds().isEmpty());
  }

  void mistypedPropertiesLeaveDefaults()
  {
    MirrorSession session;
    // Each property tested here has the right name but the wrong kind: integers instead of objects
    // in "trains", and in the status an object, a vector and a plain string where a number, a
    // string and an object belong.
    session.world.add(ObjectDescription(blockHandle, QStringLiteral("board_tile.rail.block"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("block_1")),
        Item::vectorProperty(QStringLiteral("trains"), ValueType::Integer, {1, 2}),
      }));
    session.world.add(ObjectDescription(firstStatusHandle, QStringLiteral("train_block_status"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, status1),
        Item::objectProperty(QStringLiteral("direction"), QStringLiteral("train_1")),
        Item::vectorProperty(QStringLiteral("identification"), ValueType::String, {QStringLiteral("x")}),
        Item::property(QStringLiteral("train"), ValueType::String, QStringLiteral("train_1")),
      }));
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    auto status = session.fetch<TrainBlockStatus>(status1);
    QVERIFY(tile && status);
    // Lets requests sent by mistake reach the server before they are counted below.
    QVERIFY(session.roundTrip());
    QVERIFY(tile->trains().empty());
    QCOMPARE(status->direction(), BlockTrainDirection::Unknown);
    // Null and not just empty: the value was never assigned.
    QVERIFY(status->identification().isNull());
    QVERIFY(!status->train());
    QCOMPARE(session.count(Message::Command::GetVectorPropertyObjects), 0);
    QCOMPARE(session.count(Message::Command::GetObjectPropertyObject), 1); // the world only
  }

  void statusFollowsItsProperties()
  {
    MirrorSession session;
    describe(session.world, {});
    QVERIFY(session.start());
    auto status = session.fetch<TrainBlockStatus>(status2);
    QVERIFY(status);
    QCOMPARE(status->direction(), BlockTrainDirection::TowardsB);
    QCOMPARE(status->identification(), QStringLiteral("ID2"));
    QTRY_VERIFY_WITH_TIMEOUT(status->train() != nullptr, 10000);
    QCOMPARE(status->train()->handle(), SampleWorld::firstTrainHandle + 1);
    // The id of a finished request must be removed, or the status would still seem to be waiting.
    QVERIFY(status->trainRequestIds().isEmpty());

    // The spy starts after the train has arrived, so its count rises by one for each of the four
    // pushes below: identification, direction, new train, no train.
    QSignalSpy changed(status.get(), &TrainBlockStatus::changed);
    QVERIFY(session.server.pushChange(status->handle(), QStringLiteral("identification"), QStringLiteral("ICE 1")));
    QVERIFY(changed.wait(10000));
    QCOMPARE(status->identification(), QStringLiteral("ICE 1"));
    QVERIFY(session.server.pushChange(status->handle(), QStringLiteral("direction"), 0));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
    QCOMPARE(status->direction(), BlockTrainDirection::Unknown);

    // a new train is resolved
    const int requests = session.count(Message::Command::GetObjectPropertyObject);
    QVERIFY(session.server.pushChange(status->handle(), QStringLiteral("train"), QStringLiteral("train_3")));
    // The third signal has to come with the resolved train. If it came as soon as the id changed,
    // the handle checked next would still be that of train_2.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 10000);
    QCOMPARE(status->train()->handle(), SampleWorld::firstTrainHandle + 2);

    // an empty reference drops the train without asking
    QVERIFY(session.server.pushChange(status->handle(), QStringLiteral("train"), QString()));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, 10000);
    QVERIFY(!status->train());
    QVERIFY(session.roundTrip());
    // Only train_3 was asked for; the empty reference added nothing to the count.
    QCOMPARE(session.count(Message::Command::GetObjectPropertyObject), requests + 1);
  }

  void statusWithoutTrainStillAsks()
  {
    // holding no train object, the status asks even for an empty id; the
    // error reply ends with changed() as well
    MirrorSession session;
    session.world.add(status(0, QString()));
    QVERIFY(session.start());
    // start() fetches the world with this same command, so holding may begin only after it, yet
    // before the fetch of the status that sends the request under test.
    session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    auto status = session.fetch<TrainBlockStatus>(status1);
    QVERIFY(status);
    QTRY_COMPARE_WITH_TIMEOUT(session.server.heldCount(Message::Command::GetObjectPropertyObject), 1, 10000);
    QCOMPARE(status->trainRequestIds().size(), 1);
    QSignalSpy changed(status.get(), &TrainBlockStatus::changed);
    session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QVERIFY(changed.wait(10000));
    QVERIFY(!status->train());
    // The error reply also ends the request, so its id must not stay behind.
    QVERIFY(status->trainRequestIds().isEmpty());
  }

  void destroyedTilesDropEveryReply()
  {
    MirrorSession session;
    describe(session.world, {status1});
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    QVERIFY(settled(*tile, 1));
    // A QPointer does not keep its object alive and turns null when the object is destroyed, so it
    // can show that both are really gone.
    QPointer<BlockRailTile> watchTile(tile.get());
    QPointer<TrainBlockStatus> watchStatus(dynamic_cast<TrainBlockStatus*>(tile->trains()[0].get()));
    QTRY_VERIFY_WITH_TIMEOUT(watchStatus->train() != nullptr, 10000);

    // two resolutions of the tile and two of its status in flight
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects);
    session.server.holdReplies(Message::Command::GetObjectPropertyObject);
    // With the replies held, trains() does not change yet. The tile therefore keeps status_1
    // alive, and the two train pushes below still find it.
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{status2}));
    QVERIFY(session.server.pushChange(blockHandle, QStringLiteral("trains"), QVariantList{status2, status1}));
    QVERIFY(session.server.pushChange(firstStatusHandle, QStringLiteral("train"), QStringLiteral("train_2")));
    QVERIFY(session.server.pushChange(firstStatusHandle, QStringLiteral("train"), QStringLiteral("train_3")));
    QTRY_COMPARE_WITH_TIMEOUT(session.server.heldCount(Message::Command::GetVectorPropertyObjects), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(session.server.heldCount(Message::Command::GetObjectPropertyObject), 2, 10000);
    QCOMPARE(watchTile->trainsRequestIds().size(), 2);
    QCOMPARE(watchStatus->trainRequestIds().size(), 2);
    // Taken while all four requests are open, as the base for the check after the tile is
    // destroyed.
    const int pending = session.connection->pendingRequestCount();

    tile.reset();
    QTRY_VERIFY_WITH_TIMEOUT(watchTile.isNull() && watchStatus.isNull(), 10000);
    // The 4 are two vector requests of the tile and two object requests of its status. Both
    // objects must cancel their own when they are destroyed.
    QCOMPARE(session.connection->pendingRequestCount(), pending - 4);

    // The server now answers requests whose owners no longer exist. The round trip at the end
    // makes sure that these replies have been received and that the connection still works.
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session.server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    session.server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    session.server.releaseHeld(Message::Command::GetObjectPropertyObject);
    QVERIFY(session.roundTrip());
  }

  void aTileNeverHoldsItself()
  {
    // a server naming the tile among its own trains, or a status as its own
    // train, must not keep them alive
    MirrorSession session;
    describe(session.world, {QStringLiteral("block_1"), status1});
    // describe() gave status_1 the train train_1. Before the server starts, this makes the status
    // its own train.
    session.world.object(firstStatusHandle)->item(QStringLiteral("train"))->value = status1;
    QVERIFY(session.start());
    auto tile = session.fetch<BlockRailTile>(QStringLiteral("block_1"));
    // The tile's own entry is left out, so of the two listed ids only handle 70 remains.
    QTRY_COMPARE_WITH_TIMEOUT(handles(tile->trains()), QList<uint32_t>{firstStatusHandle}, 10000);
    QPointer<TrainBlockStatus> watchStatus(dynamic_cast<TrainBlockStatus*>(tile->trains()[0].get()));
    // With no request left open, the missing train checked next is a result and not just a reply
    // still to come.
    QTRY_VERIFY_WITH_TIMEOUT(watchStatus->trainRequestIds().isEmpty(), 10000);
    QVERIFY(!watchStatus->train());

    QPointer<BlockRailTile> watchTile(tile.get());
    tile.reset();
    // Were either object to hold a shared pointer to itself, its count could not reach zero and
    // this wait would time out.
    QTRY_VERIFY_WITH_TIMEOUT(watchTile.isNull() && watchStatus.isNull(), 10000);
  }

  void nxButtonPressedFlag()
  {
    MirrorSession session;
    session.world.add(ObjectDescription(80, QStringLiteral("board_tile.rail.nx_button"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("nx"))}));
    QVERIFY(session.start());
    auto button = session.fetch<NXButtonRailTile>(QStringLiteral("nx"));
    QVERIFY(button);
    QVERIFY(!button->isPressed());
    QSignalSpy changed(button.get(), &NXButtonRailTile::isPressedChanged);
    // The flag is already false, so setting it again must not signal.
    button->setPressed(false);
    QCOMPARE(changed.count(), 0);
    button->setPressed(true);
    button->setPressed(true);
    // Two calls with true but one signal, because the second changes nothing.
    QCOMPARE(changed.count(), 1);
    QVERIFY(button->isPressed());
    button->setPressed(false);
    QCOMPARE(changed.count(), 2);
    // the flag never reaches the server
    QCOMPARE(session.count(Message::Command::SetProperty), 0);
  }
};

QTEST_MAIN(BlockTilesTest)
#include "tst_blocktiles.moc"
