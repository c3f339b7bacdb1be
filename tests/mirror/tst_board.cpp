/*
 * Checks a client-side board mirror against a test server, from single wire words up to whole
 * sessions. The session cases describe a world, start the session and fetch the board by its id;
 * tile downloads, pushed events or edit calls follow. Tiles reach the board by two routes: the
 * download reply, which inserts where nothing is stored yet, and tile events, which overwrite or
 * erase. Edit calls leave the stored tiles alone. The world and the server's tile table are filled
 * before the request that reads them, and checks that something did not happen come after a round
 * trip.
 */
#include <QPointer>
#include <cstring>
#include <QSignalSpy>
#include <QTest>

#include "mirror/board.hpp"
#include "mirrorserver.hpp"

using Item = ItemDescription;
using Tile = MirrorServer::Tile;

namespace
{
// The same numbers appear in the described world, in the server's tile entries and in the expected
// payload bytes. They must stay distinct, because the tests tell the two tile objects apart by
// handle alone.
constexpr uint32_t boardHandle = 20;
constexpr uint32_t blockHandle = 30;
constexpr uint32_t signalHandle = 31;

// The spaces only group the digits for reading and are removed before decoding, so "FF FF 02 00"
// gives four bytes, lowest address first.
QByteArray hex(const char* text)
{
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Copies the value's bytes as they lie in memory, so the result is little-endian on a
// little-endian host. T has to be a plain value type, and its width decides the length:
// le<int64_t>(2) gives eight bytes, le<uint32_t>(2) four.
template<class T>
QByteArray le(T value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Strings travel as a 32-bit byte count followed by the bytes, with no terminator: "abc" becomes
// 03 00 00 00 61 62 63.
QByteArray byteString(const QByteArray& bytes)
{
  return le(static_cast<uint32_t>(bytes.size())) + bytes;
}

//! Packs a tile: kind, rotation, size, state and the has-object bit.
constexpr uint32_t tile(uint16_t id, uint8_t rotate = 0, uint8_t width = 1, uint8_t height = 1, uint8_t state = 0, bool object = false)
{
  // Bit 0 is the object flag, bits 1 to 3 the rotation, bits 4 to 15 the id, then four bits each
  // for width and height and eight for the state. Sizes are stored less one, so 1 to 16 fit and a
  // size of 0 must not be passed. Nothing is masked: a rotation above 7 or an id above 4095 would
  // spill into the neighbouring field.
  return (object ? 1u : 0u) | (uint32_t{rotate} << 1) | (uint32_t{id} << 4) | (uint32_t(width - 1) << 16) | (uint32_t(height - 1) << 20) | (uint32_t{state} << 24);
}

// Comes to 0x00020101: object bit 1, id 16 shifted to 0x100, and width 3 stored as 2 in bits 16 to
// 19. The object's handle is not part of the word; each Tile entry carries it separately.
const uint32_t block3 = tile(16, 0, 3, 1, 0, true);
const uint32_t straight = tile(1);
// Comes to 0xC5: object bit 1, rotation 2 giving 4, and id 12 giving 0xC0.
const uint32_t signal = tile(12, 2, 1, 1, 0, true);

//! A board (handle 20, id "board") with the four editing methods, and two tile objects.
void describeBoard(TestWorld& world, bool withMethods = true)
{
  ObjectDescription board(boardHandle, QStringLiteral("board"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("board"))});
  // Without the methods the board is still a valid object that can be fetched, which is what the
  // test for refused edit calls needs.
  if(withMethods)
  {
    // The argument types of the four methods stand in the same order as the arguments in the
    // payloads of editCalls_data, so the two lists have to be changed together.
    board.add(Item::method(QStringLiteral("add_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::String, ValueType::Boolean}));
    board.add(Item::method(QStringLiteral("delete_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer}));
    board.add(Item::method(QStringLiteral("resize_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer}));
    board.add(Item::method(QStringLiteral("move_tile"), ValueType::Boolean,
      {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::Boolean}));
  }
  world.add(board);
  world.add(ObjectDescription(blockHandle, QStringLiteral("board_tile.rail.block"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("block_1"))}));
  world.add(ObjectDescription(signalHandle, QStringLiteral("board_tile.rail.signal_2_aspect"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("signal_1"))}));
}

//! Downloads the board's tiles and waits for the reply.
bool download(Board& board)
{
  // The spy has to exist before the request goes out, or an early signal would be lost.
  QSignalSpy changed(&board, &Board::tileDataChanged);
  board.getTileData();
  // wait() reports only signals that arrive while it runs; the count also accepts one that was
  // emitted before the wait began.
  return changed.wait(10000) || changed.count() > 0;
}

}

class BoardTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void locationOnTheWire_data()
  {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("bytes");
    // x takes the low 16 bits and y the high 16, each in two's complement: -1 becomes FF FF and 2
    // becomes 02 00.
    QTest::newRow("(-1, 2)") << -1 << 2 << hex("FF FF 02 00");
    // The invalid location is an ordinary bit pattern with both coordinates at -32768, not a
    // separate flag, so it must survive the trip like every other value.
    QTest::newRow("invalid") << int(TileLocation::invalid.x) << int(TileLocation::invalid.y) << hex("00 80 00 80");
    QTest::newRow("origin") << 0 << 0 << hex("00 00 00 00");
    QTest::newRow("extremes") << 32767 << -32768 << hex("FF 7F 00 80");
  }

  void locationOnTheWire()
  {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, bytes);
    const TileLocation location{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    // Both directions are checked against the same literal bytes. Comparing toWire only with
    // fromWire would let two matching mistakes, such as swapped coordinates, pass.
    QCOMPARE(le(location.toWire()), bytes);
    uint32_t wire;
    std::memcpy(&wire, bytes.constData(), 4);
    QCOMPARE(TileLocation::fromWire(wire), location);
  }

  void locationHash()
  {
    // x XOR y on the 16-bit values, sign-extended
    const TileLocationHash hash;
    QCOMPARE(hash({-1, 0}), static_cast<size_t>(-1));
    // Equal coordinates cancel out, so the whole diagonal shares hash 0 and equality has to tell
    // those locations apart. In the next check 3 XOR 5 is 011 XOR 101, which is 110, or 6.
    QCOMPARE(hash({5, 5}), size_t(0));
    QCOMPARE(hash({3, 5}), size_t(6));
    QCOMPARE(hash({-32768, 0}), static_cast<size_t>(static_cast<std::ptrdiff_t>(-32768)));
  }

  void tileBits_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("object");
    QTest::newRow("block") << hex("00 01 00 00") << 16 << 0 << 1 << 1 << 0 << false;
    // Read as a word this is 0x01200105. The low byte 05 holds the object bit and rotation 2, bits
    // 4 to 15 give 16, the width bits are 0 and mean 1, the height bits are 2 and mean 3, and the
    // top byte is state 1.
    QTest::newRow("block with object") << hex("05 01 20 01") << 16 << 2 << 1 << 3 << 1 << true;
    // All bits set gives each field its largest value. The sizes read 16 rather than 15 because
    // one is added on decoding, and a field that leaked into its neighbour would show here.
    QTest::newRow("every bit") << hex("FF FF FF FF") << 4095 << 7 << 16 << 16 << 255 << true;
    QTest::newRow("none") << hex("00 00 00 00") << 0 << 0 << 1 << 1 << 0 << false;
  }

  void tileBits()
  {
    QFETCH(QByteArray, bytes);
    uint32_t wire;
    std::memcpy(&wire, bytes.constData(), 4);
    const TileData data{wire};
    QFETCH(int, id);
    QFETCH(int, rotate);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, state);
    QFETCH(bool, object);
    QCOMPARE(static_cast<int>(data.id()), id);
    QCOMPARE(static_cast<int>(data.rotate()), rotate);
    QCOMPARE(int(data.width()), width);
    QCOMPARE(int(data.height()), height);
    QCOMPARE(int(data.state()), state);
    QCOMPARE(data.hasObject(), object);
    // The raw word must come back unchanged, since other tests compare whole tiles through
    // value().
    QCOMPARE(data.value(), wire);
  }

  void factoryMakesBoards()
  {
    MirrorSession session;
    describeBoard(session.world);
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QVERIFY(board);
    // Board has a classId of its own that hides the one inherited from Object, so the call has to
    // go through a base reference to reach the class id the server sent.
    QCOMPARE(static_cast<Object&>(*board).classId(), Board::classId);
    // Fetching a board does not download its tiles: the map stays empty and the request id is -1,
    // meaning no request is under way, until getTileData is called.
    QVERIFY(board->tileData().empty());
    QCOMPARE(board->tileDataRequestId(), -1);
    // a class id differing in case is no board
    session.world.add(ObjectDescription(21, QStringLiteral("Board"), {Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("other"))}));
    // The object is still delivered, just as a plain Object. An unknown class id therefore does
    // not fail the fetch; it only decides which type is made.
    const ObjectPtr other = session.getObject(QStringLiteral("other"));
    QVERIFY(other);
    QVERIFY(!dynamic_cast<Board*>(other.get()));
  }

  void downloadsTiles()
  {
    MirrorSession session;
    describeBoard(session.world);
    // Each entry is x, y, the packed tile word and the object's handle. The handle is 0 where the
    // word has no object bit, as for the straight tile.
    session.mirror.tiles[boardHandle] = {
      Tile{5, 5, block3, blockHandle},
      Tile{0, 0, straight, 0},
      Tile{-1, 2, signal, signalHandle},
    };
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QVERIFY(board);

    // Both signals write into one list, so their order relative to each other can be checked; two
    // separate spies would only give counts.
    QStringList emitted;
    connect(board.get(), &Board::tileObjectAdded, this,
      [&emitted](int16_t x, int16_t y, const ObjectPtr& object) { emitted.append(QStringLiteral("object %1,%2 %3").arg(x).arg(y).arg(object ? object->handle() : 0)); });
    connect(board.get(), &Board::tileDataChanged, this, [&emitted]() { emitted.append(QStringLiteral("changed")); });

    board->getTileData();
    const int requestId = board->tileDataRequestId();
    // The id is set as soon as getTileData returns, before the reply has been handled, which lets
    // the test match it against the frame the server received.
    QVERIFY(requestId >= 0);
    QVERIFY(session.server.waitForFrame(Message::Command::GetTileData));
    const auto frames = session.server.frames(Message::Command::GetTileData);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].type, Message::Type::Request);
    QCOMPARE(frames[0].payload(), le<uint32_t>(boardHandle));
    QCOMPARE(int(frames[0].requestId), requestId);

    QTRY_VERIFY_WITH_TIMEOUT(emitted.contains(QStringLiteral("changed")), 10000);
    // Objects are announced in reply order and the single change signal comes last, so a listener
    // to tileDataChanged finds the whole download in place. The straight tile at 0,0 has no object
    // and so causes no line here.
    QCOMPARE(emitted, (QStringList{"object 5,5 30", "object -1,2 31", "changed"}));
    QCOMPARE(board->tileDataRequestId(), -1);
    QCOMPARE(board->tileData().size(), size_t(3));
    QCOMPARE(board->tileData().at({5, 5}).value(), block3);
    QCOMPARE(board->tileData().at({0, 0}).value(), straight);
    QCOMPARE(board->tileData().at({-1, 2}).value(), signal);
    QCOMPARE(board->tileObjects().size(), size_t(2));
    QCOMPARE(board->tileObjects().at({5, 5})->classId(), QStringLiteral("board_tile.rail.block"));
    QCOMPARE(board->tileObjects().at({-1, 2})->handle(), signalHandle);
  }

  // An empty board still has to answer with tileDataChanged, or a caller waiting for the download
  // would not learn that it is over.
  void emptyDownloadEmitsOnlyChanged()
  {
    MirrorSession session;
    describeBoard(session.world);
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QSignalSpy added(board.get(), &Board::tileObjectAdded);
    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    board->getTileData();
    QVERIFY(changed.wait(10000));
    // The wait returns at the first signal. The round trip leaves room for a second one to show up
    // before the count is compared with 1.
    QVERIFY(session.roundTrip());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(added.count(), 0);
    QVERIFY(board->tileData().empty());
  }

  void downloadKeepsWhatEventsStored()
  {
    // an event that arrives before the reply wins: the reply only inserts
    MirrorSession session;
    describeBoard(session.world);
    session.mirror.tiles[boardHandle] = {Tile{5, 5, block3, blockHandle}, Tile{0, 0, straight, 0}};
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));

    // Holding the reply lets the event overtake it, which makes the order of the two certain
    // instead of a matter of timing.
    session.mirror.hold(Message::Command::GetTileData);
    board->getTileData();
    QVERIFY(session.server.waitForFrame(Message::Command::GetTileData));
    // Differs from block3 in rotation and state, and is pushed with the signal's handle instead of
    // the block's, so each later check shows which of the two sources was kept.
    const uint32_t eventTile = tile(16, 4, 3, 1, 2, true);
    session.mirror.pushTileChanged(boardHandle, 5, 5, eventTile, signalHandle);
    // One stored tile means the event has been applied and the reply has not, as the reply would
    // also bring the tile at 0,0.
    QTRY_COMPARE_WITH_TIMEOUT(board->tileData().size(), size_t(1), 10000);

    QList<uint32_t> added;
    connect(board.get(), &Board::tileObjectAdded, this, [&added](int16_t, int16_t, const ObjectPtr& object) { added.append(object->handle()); });
    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    // Holding is switched off first so that later downloads, such as the second one below, are
    // answered directly; releaseHeld then sends the reply that was kept back.
    session.mirror.hold(Message::Command::GetTileData, false);
    session.mirror.releaseHeld(Message::Command::GetTileData);
    QVERIFY(changed.wait(10000));

    QCOMPARE(board->tileData().at({5, 5}).value(), eventTile);
    QCOMPARE(board->tileData().at({0, 0}).value(), straight);
    QCOMPARE(board->tileObjects().at({5, 5})->handle(), signalHandle);
    // the reply's object block was read and dropped; the signal names the stored object
    QCOMPARE(added, QList<uint32_t>{signalHandle});
    QCOMPARE(changed.count(), 1);
    // a second download changes nothing that is held
    QVERIFY(download(*board));
    QCOMPARE(board->tileData().at({5, 5}).value(), eventTile);
    QCOMPARE(board->tileObjects().at({5, 5})->handle(), signalHandle);
  }

