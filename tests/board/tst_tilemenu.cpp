/*
 * Checks the context menus built for board tiles by comparing them as text and by triggering
 * entries and reading what the test server receives. BlockBoard describes a world with one block
 * and its trains, opens the board and waits until the client has loaded the train statuses. The
 * tests then build a menu with getTileMenu or TileMenu::getBlockRailTileMenu, flatten it with
 * dump, pick entries with find, and compare the recorded CallMethod payloads with byte strings
 * assembled by le and byteString. Objects must be described before the board is opened, and
 * payloads are read only after a round trip.
 */
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "board/tilemenu.hpp"
#include "boardfixture.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/trainblockstatus.hpp"
#include "modalboxes.hpp"

namespace
{
using Extent = BoardFixture::Extent;

// Copies the value's bytes in host order, so the result is little endian only on a little-endian
// host. T has to be trivially copyable, and its width decides the length: a uint32_t gives four
// bytes.
template<class T>
QByteArray le(T value)
{
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Puts a 32-bit byte count before the bytes, with no terminator. "remove_train" becomes the count
// 12 followed by its 12 characters, 16 bytes in total.
QByteArray byteString(const QByteArray& bytes)
{
  return le(static_cast<uint32_t>(bytes.size())) + bytes;
}

//! The entries as text: "-" a separator, "title{...}" a submenu, " (off)" disabled.
QString dump(const QMenu& menu)
{
  // Submenus recurse, so nesting shows as nested braces. A disabled submenu gets no " (off)" mark,
  // and " [ ]" tells only that an entry is checkable, not whether it is checked.
  QStringList entries;
  for(const QAction* action : menu.actions())
  {
    if(action->isSeparator())
      entries.append(QStringLiteral("-"));
    else if(action->menu())
      entries.append(action->text() + QLatin1Char('{') + dump(*action->menu()) + QLatin1Char('}'));
    else
      entries.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")) + (action->isCheckable() ? QStringLiteral(" [ ]") : QString()));
  }
  return entries.join(QLatin1Char(','));
}

//! The entry with that text, searched depth first.
QAction* find(const QMenu& menu, const QString& path)
{
  // The path is split at each slash and every part must equal an entry's full text. The first
  // match at a level wins, and its submenu, if it has one, is where the next part is looked up. A
  // part without a match ends the search with null.
  const QStringList parts = path.split(QLatin1Char('/'));
  const QMenu* current = &menu;
  QAction* found = nullptr;
  for(const QString& part : parts)
  {
    found = nullptr;
    for(QAction* action : current->actions())
      if(action->text() == part)
      {
        found = action;
        break;
      }
    if(!found)
      return nullptr;
    if(found->menu())
      current = found->menu();
  }
  return found;
}

// A board with one block whose train statuses refer to the given trains.
struct BlockBoard
{
  // Owns the session, so the block pointer and any menu built from it are used while this struct
  // is alive.
  BoardFixture f;
  uint32_t blockHandle = 0;
  std::shared_ptr<BlockRailTile> block;

  //! trains: ids of the world's trains ("ghost" names none); assignEnabled: the Enabled of "assign_train".
  bool open(const QStringList& trains, bool assignEnabled = true, bool route = false)
  {
    f.describeBoard(Extent{0, 0, 4, 2});
    // Only the first train gets "automatic" and a route member. The second stays without them,
    // which is why its submenu shows two separators in a row where those entries would be.
    auto& train1 = *f.session.world.object(SampleWorld::firstTrainHandle);
    train1.add(ItemDescription::property(QStringLiteral("automatic"), ValueType::Boolean, false));
    // A train has either a route with "cancel_route" or the "assign_route" method, never both, so
    // each case yields its own menu entry.
    if(route)
    {
      train1.add(ItemDescription::objectProperty(QStringLiteral("route"), QStringLiteral("route_1")));
      train1.add(ItemDescription::method(QStringLiteral("cancel_route"), ValueType::Invalid));
    }
    else
      train1.add(ItemDescription::method(QStringLiteral("assign_route"), ValueType::Invalid, {ValueType::Object}));

    QStringList statusIds;
    for(const QString& train : trains)
    {
      // Status ids count from 1 in the order of the trains: two trains give status_1 and status_2.
      // The block lists them in that order, and the tests rely on it when they match menu entries
      // to trains by index.
      const QString id = QStringLiteral("status_%1").arg(statusIds.size() + 1);
      f.session.world.add(ObjectDescription(f.nextHandle++, TrainBlockStatus::classId,
        {
          ItemDescription::property(QStringLiteral("id"), ValueType::String, id),
          ItemDescription::objectProperty(QStringLiteral("train"), train),
        }));
      statusIds.append(id);
    }
    // Read before the tile is added, because the handle that is next now is the one the block
    // gets. The expected payloads start with it.
    blockHandle = f.nextHandle;
    auto& block = f.addTileObject(BlockRailTile::classId, QStringLiteral("block_1"), 1, 1, 16, 2, 3, 1);
    block.add(ItemDescription::objectVectorProperty(QStringLiteral("trains"), statusIds));
    block.add(ItemDescription::method(QStringLiteral("assign_train"), ValueType::Invalid, {ValueType::Object})
                .attribute(AttributeName::Enabled, ValueType::Boolean, assignEnabled));
    block.add(ItemDescription::method(QStringLiteral("remove_train"), ValueType::Invalid, {ValueType::Object}));
    block.add(ItemDescription::method(QStringLiteral("flip_train"), ValueType::Invalid));
    if(!f.open())
      return false;
    // The local reference named block is the server-side description, so the member holding the
    // client's object needs this-> here.
    this->block = std::dynamic_pointer_cast<BlockRailTile>(f.board->getTileObject({1, 1}));
    if(!this->block)
      return false;
    // "ghost" names no object, so its status never gets a train. For ghost and train_2 this is 2 -
    // 1 = 1, and waiting for 2 would never succeed.
    const int resolvable = static_cast<int>(trains.size() - trains.count(QStringLiteral("ghost")));
    // Statuses and their trains arrive asynchronously. The wait ends once the block has every
    // status, the expected number of them have a train and no request is pending; a menu built
    // earlier could lack entries.
    return waitUntil([&] {
      if(this->block->trains().size() != static_cast<size_t>(trains.size()))
        return false;
      int resolved = 0;
      for(const auto& status : this->block->trains())
        if(const auto* s = dynamic_cast<const TrainBlockStatus*>(status.get()); s && s->train())
          ++resolved;
      return resolved == resolvable && this->block->trainsRequestIds().isEmpty();
    });
  }

  //! The CallMethod frames received after the trigger, as payloads.
  QList<QByteArray> calls()
  {
    // Lets the calls already sent reach the server before its frames are read.
    f.session.roundTrip();
    QList<QByteArray> payloads;
    for(const auto& frame : f.session.server.frames(Message::Command::CallMethod))
      payloads.append(frame.payload());
    return payloads;
  }

  // Builds the expected payload for removing one train: 4 bytes of block handle, 16 for the method
  // name with its count, 3 single bytes and 4 of train handle, 27 in all.
  QByteArray removeCall(uint32_t train) const
  {
    return le(blockHandle) + byteString("remove_train") + QByteArray(1, 0) + QByteArray(1, 1) + QByteArray(1, 6) + le(train);
  }
};

// Submenu text expected for a train that has "automatic" and "assign_route"; %1 takes the train's
// number, so arg(1) gives TRAIN_1.
const QString trainMenu =
  QStringLiteral("class_id:train{TRAIN_%1 (off),-,train:assign_route,train:automatic [ ],-,board_tile.rail.block:flip_train,board_tile.rail.block:remove_train,-,tile_menu:properties}");
}

// Qt Test runs a slot once for each row its _data partner adds, and QFETCH reads the columns by
// name. Each test builds its own fixture, so no state passes from one row to the next.
class TileMenuTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void kindsWithoutMenu_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<int>("tileId");
    QTest::addColumn<bool>("enumTileId");
    QTest::addColumn<bool>("menu");
    QTest::newRow("straight") << "board_tile.rail.straight" << 1 << true << false;
    QTest::newRow("cross") << "board_tile.rail.cross_90" << 5 << true << false;
    QTest::newRow("tunnel") << "board_tile.rail.tunnel" << 24 << true << false;
    QTest::newRow("unknown kind") << "board_tile.rail.future" << 99 << true << false;
    // Same class and tile id as the "signal" row below; only the type of tile_id differs, so that
    // alone decides that no menu is built.
    QTest::newRow("tile_id not an enum") << "board_tile.rail.signal_2_aspect" << 12 << false << false;
    QTest::newRow("signal") << "board_tile.rail.signal_2_aspect" << 12 << true << true;
    QTest::newRow("link") << "board_tile.rail.link" << 28 << true << true;
    QTest::newRow("switch") << "board_tile.misc.switch" << 32 << true << true;
  }

  void kindsWithoutMenu()
  {
    QFETCH(QString, classId);
    QFETCH(int, tileId);
    QFETCH(bool, enumTileId);
    QFETCH(bool, menu);
    BoardFixture f;
    f.describeBoard();
    auto& tile = f.addTileObject(classId, QStringLiteral("tile_1"), 0, 0, static_cast<uint16_t>(tileId));
    // The type is changed in the description before the board opens, so the client sees it from
    // the start.
    if(!enumTileId)
      tile.item(QStringLiteral("tile_id"))->type = ValueType::Integer;
    QVERIFY(f.open());
    const ObjectPtr object = f.board->getTileObject({0, 0});
    QVERIFY(object);
    // The menu is built without a parent, so the unique_ptr has to delete it.
    std::unique_ptr<QMenu> built(getTileMenu(object, nullptr));
    QCOMPARE(built != nullptr, menu);
    if(built)
      QCOMPARE(dump(*built), QStringLiteral("tile_1 (off),-,-,tile_menu:properties"));
    QVERIFY(!getTileMenu(nullptr, nullptr));
  }

  void titleFallsBackToTextAndId()
  {
    BoardFixture f;
    f.describeBoard();
    auto& label = f.addTileObject(QStringLiteral("board_tile.misc.label"), QStringLiteral("label_1"), 0, 0, 31);
    // With an empty name the title comes from "text", here "Yard". The push button below is given
    // no text either, so its title falls back to the id push_1.
    label.item(QStringLiteral("name"))->value = QString();
    label.add(ItemDescription::property(QStringLiteral("text"), ValueType::String, QStringLiteral("Yard")));
    auto& push = f.addTileObject(QStringLiteral("board_tile.misc.push_button"), QStringLiteral("push_1"), 1, 0, 27);
    push.item(QStringLiteral("name"))->value = QString();
    QVERIFY(f.open());
    std::unique_ptr<QMenu> labelMenu(getTileMenu(f.board->getTileObject({0, 0}), nullptr));
    QCOMPARE(dump(*labelMenu), QStringLiteral("Yard (off),-,-,tile_menu:properties"));
    QVERIFY(labelMenu->actions().first()->font().bold());
    std::unique_ptr<QMenu> pushMenu(getTileMenu(f.board->getTileObject({1, 0}), nullptr));
    QCOMPARE(dump(*pushMenu), QStringLiteral("push_1 (off),-,-,tile_menu:properties"));
  }

  void blockMenus_data()
  {
    QTest::addColumn<QStringList>("trains");
    QTest::addColumn<bool>("assignEnabled");
    QTest::addColumn<bool>("route");
    QTest::addColumn<QString>("menu");
    // A disabled assign_train is left out of this menu altogether rather than shown as off; the
    // next row differs only in that flag.
    QTest::newRow("no train, assign disabled") << QStringList{} << false << false << "block_1 (off),-,-,tile_menu:properties";
    QTest::newRow("no train") << QStringList{} << true << false << "block_1 (off),-,board_tile.rail.block:assign_train,-,-,tile_menu:properties";
    QTest::newRow("two trains") << QStringList{"train_1", "train_2"} << true << false
                                << "block_1 (off),-," + trainMenu.arg(1) + "," +
                                     QStringLiteral("class_id:train{TRAIN_2 (off),-,-,board_tile.rail.block:flip_train,board_tile.rail.block:remove_train,-,tile_menu:properties}") +
                                     ",board_tile.rail.block:assign_train,-,-,tile_menu:properties";
    QTest::newRow("a train with a route") << QStringList{"train_1"} << false << true
                                          << "block_1 (off),-,class_id:train{TRAIN_1 (off),-,train:route{train:cancel_route,tile_menu:properties},train:automatic [ ],-,"
                                             "board_tile.rail.block:flip_train,board_tile.rail.block:remove_train,-,tile_menu:properties},-,tile_menu:properties";
    // The unknown train leaves no trace here, unlike in the operate menu, where its entry stays as
    // a disabled one.
    QTest::newRow("a train not known yet is left out") << QStringList{"ghost", "train_2"} << false << false
                                                       << "block_1 (off),-,class_id:train{TRAIN_2 (off),-,-,board_tile.rail.block:flip_train,"
                                                          "board_tile.rail.block:remove_train,-,tile_menu:properties},-,tile_menu:properties";
  }

  void blockMenus()
  {
    QFETCH(QStringList, trains);
    QFETCH(bool, assignEnabled);
    QFETCH(bool, route);
    QFETCH(QString, menu);
    BlockBoard b;
    QVERIFY(b.open(trains, assignEnabled, route));
    std::unique_ptr<QMenu> built(getTileMenu(b.block, nullptr));
    QVERIFY(built);
    QCOMPARE(dump(*built), menu);
  }

  void trainEntriesCall()
  {
    BlockBoard b;
    QVERIFY(b.open({QStringLiteral("train_1"), QStringLiteral("train_2")}));
    std::unique_ptr<QMenu> built(getTileMenu(b.block, nullptr));
    // the second submenu removes the second train
    const auto submenus = built->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    // Direct children only, so menus nested inside a train's submenu are not counted. The order
    // follows the block's train list: index 1 is train_2.
    QCOMPARE(submenus.size(), 2);
    QAction* removeSecond = find(*submenus[1], QStringLiteral("board_tile.rail.block:remove_train"));
    QVERIFY(removeSecond);
    removeSecond->trigger();
    QAction* flip = find(*submenus[0], QStringLiteral("board_tile.rail.block:flip_train"));
    QVERIFY(flip);
    flip->trigger();
    const auto calls = b.calls();
    QCOMPARE(calls.size(), 2);
    // The calls are compared in trigger order, remove first and then flip. The second train's
    // handle directly follows the first one's.
    QCOMPARE(calls[0], b.removeCall(SampleWorld::firstTrainHandle + 1));
    QCOMPARE(calls[1], le(b.blockHandle) + byteString("flip_train") + QByteArray(1, 0) + QByteArray(1, 0));
    const auto frames = b.f.session.server.frames(Message::Command::CallMethod);
    // Removing is sent as a request, which can be answered with an error, while flipping is sent
    // as an event without a reply.
    QCOMPARE(frames[0].type, Message::Type::Request);
    QCOMPARE(frames[1].type, Message::Type::Event);

    // the automatic entry writes the train's property
    QAction* automatic = find(*submenus[0], QStringLiteral("train:automatic"));
    QVERIFY(automatic && automatic->isCheckable());
    automatic->trigger();
    QVERIFY(b.f.session.server.waitForFrame(Message::Command::SetProperty));
  }

  void assignOpensThePicker()
  {
    BlockBoard b;
    QVERIFY(b.open({}));
    std::unique_ptr<QMenu> built(getTileMenu(b.block, nullptr));
    QAction* assign = find(*built, QStringLiteral("board_tile.rail.block:assign_train"));
    QVERIFY(assign);
    // Has to exist before the trigger. The count is checked right after trigger() without waiting,
    // so the dialog must have opened and been closed by the time it returns.
    ModalCloser<ObjectSelectListDialog> picker;
    assign->trigger();
    QVERIFY(picker.closed() > 0);
  }

  void blockOperateMenu_data()
  {
    QTest::addColumn<QStringList>("trains");
    QTest::addColumn<QString>("menu");
    QTest::newRow("no train: remove disabled") << QStringList{} << "board_tile.rail.block:assign_train,board_tile.rail.block:remove_train (off),board_tile.rail.block:flip_train";
    QTest::newRow("one train") << QStringList{"train_2"} << "board_tile.rail.block:assign_train,board_tile.rail.block:remove_train,board_tile.rail.block:flip_train";
    QTest::newRow("two trains: remove submenu") << QStringList{"train_1", "train_2"}
                                                << "board_tile.rail.block:assign_train,board_tile.rail.block:remove_train{TRAIN_1,TRAIN_2},board_tile.rail.block:flip_train";
    QTest::newRow("one train not known yet") << QStringList{"ghost"} << "board_tile.rail.block:assign_train,board_tile.rail.block:remove_train (off),board_tile.rail.block:flip_train";
    // With two statuses the remove entry becomes a submenu that keeps one entry per status. The
    // unknown train's entry has no text and is disabled, so positions still match the train list.
    QTest::newRow("two, one not known yet") << QStringList{"ghost", "train_2"}
                                            << "board_tile.rail.block:assign_train,board_tile.rail.block:remove_train{ (off),TRAIN_2},board_tile.rail.block:flip_train";
  }

  void blockOperateMenu()
  {
    QFETCH(QStringList, trains);
    QFETCH(QString, menu);
    BlockBoard b;
    QVERIFY(b.open(trains));
    std::unique_ptr<QMenu> built(TileMenu::getBlockRailTileMenu(b.block, nullptr));
    QVERIFY(built);
    QCOMPARE(dump(*built), menu);

    // every enabled remove entry sends its own train; disabled ones send nothing
    QList<QByteArray> expected;
    // Triggers an entry and records the payload it should send, with handle offset 0 for train_1
    // and 1 for any other name. For ghost and train_2 the first entry is skipped and one call,
    // with offset 1, is expected.
    const auto trigger = [&](QAction* action, const QString& train) {
      if(!action->isEnabled())
        return;
      action->trigger();
      expected.append(b.removeCall(SampleWorld::firstTrainHandle + (train == QLatin1String("train_1") ? 0 : 1)));
    };
    QAction* remove = find(*built, QStringLiteral("board_tile.rail.block:remove_train"));
    QVERIFY(remove);
    if(remove->menu())
    {
      const auto entries = remove->menu()->actions();
      for(int i = 0; i < entries.size(); ++i)
        trigger(entries[i], trains[i]);
    }
    else if(!trains.isEmpty())
      trigger(remove, trains.first());
    // Compares the whole list, so an extra call fails as well. With no enabled remove entry both
    // sides are empty.
    QCOMPARE(b.calls(), expected);
  }

  void removeErrorIsShown()
  {
    BlockBoard b;
    QVERIFY(b.open({QStringLiteral("train_1")}));
    // Installed after open(), so only the calls made from here on are answered with the error.
    b.f.session.server.setHandler(Message::Command::CallMethod, [&b](const TestServer::Frame& frame) { b.f.session.server.replyError(frame, 3000001); });
    std::unique_ptr<QMenu> built(TileMenu::getBlockRailTileMenu(b.block, nullptr));
    QAction* remove = find(*built, QStringLiteral("board_tile.rail.block:remove_train"));
    ModalCloser<QWidget> closer([](QWidget& box) { box.close(); });
    remove->trigger();
    // The error reply comes back through the event loop after trigger() has returned, so this
    // polls instead of checking once.
    QTRY_VERIFY(closer.closed() > 0);
  }

  void menuKeepsItsObjects()
  {
    // the server drops the block while its menu is open: the entries still work
    BlockBoard b;
    QVERIFY(b.open({QStringLiteral("train_1")}));
    std::unique_ptr<QMenu> built(TileMenu::getBlockRailTileMenu(b.block, nullptr));
    // QPointer observes without owning. Once the fixture's own reference is dropped and the board
    // has lost the tile, a pointer that is still set shows that the menu keeps the block alive.
    QPointer<QObject> watch(b.block.get());
    b.block.reset();
    b.f.session.mirror.pushTileChanged(BoardFixture::boardHandle, 1, 1, 0);
    // Waits for the tile change to be handled by the client; the checks below would otherwise look
    // at the old board.
    QVERIFY(b.f.session.roundTrip());
    QVERIFY(!b.f.board->getTileObject({1, 1}));
    QVERIFY(watch);
    find(*built, QStringLiteral("board_tile.rail.block:flip_train"))->trigger();
    QCOMPARE(b.calls().size(), 1);
    built.reset();
  }
};

// Menus are widgets and need the application object this macro creates. The moc output is included
// after the class because Q_OBJECT is used in a source file, not a header.
QTEST_MAIN(TileMenuTest)
#include "tst_tilemenu.moc"
