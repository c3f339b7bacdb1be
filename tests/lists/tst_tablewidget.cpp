/*
 * Checks which region of cells a table view asks the server for while it is scrolled, emptied,
 * refilled or told to fetch everything. View gets the table model over the connection, attaches it
 * to a shown widget and syncs, after which the fixture's log of regions can be compared with the
 * widget's geometry. To change data, a test edits f.served() and then pushes rows or cells, and
 * has to sync or poll before looking at the result. Further tests cover the selection across model
 * resets, column widths kept in QSettings and the start of row drags.
 */
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "listfixture.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/tablemodel.hpp"
#include "modeltester.hpp"
#include "protocol/connection.hpp"

namespace
{
using Region = QList<uint32_t>;

// A view of the fixture's table at a fixed size, shown.
struct View
{
  // The size decides how many cells fit and so which region is asked for; it is set before load()
  // attaches a model.
  explicit View(ListFixture& f, QSize size = {300, 200})
    : fixture{f}
  {
    widget = std::make_unique<TableWidget>();
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->resize(size);
    widget->show();
  }

  bool load()
  {
    std::shared_ptr<TableModel> model;
    fixture.session.connection->getTableModel(fixture.list, [&model](const std::shared_ptr<TableModel>& m, std::optional<const Error>) { model = m; });
    // The model comes in a reply, so the event loop has to run until the callback has stored it.
    if(!waitUntil([&model] { return model != nullptr; }))
      return false;
    attachModelTester(model.get());
    widget->setTableModel(model);
    // The sync lets the region request caused by attaching the model reach the server, so callers
    // can read f.regions() at once.
    return fixture.sync();
  }

  //! The region the view's own geometry calls for: every visible cell, one
  //! row below and one column to the right, clamped to the table.
  Region expected() const
  {
    const auto& model = *widget->tableModel();
    const QSize size = widget->viewport()->size();
    // rowAt and columnAt give -1 where there is no cell. At the start that becomes 0; at the end
    // it means that the table stops inside the viewport.
    const int firstRow = std::max(widget->rowAt(0), 0);
    const int lastRow = widget->rowAt(size.height() - 1);
    const int firstColumn = std::max(widget->columnAt(0), 0);
    const int lastColumn = widget->columnAt(size.width() - 1);
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // The order is first column, last column, first row, last row, with both ends included. With
    // 200 rows and row 5 the last visible one, the end is 6; with row 199 visible it stays 199.
    // The table needs at least one row and one column, since an index of -1 would wrap to a huge
    // unsigned value.
    return {static_cast<uint32_t>(firstColumn), static_cast<uint32_t>(lastColumn < 0 ? columns - 1 : std::min(lastColumn + 1, columns - 1)),
      static_cast<uint32_t>(firstRow), static_cast<uint32_t>(lastRow < 0 ? rows - 1 : std::min(lastRow + 1, rows - 1))};
  }

  ListFixture& fixture;
  std::unique_ptr<TableWidget> widget;
};
}

class TableWidgetTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void init()
  {
    // Stored column widths would change how many columns fit, and with that the regions compared
    // here.
    QSettings().clear();
  }

  void regionFollowsTheViewport()
  {
    ListFixture f;
    QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(200, 8)));
    View view(f);
    QVERIFY(view.load());
    // Attaching the model must lead to one request, not to one for each layout step.
    QCOMPARE(f.regions().size(), 1);
    const Region first = f.regions().last();
    QCOMPARE(first, view.expected());
    QCOMPARE(first[0], 0u);
    QCOMPARE(first[2], 0u);
    // the table is larger than the view: the region stops inside it
    QVERIFY(first[1] < 7u);
    QVERIFY(first[3] < 199u);
    QCOMPARE(view.widget->getRowObjectId(static_cast<int>(first[3])), QStringLiteral("obj_%1").arg(first[3]));

    // The view scrolls by whole rows, so the bar's value is the number of the top row and the
    // region starts at 50.
    view.widget->verticalScrollBar()->setValue(50);
    QVERIFY(f.sync());
    QCOMPARE(f.regions().last(), view.expected());
    QCOMPARE(f.regions().last()[2], 50u);

    // At the right end the extra column would be 8, one past the last index, so the region stops
    // at 7. The same holds for row 199 below.
    view.widget->horizontalScrollBar()->setValue(view.widget->horizontalScrollBar()->maximum());
    QVERIFY(f.sync());
    QCOMPARE(f.regions().last(), view.expected());
    QCOMPARE(f.regions().last()[1], 7u);

    view.widget->verticalScrollBar()->setValue(view.widget->verticalScrollBar()->maximum());
    QVERIFY(f.sync());
    QCOMPARE(f.regions().last(), view.expected());
    QCOMPARE(f.regions().last()[3], 199u);

    // a server update of the cells resets the model: the same region is not asked again
    const auto asked = f.regions().size();
    // Both bars are at their maximum, so this cell lies inside the region last asked for. The
    // served rows are indexed by row and then column, while getValue takes the column first.
    f.served().rows[199][7] = QStringLiteral("Renamed");
    f.tables.pushRegion(f.served());
    QVERIFY(f.sync());
    QTRY_COMPARE(view.widget->tableModel()->getValue(7, 199), QStringLiteral("Renamed"));
    QCOMPARE(f.regions().size(), asked);
  }

  void regionEndsWithTheTable_data()
  {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("fewer rows than fit") << 3 << 20;
    QTest::newRow("fewer columns than fit") << 200 << 1;
    QTest::newRow("both") << 2 << 2;
  }

  void regionEndsWithTheTable()
  {
    QFETCH(int, rows);
    QFETCH(int, columns);
    ListFixture f;
    QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(rows, columns)));
    View view(f, {400, 300});
    QVERIFY(view.load());
    QCOMPARE(f.regions().size(), 1);
    const Region region = f.regions().last();
    QCOMPARE(region, view.expected());
    // Checks the clamped end without relying on expected(): 3 rows must end at 2, and a single
    // column at 0.
    if(rows < 10)
      QCOMPARE(region[3], static_cast<uint32_t>(rows - 1));
    if(columns < 2)
      QCOMPARE(region[1], static_cast<uint32_t>(columns - 1));
  }

  void emptyTableAsksForNothing()
  {
    ListFixture f;
    QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(0)));
    View view(f);
    QVERIFY(view.load());
    QVERIFY(f.regions().isEmpty());

    f.served().rows = ListFixture::table(4).rows;
    f.tables.pushRows(f.served());
    QTRY_COMPARE(f.regions().size(), 1);
    // Four rows and two columns fit into the view, so the region is the whole table: columns 0 to
    // 1, rows 0 to 3.
    QCOMPARE(f.regions().last(), (Region{0, 1, 0, 3}));

    // back to no rows: the old region stays, nothing is sent
    f.served().rows.clear();
    f.tables.pushRows(f.served());
    QVERIFY(f.sync());
    QTRY_COMPARE(view.widget->tableModel()->rowCount(), 0);
    // The row count is known to be 0 only now; another sync gives a request triggered by that
    // change time to show up.
    QVERIFY(f.sync());
    QCOMPARE(f.regions().size(), 1);
  }

  void fetchAllTakesTheWholeTable()
  {
    ListFixture f;
    QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(120, 3)));
    View view(f);
    QVERIFY(view.load());
    const Region visible = f.regions().last();

    view.widget->setFetchAll(true);
    QVERIFY(f.sync());
    // Three columns and 120 rows, whatever the viewport shows.
    QCOMPARE(f.regions().last(), (Region{0, 2, 0, 119}));
    QTRY_COMPARE(view.widget->getObjectIds().size(), 120);
    QCOMPARE(view.widget->getObjectIds().last(), QStringLiteral("obj_119"));

    const auto asked = f.regions().size();
    // The region already covers the table, so neither scrolling nor setting the flag again may
    // send anything.
    view.widget->verticalScrollBar()->setValue(40);
    view.widget->setFetchAll(true);
    QVERIFY(f.sync());
    QCOMPARE(f.regions().size(), asked);

    // Scrolled back to the top first, so that the region asked for after switching off is the one
    // from the start.
    view.widget->verticalScrollBar()->setValue(0);
    view.widget->setFetchAll(false);
    QVERIFY(f.sync());
    QCOMPARE(f.regions().last(), visible);
  }

  void loneSelectedRowSurvivesAReset()
  {
    ListFixture f;
    QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(6)));
    View view(f);
    QVERIFY(view.load());
    view.widget->selectRow(3);

    // a row above is removed: the row number stays selected
    f.served().rows.removeAt(1);
    f.tables.pushRows(f.served());
    QVERIFY(f.sync());
    QTRY_COMPARE(view.widget->tableModel()->rowCount(), 5);
    QModelIndexList rows = view.widget->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 3);
    // Without obj_1, row 3 holds obj_4 instead of obj_3: the selection is kept by position, not by
    // object.
    QCOMPARE(view.widget->getRowObjectId(3), QStringLiteral("obj_4"));

    // two selected rows are not restored
    view.widget->selectionModel()->select(view.widget->tableModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(view.widget->selectionModel()->selectedRows().size(), 2);
    f.served().rows[0][1] = QStringLiteral("Changed");
    f.tables.pushRegion(f.served());
    // Waiting for the new text makes sure the model was reset before the selection is checked.
    QTRY_COMPARE(view.widget->tableModel()->getValue(1, 0), QStringLiteral("Changed"));
    QVERIFY(view.widget->selectionModel()->selectedRows().isEmpty());
  }

  void columnWidthsPersistPerClass_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "list_table" << "list_table/column_sizes";
    QTest::newRow("dotted") << "world_list_table_model" << "world_list_table_model/column_sizes";
    // QSettings treats a slash as a group separator, so an unescaped a/b would put the widths into
    // a group b inside a group a.
    QTest::newRow("slash escaped") << "a/b" << "a%2Fb/column_sizes";
    QTest::newRow("dots and tilde stay") << "x.y-z_~" << "x.y-z_~/column_sizes";
  }

  void columnWidthsPersistPerClass()
  {
    QFETCH(QString, classId);
    QFETCH(QString, key);
    // Two widths for a table of four columns: the first two are restored, the others get the
    // default of ten average characters.
    QSettings().setValue(key, QVariantList{120, 33});
    {
      ListFixture f;
      QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(3, 4, classId)));
      View view(f);
      QVERIFY(view.load());
      QCOMPARE(view.widget->columnWidth(0), 120);
      QCOMPARE(view.widget->columnWidth(1), 33);
      const int defaultWidth = 10 * QFontMetrics(view.widget->font()).averageCharWidth();
      QCOMPARE(view.widget->columnWidth(2), defaultWidth);
      QCOMPARE(view.widget->columnWidth(3), defaultWidth);
      view.widget->setColumnWidth(3, 77);
    }
    // Read after the view is gone, so the default width is worked out from the application font.
    // All four columns are stored, including the ones that had no saved width before.
    QCOMPARE(QSettings().value(key).toList(), (QVariantList{120, 33, QFontMetrics(QApplication::font()).averageCharWidth() * 10, 77}));
    if(classId.contains(QLatin1Char('/')))
      QVERIFY(!QSettings().childGroups().contains(classId.section(QLatin1Char('/'), 0, 0)));
  }

  void viewWithoutModelStoresNothing()
  {
    {
      // Every call here runs without a model and must cope with that. The inner block also
      // destroys the widget, which must not write widths for a table it never had.
      TableWidget widget;
      QVERIFY(widget.getObjectIds().isEmpty());
      QVERIFY(widget.getRowObjectId(0).isEmpty());
      widget.setFetchAll(true);
      widget.updateRegion();
    }
    QVERIFY(QSettings().allKeys().isEmpty());
  }

  void rowDragStartsOncePerPress()
  {
    ListFixture f;
    QVERIFY(f.start(QStringLiteral("list.thing"), {}, ListFixture::table(3)));
    View view(f, {300, 300});
    QVERIFY(view.load());
    QTRY_COMPARE(view.widget->getRowObjectId(2), QStringLiteral("obj_2"));
    QSignalSpy dragged(view.widget.get(), &TableWidget::rowDragged);
    QWidget* viewport = view.widget->viewport();
    const QRect row2 = view.widget->visualRect(view.widget->tableModel()->index(2, 0));
    const QPoint start = row2.center();
    const int distance = QApplication::startDragDistance();

    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // short of the drag distance: nothing
    QMouseEvent small(QEvent::MouseMove, QPointF(start + QPoint(distance - 1, 0)), viewport->mapToGlobal(QPointF(start + QPoint(distance - 1, 0))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &small);
    QCOMPARE(dragged.size(), 0);
    // far enough, and the row of the press even over another row
    for(int step = 1; step <= 3; ++step)
    {
      // The pointer goes up by one, two and three row heights from row 2. That makes three moves
      // in one press but a single signal, which carries the pressed row 2.
      const QPoint at = start + QPoint(0, -step * row2.height());
      QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(viewport, &move);
    }
    QCOMPARE(dragged.size(), 1);
    QCOMPARE(dragged.first().first().toInt(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);

    // below the last row there is nothing to drag
    const QPoint empty(start.x(), row2.bottom() + 3 * row2.height());
    QTest::mousePress(viewport, Qt::LeftButton, {}, empty);
    QMouseEvent away(QEvent::MouseMove, QPointF(empty + QPoint(0, 2 * distance)), viewport->mapToGlobal(QPointF(empty + QPoint(0, 2 * distance))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &away);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, empty);
    QCOMPARE(dragged.size(), 1);

    // a new press may drag again
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The spy keeps counting across presses, so the second drag brings the total to 2.
    QMouseEvent again(QEvent::MouseMove, QPointF(start + QPoint(2 * distance, 0)), viewport->mapToGlobal(QPointF(start + QPoint(2 * distance, 0))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &again);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
    QCOMPARE(dragged.size(), 2);
  }
};

QTEST_MAIN(TableWidgetTest)
#include "tst_tablewidget.moc"
