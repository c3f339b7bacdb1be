/*
 * Tests three list widgets against a fixture server: one colours its rows' blocks in a shared
 * BlockHighlight, one supplies drag data for trains, and one turns the selected locomotive into a
 * method call. Each test starts a ListFixture with an object class, its methods and a table,
 * builds the widget on f.list and waits with loaded() before it relies on rows. Later table
 * changes go through f.served() and f.tables.pushRows(), and calls that reached the server are
 * read back from f.requests. Each BlockHighlight has its own colour pool, so the order of taking
 * and releasing colours decides the expected values.
 */
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

#include "board/blockhighlight.hpp"
#include "editors/methodaction.hpp"
#include "itemevents.hpp"
#include "listfixture.hpp"
#include "lists/marklincanlocomotivelistwidget.hpp"
#include "lists/tablewidget.hpp"
#include "lists/trainlistwidget.hpp"
#include "lists/zoneblocklistwidget.hpp"
#include "mirror/tablemodel.hpp"
#include "modeltester.hpp"
#include "protocol/connection.hpp"

namespace
{
using I = ItemDescription;
using S = ValueType;
using Colors = QMap<QString, QList<Color>>;

// Must equal the number of colours in a pool: with a larger value the exhausted-pool test would
// collect a Color::None, with a smaller one the list would still get a colour.
constexpr int poolSize = 7;

// Turns each id into a row of two cells, so "block_1" gives {"block_1", "BLOCK_1"}. The highlight
// tests expect the first cell to be used as the block's id.
TableServing::Table blocks(const QStringList& ids)
{
  TableServing::Table table = ListFixture::table(0);
  for(const QString& id : ids)
    table.rows.append({id, id.toUpper()});
  return table;
}

//! Waits for the rows; the table is checked by Qt's model checker from here on.
bool loaded(const ListWidget& list, int rows)
{
  // The row count alone does not show that the cells have arrived, so the last row must have an id
  // too. With 0 rows that check is skipped, as there is no row -1. A withheld middle row, such as
  // row 1 of 3, does not hold up the wait.
  if(!waitUntil([&list, rows] { return list.tableWidget()->tableModel() && list.tableWidget()->tableModel()->rowCount() == rows &&
    (rows == 0 || !list.tableWidget()->getRowObjectId(rows - 1).isEmpty()); }))
    return false;
  attachModelTester(list.tableWidget()->tableModel().get());
  return true;
}

//! The colour a fresh pool hands out first.
Color firstFreeColor()
{
  // A separate highlight has a separate pool, so taking a colour here leaves the pool under test
  // as it was.
  BlockHighlight fresh;
  return fresh.colorPool().aquire();
}
}

class TypedListsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void init()
  {
    // Stored settings outlive a test object, so each test begins without those left by the one
    // before.
    QSettings().clear();
  }

  void zoneHighlightsItsBlocksInOneColour()
  {
    ListFixture f;
    QVERIFY(f.start("list.zone_block", {}, blocks({"block_1", "block_2", "block_3"})));
    BlockHighlight highlight;
    ZoneBlockListWidget list(f.list, &highlight);
    QVERIFY(list.highlightAction());
    QVERIFY(list.tableWidget()->fetchAll());
    QVERIFY(loaded(list, 3));
    // Loading the rows colours nothing; that starts with the action.
    QVERIFY(highlight.blockColors().isEmpty());

    list.highlightAction()->trigger();
    const Color color = firstFreeColor();
    QCOMPARE(list.highlightColor(), color);
    QCOMPARE(highlight.blockColors(), (Colors{{"block_1", {color}}, {"block_2", {color}}, {"block_3", {color}}}));

    // the server drops one block and adds another: only those two change
    QSignalSpy changed(&highlight, &BlockHighlight::colorsChanged);
    f.served().rows = blocks({"block_1", "block_3", "block_4"}).rows;
    f.tables.pushRows(f.served());
    QTRY_COMPARE(highlight.blockColors(), (Colors{{"block_1", {color}}, {"block_3", {color}}, {"block_4", {color}}}));
    // One signal for block_2 losing the colour and one for block_4 gaining it. Removing and
    // re-adding the unchanged blocks would raise the count.
    QCOMPARE(changed.size(), 2);

    list.highlightAction()->trigger();
    QVERIFY(highlight.blockColors().isEmpty());
    QCOMPARE(list.highlightColor(), Color::None);
    // the colour is free again
    QCOMPARE(highlight.colorPool().aquire(), color);
  }

  void closingTheZoneListLeavesNothing()
  {
    ListFixture f;
    QVERIFY(f.start("list.zone_block", {}, blocks({"block_1", "block_2"})));
    BlockHighlight highlight;
    // With the first colour taken, the list has to use the second, so the last check can tell a
    // returned colour from one that was free all along.
    const Color other = highlight.colorPool().aquire();
    Color mine = Color::None;
    {
      // The inner scope destroys the list while the highlight lives on.
      ZoneBlockListWidget list(f.list, &highlight);
      QVERIFY(loaded(list, 2));
      list.highlightAction()->trigger();
      mine = list.highlightColor();
      QVERIFY(mine != other && mine != Color::None);
      QCOMPARE(highlight.blockColors().size(), 2);
    }
    QVERIFY(highlight.blockColors().isEmpty());
    // the second colour is back, the first still taken by its owner
    QCOMPARE(highlight.colorPool().aquire(), mine);
  }

  void highlightDeletedFirst()
  {
    ListFixture f;
    QVERIFY(f.start("list.zone_block", {}, blocks({"block_1"})));
    auto highlight = std::make_unique<BlockHighlight>();
    // Both objects are on the heap so that the test can choose the order of deletion.
    auto list = std::make_unique<ZoneBlockListWidget>(f.list, highlight.get());
    QVERIFY(loaded(*list, 1));
    list->highlightAction()->trigger();
    QCOMPARE(highlight->blockColors().size(), 1);
    // the main window may delete its highlight before the list windows
    highlight.reset();
    // This second trigger would normally switch the highlight off. Here it, and the list's
    // destructor after it, must cope without the highlight.
    list->highlightAction()->trigger();
    list.reset();
  }

  void exhaustedPoolRemovesWhatItAdded()
  {
    ListFixture f;
    QVERIFY(f.start("list.zone_block", {}, blocks({"block_1", "block_2"})));
    BlockHighlight highlight;
    QList<Color> taken;
    for(int i = 0; i < poolSize; ++i)
      taken.append(highlight.colorPool().aquire());
    QVERIFY(!taken.contains(Color::None));
    // a block highlighted by another list in the first colour
    highlight.add("block_1", taken.first());

    ZoneBlockListWidget list(f.list, &highlight);
    QVERIFY(loaded(list, 2));
    list.highlightAction()->trigger();
    QCOMPARE(list.highlightColor(), Color::None);
    // Without a free colour the list still marks its blocks, using Color::None, which joins the
    // colour block_1 already has.
    QCOMPARE(highlight.blockColors(), (Colors{{"block_1", {taken.first(), Color::None}}, {"block_2", {Color::None}}}));

    // a colour comes free; the next update takes it for the new block only
    highlight.colorPool().release(taken.first());
    f.served().rows = blocks({"block_1", "block_2", "block_3"}).rows;
    f.tables.pushRows(f.served());
    QTRY_COMPARE(highlight.blockColors().size(), 3);
    // The list's colour is now the freed one, while block_1 and block_2 keep their Color::None, so
    // one colour for the whole list is not enough to undo the marks.
    QCOMPARE(list.highlightColor(), taken.first());
    QCOMPARE(highlight.blockColors(), (Colors{{"block_1", {taken.first(), Color::None}}, {"block_2", {Color::None}}, {"block_3", {taken.first()}}}));

    // off again: each block loses exactly what this list gave it
    list.highlightAction()->trigger();
    // Removing the list's current colour from all its blocks would take away the other list's mark
    // on block_1 and leave the Color::None entries behind.
    QCOMPARE(highlight.blockColors(), (Colors{{"block_1", {taken.first()}}}));
    QCOMPARE(highlight.colorPool().aquire(), taken.first());
  }

  void trainRowsDragTheirTrain()
  {
    ListFixture f;
    auto table = ListFixture::table(3);
    // Row 1 counts as a row but its content is held back, which gives the test a row without an
    // object id.
    table.withheldRows = {1};
    QVERIFY(f.start("list.train", {}, table));
    TrainListWidget list(f.list);
    QVERIFY(loaded(list, 3));
    // The test takes ownership of the returned data.
    std::unique_ptr<QMimeData> data(list.dragData(2));
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{"application/vnd.morvikelund.assign_train"});
    QCOMPARE(data->data("application/vnd.morvikelund.assign_train"), QByteArray("obj_2"));
    QVERIFY(!list.dragData(1));
    // a drag from a row not loaded starts nothing (and so does not block)
    Q_EMIT list.tableWidget()->rowDragged(1);
    // the throttle tool follows the selection
    QVERIFY(list.actionThrottle());
    QVERIFY(!list.actionThrottle()->isEnabled());
    list.tableWidget()->selectRow(0);
    QVERIFY(list.actionThrottle()->isEnabled());
    QVERIFY(list.actionEdit()->isEnabled());
  }

  void canLocomotivesImportTheFirstSelected()
  {
    ListFixture f;
    auto table = ListFixture::table(3);
    // The first cell is the name that import_or_sync is expected to send.
    table.rows = {{"BR 01", "1"}, {"Ae 6/6", "14"}, {"ICE 3", "80"}};
    QVERIFY(f.start("marklin_can_locomotive_list",
      {I::method("reload", S::Invalid), I::method("import_or_sync", S::Invalid, {S::String}), I::method("import_or_sync_all", S::Invalid)}, table));
    MarklinCANLocomotiveListWidget list(f.list);
    QCOMPARE(list.layout()->itemAt(0)->widget(), list.toolbar());
    QStringList tools;
    // An entry whose widget is not a tool button is written as "~", so the expected list also
    // fixes where the gap before reload stands.
    for(QAction* action : list.toolbar()->actions())
      tools.append(list.toolbar()->widgetForAction(action) && !qobject_cast<QToolButton*>(list.toolbar()->widgetForAction(action)) ? "~" : action->text());
    QCOMPARE(tools, (QStringList{"marklin_can_locomotive_list:import_or_sync", "marklin_can_locomotive_list:import_or_sync_all", "~",
      "marklin_can_locomotive_list:reload"}));
    QVERIFY(!list.actionImportOrSync()->isEnabled());
    QVERIFY(loaded(list, 3));
    QVERIFY(!list.actionImportOrSync()->isEnabled());

    auto* selection = list.tableWidget()->selectionModel();
    // Row 2 is selected before row 0, so the expected "ICE 3" shows that the first selected row
    // counts, not the topmost.
    for(int row : {2, 0})
      selection->select(list.tableWidget()->tableModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(list.actionImportOrSync()->isEnabled());
    list.actionImportOrSync()->trigger();
    QVERIFY(f.sync());
    QCOMPARE(f.callArguments("import_or_sync"), QList<QStringList>{{"ICE 3"}});
    QVERIFY(!f.requests.calls("import_or_sync").first().isRequest());
    QCOMPARE(f.requests.calls("import_or_sync").first().arguments.first().first, S::String);

    // the method's own Enabled still decides while a row is selected
    ItemEvents::pushAttribute(f.session.server, ListFixture::listHandle, "import_or_sync", AttributeName::Enabled, S::Boolean, false);
    QTRY_VERIFY(!list.actionImportOrSync()->isEnabled());
    // The selection goes before the method is enabled again, so the action is now held back by the
    // missing selection alone.
    selection->clearSelection();
    ItemEvents::pushAttribute(f.session.server, ListFixture::listHandle, "import_or_sync", AttributeName::Enabled, S::Boolean, true);
    QVERIFY(f.sync());
    QVERIFY(!list.actionImportOrSync()->isEnabled());
  }

  void canListWithoutMethodsHasAnEmptyToolbar()
  {
    ListFixture f;
    QVERIFY(f.start("marklin_can_locomotive_list", {}, ListFixture::table(2)));
    MarklinCANLocomotiveListWidget list(f.list);
    QVERIFY(loaded(list, 2));
    QVERIFY(list.toolbar()->actions().isEmpty());
    QVERIFY(!list.actionImportOrSync());
    list.tableWidget()->selectRow(1);
    // Without import_or_sync on the object, a double click on a loaded row must send no call.
    Q_EMIT list.tableWidget()->doubleClicked(list.tableWidget()->tableModel()->index(1, 0));
    QVERIFY(f.sync());
    QVERIFY(f.requests.calls().isEmpty());
  }
};

QTEST_MAIN(TypedListsTest)
#include "tst_typedlists.moc"
