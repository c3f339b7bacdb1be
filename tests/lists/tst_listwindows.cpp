/*
 * Drives the real main window against a demo server and checks which sub-windows the list windows
 * open, reuse and close. Each test makes its own ListsWindow, calls start(), and then reaches the
 * lists through openList(), which returns only once rows are loaded. The main window's
 * subWindows() map is the shared evidence: its keys join a kind such as "object/", "throttle/" or
 * "board/" with an object id. Opening and closing need round trips or the event loop, so most
 * results are polled rather than read at once.
 */
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include "demowindow.hpp"
#include "windowtests.hpp"
#include "board/blockhighlight.hpp"
#include "board/boardareawidget.hpp"
#include "demoserver.hpp"
#include "editors/objecteditwidget.hpp"
#include "listfixture.hpp"
#include "lists/boardlistwidget.hpp"
#include "lists/tablewidget.hpp"
#include "lists/trainlistwidget.hpp"
#include "lists/zoneblocklistwidget.hpp"
#include "mirror/board.hpp"
#include "mirror/tablemodel.hpp"
#include "shell/mainwindow.hpp"
#include "wizard/newboardwizard.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"

namespace
{
// Milliseconds, as an upper bound: the waits return as soon as their condition holds.
constexpr int timeout = 10000;

// The main window on the demo server, with its list windows.
struct ListsWindow : DemoWindow
{
  //! The list window of the object, opened and loaded with at least rows rows.
  template<class T>
  T* openList(const QString& id, int rows)
  {
    window.showObject(id, SubWindowType::Object);
    T* list = nullptr;
    // Sub-window, list widget and model can appear at different moments, so each poll looks all
    // three up afresh. The row count can be known before the row contents, hence the check on the
    // last row's id: with two rows, row 1 must have one. Pass rows as at least 1, since an empty
    // model would otherwise be asked for row -1.
    const bool ok = QTest::qWaitFor([&]()
      {
        SubWindow* sub = window.subWindows().value(QStringLiteral("object/") + id);
        list = sub ? sub->findChild<T*>() : nullptr;
        const TableModel* model = list ? list->tableWidget()->tableModel().get() : nullptr;
        return model && model->rowCount() >= rows && !list->tableWidget()->getRowObjectId(model->rowCount() - 1).isEmpty();
      }, timeout);
    return ok ? list : nullptr;
  }

  // Waits for the key to appear, so a false result costs the full timeout. Checks that a window is
  // absent therefore query subWindows() directly.
  bool hasWindow(const QString& key) const
  {
    return QTest::qWaitFor([this, &key]() { return window.subWindows().contains(key); }, timeout);
  }
};

// Emits the view's signal instead of sending mouse events, so the row needs no visible position.
// The index is in column 1, which the model must have for the index to be valid.
void doubleClick(ListWidget& list, int row)
{
  Q_EMIT list.tableWidget()->doubleClicked(list.tableWidget()->tableModel()->index(row, 1));
}
}

class ListWindowsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  // Qt Test calls this before each test function, so settings stored by one test don't shape the
  // windows of the next.
  void init()
  {
    QSettings().clear();
  }

  void trainsWindowIsOneWindow()
  {
    ListsWindow d;
    QVERIFY(d.start());
    QAction* trains = d.window.findChild<QAction*>(QStringLiteral("trains"));
    QVERIFY(trains && trains->isEnabled());
    trains->trigger();
    // Read without waiting: the window has to exist by the time trigger() returns.
    QMdiSubWindow* first = d.window.trainsWindow();
    QVERIFY(first);
    auto* tabs = qobject_cast<QTabWidget*>(first->widget());
    QVERIFY(tabs);
    QStringList texts;
    for(int i = 0; i < tabs->count(); ++i)
    {
      texts.append(tabs->tabText(i));
      QVERIFY(qobject_cast<ObjectEditWidget*>(tabs->widget(i)));
    }
    QCOMPARE(texts, (QStringList{"world:trains", "world:rail_vehicles", "hardware:throttles"}));
    QVERIFY(!(first->windowFlags() & Qt::WindowMaximizeButtonHint));
    // This window is tracked by trainsWindow() and not under the object key that openList() would
    // look for.
    QVERIFY(!d.window.subWindows().contains(QStringLiteral("object/world.trains")));

    trains->trigger();
    QCOMPARE(d.window.trainsWindow(), first);
    QCOMPARE(d.window.mdiArea()->subWindowList().count(first), 1);
    QCOMPARE(d.window.mdiArea()->activeSubWindow(), first);
    // its first tab shows the train list
    QTRY_VERIFY_WITH_TIMEOUT(tabs->widget(0)->findChild<TrainListWidget*>(), timeout);

    // The pointer is cleared only some time after close(), so it is polled. Don't use first beyond
    // this point; the next trigger has to build a window again.
    first->close();
    QTRY_VERIFY_WITH_TIMEOUT(!d.window.trainsWindow(), timeout);
    trains->trigger();
    QVERIFY(d.window.trainsWindow());
  }

  void trainsOpenThrottlesOrEditors()
  {
    ListsWindow d;
    QVERIFY(d.start());
    TrainListWidget* list = d.openList<TrainListWidget>(QStringLiteral("world.trains"), 2);
    QVERIFY(list);
    // a third train
    list->actionCreate()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(list->tableWidget()->tableModel()->rowCount(), 3, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!list->tableWidget()->getRowObjectId(2).isEmpty(), timeout);
    // Ids in row order, taken after the third row has loaded, so ids[row] matches the rows used
    // below.
    const QStringList ids = list->tableWidget()->getObjectIds();

    // The Select flag adds to the selection, so the three rows accumulate, and Rows widens each
    // cell to its whole row.
    auto* selection = list->tableWidget()->selectionModel();
    for(int row : {2, 0, 1})
      selection->select(list->tableWidget()->tableModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->actionThrottle()->trigger();
    for(int row : {2, 0, 1})
      QVERIFY2(d.hasWindow(QStringLiteral("throttle/") + ids[row]), qPrintable(ids[row]));
    // activated, not doubled
    const auto windows = d.window.subWindows().size();
    list->actionThrottle()->trigger();
    QCOMPARE(d.window.subWindows().size(), windows);

    // outside edit mode a double click drives the train, in edit mode it edits it
    for(const auto& key : d.window.subWindows().keys())
      if(key.startsWith(QStringLiteral("throttle/")))
        d.window.subWindows().value(key)->close();
    // Row 0 is double-clicked next. Without this wait hasWindow() could find the old throttle
    // window and pass without a new one.
    QTRY_VERIFY_WITH_TIMEOUT(!d.window.subWindows().contains(QStringLiteral("throttle/") + ids[0]), timeout);
    doubleClick(*list, 0);
    QVERIFY(d.hasWindow(QStringLiteral("throttle/") + ids[0]));
    QVERIFY(!d.window.subWindows().contains(QStringLiteral("object/") + ids[1]));
    d.window.world()->setPropertyValue(QStringLiteral("edit"), true);
    // The change has to show in the client's own world object before the double click, because the
    // list's reaction depends on it.
    QTRY_VERIFY_WITH_TIMEOUT(d.window.world()->getPropertyValueBool(QStringLiteral("edit"), false), timeout);
    doubleClick(*list, 1);
    QVERIFY(d.hasWindow(QStringLiteral("object/") + ids[1]));
    QVERIFY(!d.window.subWindows().contains(QStringLiteral("throttle/") + ids[1]));
  }

  void boardsOpenInBoardWindows()
  {
    ListsWindow d;
    QVERIFY(d.start());
    BoardListWidget* list = d.openList<BoardListWidget>(QStringLiteral("world.boards"), 1);
    QVERIFY(list);
    const QString id = list->tableWidget()->getRowObjectId(0);
    doubleClick(*list, 0);
    QVERIFY(d.hasWindow(QStringLiteral("board/") + id));
    QVERIFY(!d.window.subWindows().contains(QStringLiteral("object/") + id));

    QVERIFY(d.window.newBoardWizards().empty());
    // Rows count from 0, so the old row count is also the index of the new board: with one board
    // before, the new one is row 1.
    const int boards = list->tableWidget()->tableModel()->rowCount();
    list->actionCreate()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(list->tableWidget()->tableModel()->rowCount(), boards + 1, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!list->tableWidget()->getRowObjectId(boards).isEmpty(), timeout);
    QVERIFY(d.hasWindow(QStringLiteral("board/") + list->tableWidget()->getRowObjectId(boards)));
    // size() is compared as size_t because QCOMPARE wants both sides of the same type.
    QTRY_COMPARE_WITH_TIMEOUT(d.window.newBoardWizards().size(), size_t(1), timeout);
    for(auto* wizard : d.window.newBoardWizards())
      wizard->reject();
  }

  void zoneHighlightsOnTheBoard()
  {
    EnglishTexts texts;
    ListsWindow d;
    QVERIFY(d.start());
    BoardListWidget* boards = d.openList<BoardListWidget>(QStringLiteral("world.boards"), 1);
    QVERIFY(boards);
    const QString boardId = boards->tableWidget()->getRowObjectId(0);
    // the board's canvas on the main window's highlight, as board windows show it
    std::shared_ptr<Board> board;
    // The callback writes to the local board, which outlives the wait below. An error or an object
    // of another type leaves it null, and the wait then fails.
    d.window.connection()->getObject(boardId, [&board](const ObjectPtr& object, std::optional<const Error>) { board = std::dynamic_pointer_cast<Board>(object); });
    QTRY_VERIFY_WITH_TIMEOUT(board, timeout);
    board->getTileData();
    QTRY_VERIFY_WITH_TIMEOUT(!board->tileData().empty(), timeout);
    // Sharing the main window's highlight object is what lets the zone list's action, triggered
    // further down, colour this separately built canvas.
    BoardAreaWidget canvas(board, d.window.blockHighlight(), nullptr);
    QObject::connect(board.get(), &Board::tileObjectAdded, &canvas, &BoardAreaWidget::tileObjectAdded);

    ZoneBlockListWidget* zone = d.openList<ZoneBlockListWidget>(QStringLiteral("zone_1.blocks"), 2);
    QVERIFY(zone);
    const QStringList blocks = zone->tableWidget()->getObjectIds();
    zone->highlightAction()->trigger();
    const Color color = zone->highlightColor();
    QVERIFY(color != Color::None);
    // Comparing with a one-element list also shows that no second colour was put on a block.
    for(const QString& block : blocks)
      QCOMPARE(d.window.blockHighlight()->blockColors().value(block), QList<Color>{color});
    // expandedTo() takes the larger value per dimension, so the picture is at least 480 by 320. A
    // new QImage holds uninitialised pixels, hence the fill before rendering.
    QImage image(canvas.minimumSize().expandedTo(QSize(480, 320)), QImage::Format_ARGB32_Premultiplied);
    canvas.resize(image.size());
    image.fill(Qt::transparent);
    canvas.render(&image);
    QVERIFY(image.save(ListFixture::outputPath("board-zone-highlight.png")));

    // closing the zone's window takes its highlight away
    d.window.subWindows().value(QStringLiteral("object/zone_1.blocks"))->close();
    QTRY_VERIFY_WITH_TIMEOUT(d.window.blockHighlight()->blockColors().isEmpty(), timeout);
  }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(ListWindowsTest)
#include "tst_listwindows.moc"