  void eventsOverwriteAndErase_data()
  {
    QTest::addColumn<uint32_t>("data");
    QTest::addColumn<uint32_t>("object");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<uint32_t>("storedObject");
    QTest::addColumn<int>("added");
    QTest::newRow("id 0 clears the cell") << uint32_t(0) << uint32_t(0) << false << uint32_t(0) << 0;
    // Rotation, size and state are all non-zero here, so a check of the whole word against 0 would
    // miss it. The id alone decides whether the cell is cleared.
    QTest::newRow("id 0 with state clears the cell") << tile(0, 3, 2, 2, 9) << uint32_t(0) << false << uint32_t(0) << 0;
    // The tile stays stored while its object goes: an event describes the complete cell, so an
    // unset object bit means that the former object no longer belongs to it.
    QTest::newRow("no object bit drops the object") << tile(16, 2, 3, 1) << uint32_t(0) << true << uint32_t(0) << 0;
    QTest::newRow("new object replaces the old") << tile(16, 0, 2, 1, 0, true) << signalHandle << true << signalHandle << 1;
  }

  void eventsOverwriteAndErase()
  {
    QFETCH(uint32_t, data);
    QFETCH(uint32_t, object);
    QFETCH(bool, hasData);
    QFETCH(uint32_t, storedObject);
    QFETCH(int, added);

    MirrorSession session;
    describeBoard(session.world);
    session.mirror.tiles[boardHandle] = {Tile{5, 5, block3, blockHandle}};
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QVERIFY(download(*board));
    QVERIFY(board->tileObjects().count({5, 5}));

    // The spies start after the download, so its own signals do not count and exactly one change
    // per event can be demanded.
    QSignalSpy addedSpy(board.get(), &Board::tileObjectAdded);
    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    session.mirror.pushTileChanged(boardHandle, 5, 5, data, object);
    QVERIFY(changed.wait(10000));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(addedSpy.count(), added);
    QCOMPARE(board->tileData().count({5, 5}) != 0, hasData);
    if(hasData)
      QCOMPARE(board->tileData().at({5, 5}).value(), data);
    if(storedObject)
    {
      QCOMPARE(board->tileObjects().at({5, 5})->handle(), storedObject);
      QCOMPARE(addedSpy[0][2].value<ObjectPtr>()->handle(), storedObject);
    }
    else
      QVERIFY(!board->tileObjects().count({5, 5}));
    // the event was counted as a receipt of the board's handle
    QCOMPARE(session.connection->receiveCount(boardHandle), session.world.sentCount(boardHandle));
  }

  void lookupsFindTheCoveringTile()
  {
    MirrorSession session;
    describeBoard(session.world);
    // The tiles are chosen for their extent: three cells wide, two cells high, one that reaches
    // past the largest x, and a two by two tile at negative coordinates.
    session.mirror.tiles[boardHandle] = {
      Tile{5, 5, block3, blockHandle},
      Tile{0, 0, tile(1, 0, 1, 2), 0},
      Tile{32766, 100, tile(16, 0, 3, 1), 0},
      Tile{-3, -3, tile(16, 0, 2, 2, 0, true), signalHandle},
    };
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QVERIFY(download(*board));

    // The location is both input and output. The block at 5,5 is three wide and covers x from 5 to
    // 7, so 7,5 is rewritten to 5,5.
    TileLocation location{7, 5};
    QVERIFY(board->getTileOrigin(location));
    QCOMPARE(location, (TileLocation{5, 5}));
    location = {5, 5};
    QVERIFY(board->getTileOrigin(location));
    QCOMPARE(location, (TileLocation{5, 5}));
    // One step beyond the last covered column. On failure the location keeps the caller's value,
    // so it can still be used afterwards.
    location = {8, 5};
    QVERIFY(!board->getTileOrigin(location));
    QCOMPARE(location, (TileLocation{8, 5}));
    location = {6, 6};
    QVERIFY(!board->getTileOrigin(location));

    QCOMPARE(board->getTileId({6, 5}), TileId::RailBlock);
    QCOMPARE(board->getTileId({0, 1}), TileId::RailStraight);
    QCOMPARE(board->getTileId({0, 2}), TileId::None);
    QCOMPARE(board->getTileId(TileLocation::invalid), TileId::None);

    QCOMPARE(board->getTileObject({6, 5})->handle(), blockHandle);
    QCOMPARE(board->getTileObject({5, 5})->handle(), blockHandle);
    // The tile at -3,-3 covers -3 and -2 on both axes, so its far corner must lead to the same
    // object although objects are stored under the origin.
    QCOMPARE(board->getTileObject({-2, -2})->handle(), signalHandle);
    // A null object has two causes: 0,1 and 0,0 are covered by a tile that has no object, while
    // 1,1 is covered by no tile at all.
    QVERIFY(!board->getTileObject({0, 1}));
    QVERIFY(!board->getTileObject({0, 0}));
    QVERIFY(!board->getTileObject({1, 1}));

    // a tile at the right edge covers up to 32767 and does not wrap around
    QCOMPARE(board->getTileId({32767, 100}), TileId::RailBlock);
    // With origin 32766 and width 3 the last column would be 32768, which turns into -32768 in 16
    // bits. A lookup computing in int16_t could find the block there, at the opposite edge.
    QCOMPARE(board->getTileId({-32768, 100}), TileId::None);
    QCOMPARE(board->getTileId({-32767, 100}), TileId::None);
  }

  void errorReplyKeepsTheTiles()
  {
    MirrorSession session;
    describeBoard(session.world);
    session.mirror.tiles[boardHandle] = {Tile{0, 0, straight, 0}};
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QVERIFY(download(*board));

    session.mirror.tileDataError = true;
    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    board->getTileData();
    // An error reply emits no change signal, so the request id falling back to -1 is what tells
    // that the reply was handled.
    QTRY_COMPARE_WITH_TIMEOUT(board->tileDataRequestId(), -1, 10000);
    QVERIFY(session.roundTrip());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(board->tileData().size(), size_t(1));
    QCOMPARE(board->tileData().at({0, 0}).value(), straight);
  }

  void malformedReplies_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("tiles");
    // A complete entry of eight bytes, location 0,0 and the straight tile. Put in front of a
    // broken entry, it shows that what was read before the break is kept.
    const QByteArray entry = le<uint32_t>(0x00000000) + le<uint32_t>(straight);
    QTest::newRow("half an entry") << QByteArray(entry.left(6)) << 0;
    QTest::newRow("entry then a cut one") << entry + le<uint32_t>(0x00010001) + QByteArray(2, '\0') << 1;
    QTest::newRow("object bit without block") << QByteArray(le<uint32_t>(0x00010001) + le<uint32_t>(signal)) << 0;
    // The object block starts with its length, which claims 100 bytes while only 4 follow. That
    // tile is dropped together with its object, and the entry before it remains, hence 1.
    QTest::newRow("object block too long") << QByteArray(entry + le<uint32_t>(0x00020002) + le<uint32_t>(signal) + le<uint32_t>(100) + le<uint32_t>(signalHandle)) << 1;
    QTest::newRow("only a location") << le<uint32_t>(7) << 0;
  }

  void malformedReplies()
  {
    QFETCH(QByteArray, payload);
    QFETCH(int, tiles);
    MirrorSession session;
    describeBoard(session.world);
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    // The handler is replaced after the board was fetched and answers with raw bytes, so payloads
    // can end in the middle of a field.
    session.server.setHandler(Message::Command::GetTileData,
      [&session, payload](const TestServer::Frame& frame) { session.server.reply(frame, [&payload](Message& m) { m.writeRaw(payload.constData(), payload.size()); }); });

    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    QSignalSpy added(board.get(), &Board::tileObjectAdded);
    board->getTileData();
    QVERIFY(changed.wait(10000));
    // A cut reply still finishes the download: one change signal is emitted and the request id is
    // cleared, so a caller is not left waiting.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(added.count(), 0);
    QCOMPARE(int(board->tileData().size()), tiles);
    QCOMPARE(board->tileDataRequestId(), -1);
  }

  void malformedEventsChangeNothing_data()
  {
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("location only") << le<uint32_t>(0x00050005);
    QTest::newRow("tile cut short") << QByteArray(le<uint32_t>(0x00050005) + QByteArray(3, '\0'));
    QTest::newRow("object bit without block") << QByteArray(le<uint32_t>(0x00050005) + le<uint32_t>(signal));
    // The block claims 40 bytes and holds 4. Location and tile are readable by then, yet the tile
    // must not be stored, because an event is applied as a whole or not at all.
    QTest::newRow("object block cut short") << QByteArray(le<uint32_t>(0x00050005) + le<uint32_t>(signal) + le<uint32_t>(40) + le<uint32_t>(signalHandle));
  }

  void malformedEventsChangeNothing()
  {
    QFETCH(QByteArray, payload);
    MirrorSession session;
    describeBoard(session.world);
    session.mirror.tiles[boardHandle] = {Tile{5, 5, block3, blockHandle}};
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QVERIFY(download(*board));

    QSignalSpy changed(board.get(), &Board::tileDataChanged);
    session.server.pushEvent(Message::Command::TileDataChanged,
      [&payload](Message& m)
      {
        // The board's handle comes first and is valid, so the event does reach the board and only
        // the part after it is broken.
        m.write<uint32_t>(boardHandle);
        m.writeRaw(payload.constData(), payload.size());
      });
    QVERIFY(session.roundTrip());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(board->tileData().at({5, 5}).value(), block3);
    QCOMPARE(board->tileObjects().at({5, 5})->handle(), blockHandle);
  }

  void destroyedBoardDropsItsReply()
  {
    MirrorSession session;
    describeBoard(session.world);
    session.mirror.tiles[boardHandle] = {Tile{5, 5, block3, blockHandle}, Tile{-1, 2, signal, signalHandle}};
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    // QPointer does not keep the board alive and turns null when it is deleted, which makes the
    // later deletion visible without holding a reference.
    QPointer<Board> watch(board.get());

    session.mirror.hold(Message::Command::GetTileData);
    board->getTileData();
    QVERIFY(session.server.waitForFrame(Message::Command::GetTileData));
    // Counted before the board goes and compared as a difference, so the check does not depend on
    // how many other requests happen to be open.
    const int pending = session.connection->pendingRequestCount();
    QVERIFY(pending >= 1);

    // the server confirms the release, which deletes the mirror
    board.reset();
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 10000);
    QCOMPARE(session.connection->pendingRequestCount(), pending - 1);

    // the reply still arrives and reaches no board; its tile objects are
    // read only to be released again, so the server forgets them
    session.mirror.releaseHeld(Message::Command::GetTileData);
    QVERIFY(session.roundTrip());
    QTRY_VERIFY_WITH_TIMEOUT(!session.world.clientHolds(blockHandle) && !session.world.clientHolds(signalHandle), 10000);
    QVERIFY(!session.connection->liveObject(blockHandle));
  }

  void aBoardNeverHoldsItself()
  {
    // a server naming the board as its own tile object must not keep it alive
    MirrorSession session;
    describeBoard(session.world);
    session.mirror.tiles[boardHandle] = {Tile{0, 0, signal, boardHandle}};
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    QSignalSpy added(board.get(), &Board::tileObjectAdded);
    QVERIFY(download(*board));
    // The download covers the reply's route and this event covers the other one; both have to
    // refuse the board as its own object. The second location makes the stored tile countable.
    session.mirror.pushTileChanged(boardHandle, 1, 0, signal, boardHandle);
    QTRY_COMPARE_WITH_TIMEOUT(board->tileData().size(), size_t(2), 10000);
    // The tiles themselves are kept, two of them by now. Only the reference is left out, since a
    // board owning itself would not be deleted when the last outside owner lets go.
    QVERIFY(board->tileObjects().empty());
    QCOMPARE(added.count(), 0);

    QPointer<Board> watch(board.get());
    board.reset();
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 10000);
  }

  void editCalls_data()
  {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("arguments");

    const QByteArray integer = QByteArray(1, char(ValueType::Integer));
    const QByteArray enumeration = QByteArray(1, char(ValueType::Enum));
    const QByteArray boolean = QByteArray(1, char(ValueType::Boolean));
    const QByteArray string = QByteArray(1, char(ValueType::String));
    // An argument list is a count byte, then for each argument a type byte and its value. Integers
    // and enums take eight bytes, a boolean one, and strings carry their length. The 7 is the
    // rotation the test passes as Deg315, in steps of 45 degrees.
    QTest::newRow("add_tile") << QStringLiteral("add_tile")
                              << QByteArray(QByteArray(1, 5) + integer + le<int64_t>(-1) + integer + le<int64_t>(2) + enumeration + le<int64_t>(7) + string +
                                   byteString("board_tile.rail.block") + boolean + QByteArray(1, 1));
    // Uses both ends of the 16-bit range to show sign extension to 64 bits. The list is 19 bytes
    // long: the count, then twice a type byte with eight value bytes.
    QTest::newRow("delete_tile") << QStringLiteral("delete_tile") << QByteArray(QByteArray(1, 2) + integer + le<int64_t>(-32768) + integer + le<int64_t>(32767));
    QTest::newRow("resize_tile") << QStringLiteral("resize_tile")
                                 << QByteArray(QByteArray(1, 4) + integer + le<int64_t>(3) + integer + le<int64_t>(-4) + integer + le<int64_t>(200) + integer + le<int64_t>(16));
    QTest::newRow("move_tile") << QStringLiteral("move_tile")
                               << QByteArray(QByteArray(1, 6) + integer + le<int64_t>(1) + integer + le<int64_t>(2) + integer + le<int64_t>(-3) + integer + le<int64_t>(-4) +
                                    enumeration + le<int64_t>(2) + boolean + QByteArray(1, 0));
  }

  void editCalls()
  {
    QFETCH(QString, method);
    QFETCH(QByteArray, arguments);

    MirrorSession session;
    describeBoard(session.world);
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    int calls = 0;
    session.server.setHandler(Message::Command::CallMethod,
      [&](const TestServer::Frame& frame)
      {
        // the first call succeeds with a non-zero byte, the second fails
        if(++calls == 1)
          session.server.reply(frame, [](Message& m) { m.write<uint8_t>(2); });
        else
          session.server.replyError(frame, 3000007, {QStringLiteral("x")});
      });

    // Maps the row's method name to the matching member. The arguments here must agree with the
    // bytes in editCalls_data. The callback is taken by value, so the same callable can be passed
    // for both calls.
    auto call = [&](Board::ResultCallback callback)
    {
      if(method == QLatin1String("add_tile"))
        return board->addTile(-1, 2, TileRotate::Deg315, QStringLiteral("board_tile.rail.block"), true, std::move(callback));
      if(method == QLatin1String("delete_tile"))
        return board->deleteTile(-32768, 32767, std::move(callback));
      if(method == QLatin1String("resize_tile"))
        return board->resizeTile(3, -4, 200, 16, std::move(callback));
      return board->moveTile(1, 2, -3, -4, TileRotate::Deg90, false, std::move(callback));
    };

    std::optional<bool> result;
    std::optional<Error> error;
    // Both values are copied out, because the parameters do not outlive the call while the checks
    // run afterwards.
    auto callback = [&](const bool& value, std::optional<const Error> e)
    {
      result = value;
      if(e)
        error.emplace(*e);
    };

    const int requestId = call(callback);
    QVERIFY(requestId >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    // The server answered with the byte 2, so each non-zero value, not just 1, has to read as
    // true.
    QCOMPARE(*result, true);
    QVERIFY(!error);

    const auto frames = session.server.frames(Message::Command::CallMethod);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].type, Message::Type::Request);
    QCOMPARE(int(frames[0].requestId), requestId);
    // The payload is the object's handle, the method name with its length, the type byte of the
    // expected result and then the argument list.
    QCOMPARE(frames[0].payload(), le<uint32_t>(boardHandle) + byteString(method.toLatin1()) + QByteArray(1, char(ValueType::Boolean)) + arguments);

    // Without the reset the wait below would be satisfied by the first call's result and the error
    // check would run too early.
    result.reset();
    call(callback);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, false);
    QVERIFY(error);
    QCOMPARE(error->code, 3000007u);
    // the board changes only through the server's events
    QVERIFY(board->tileData().empty());
  }

  void editCallsWithoutTheMethodSendNothing()
  {
    MirrorSession session;
    describeBoard(session.world, false);
    QVERIFY(session.start());
    auto board = session.fetch<Board>(QStringLiteral("board"));
    bool called = false;
    auto callback = [&called](const bool&, std::optional<const Error>) { called = true; };
    // A board whose description lacks the method returns -1 instead of a request id. The callback
    // is not called either, so a caller has to look at the return value to notice.
    QCOMPARE(board->addTile(0, 0, TileRotate::Deg0, QStringLiteral("board_tile.rail.straight"), false, callback), -1);
    QCOMPARE(board->deleteTile(0, 0, callback), -1);
    QCOMPARE(board->resizeTile(0, 0, 1, 1, callback), -1);
    QCOMPARE(board->moveTile(0, 0, 1, 1, TileRotate::Deg0, false, callback), -1);
    QVERIFY(session.roundTrip());
    QCOMPARE(session.count(Message::Command::CallMethod), 0);
    QVERIFY(!called);
  }
};

QTEST_MAIN(BoardTest)
#include "tst_board.moc"
