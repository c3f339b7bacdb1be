/*
 * Drives a board window with synthetic mouse and key events and checks what it shows and which
 * method calls reach the server. Most tests fill a Window's fixture with a board, its tiles and
 * the world's tile kinds, then call open(), which connects and shows the widget; what is described
 * before open() is what the client first sees. Clicks go to the canvas in cell coordinates, and
 * calls() makes a round trip before decoding the frames the test server has received. Later
 * changes are pushed through the fixture. The demo station test runs the same widget against a
 * demo server and saves pictures of it.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

#include "board/boardareawidget.hpp"
#include "board/boardwidget.hpp"
#include "boardfixture.hpp"
#include "democlient.hpp"
#include "demoserver.hpp"
#include "itemevents.hpp"
#include "foundation/enum.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/trainblockstatus.hpp"
#include "mirror/nxbuttonrailtile.hpp"
#include "requestserver.hpp"
#include "shell/boardsubwindow.hpp"

namespace
{
using Extent = BoardFixture::Extent;
using Call = RequestServer::Call;

// Directory for the pictures the demo test saves. An unset variable reads as an empty string, so
// unset and empty both fall back to the temporary directory.
QString outputDirectory()
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
  return dir.isEmpty() ? QDir::tempPath() : dir;
}

//! The four editing methods of a board.
void addEditMethods(ObjectDescription& board)
{
  using I = ItemDescription;
  // The argument order is column, row, rotation, class id, replace: a Ctrl click at (2, 3) with a
  // block turned to Deg90 sends 2, 3, 2, "board_tile.rail.block", true.
  board.add(I::method(QStringLiteral("add_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::String, ValueType::Boolean}));
  board.add(I::method(QStringLiteral("delete_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer}));
  // Position first, then the new size: a tile at (1, 1) dragged to (2, 2) sends 1, 1, 2, 2.
  board.add(I::method(QStringLiteral("resize_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer}));
  // The clicked cell, the target cell, then the rotation: picking a tile up at (2, 1) and putting
  // it down at (4, 2) unturned sends 2, 1, 4, 2, 0, false.
  board.add(I::method(QStringLiteral("move_tile"), ValueType::Boolean,
    {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::Boolean}));
}

//! A board window on the fixture's board, shown, with the world in the given mode.
struct Window
{
  // Declared before the widget, so it is destroyed after it: the widget still finds a live session
  // and connection when it goes.
  BoardFixture f;
  std::unique_ptr<BoardWidget> widget;

  // Describe the board and its tiles before calling this. False means the session did not open,
  // the window was not exposed or the final round trip failed; the widget may then be null, so
  // callers wrap the call in QVERIFY.
  bool open(bool edit)
  {
    // Written straight into the description before the session opens, so the client starts in this
    // mode. A switch while the window is open goes through f.change() instead.
    f.session.world.object(SampleWorld::worldHandle)->item(QStringLiteral("edit"))->value = edit;
    if(!f.open())
      return false;
    // Built after f.open(), which has to supply the board handed over here.
    widget = std::make_unique<BoardWidget>(f.board);
    widget->resize(600, 400);
    widget->show();
    return QTest::qWaitForWindowExposed(widget.get()) && f.session.roundTrip();
  }

  // Dereferences the widget, so it is valid from a successful open() until widget.reset().
  BoardAreaWidget& canvas() { return *widget->boardArea(); }

  // Centre of a cell in canvas coordinates. It asks the canvas on every call, because zoom and the
  // extra margin of edit mode move the cells.
  QPoint cell(int x, int y) { return canvas().tileRect(x, y, 1, 1).center(); }

  // The event goes directly to the canvas, so a cell scrolled out of view can be clicked as well.
  void click(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
  {
    QTest::mouseClick(&canvas(), button, modifiers, cell(x, y));
  }

  //! The calls of methods received so far, decoded.
  QList<Call> calls()
  {
    // The round trip makes sure the calls sent by earlier clicks have arrived before the frames
    // are read.
    f.session.roundTrip();
    QList<Call> result;
    for(const auto& frame : f.session.server.frames(Message::Command::CallMethod))
      result.append(RequestServer::decode(frame));
    // Nothing is cleared here, so the list grows over a test: a count of 1 that is still 1 later
    // means that no further call was sent.
    return result;
  }

  // The names in order of arrival. It uses calls() and so makes a round trip of its own.
  QStringList callNames()
  {
    QStringList names;
    for(const auto& call : calls())
      names.append(call.name);
    return names;
  }
};

// Drops the wire types and keeps the values, so a list can be compared in one go. Expected
// integers are written as qint64; where the wire type matters, a test looks at arguments[i].first.
QVariantList values(const Call& call)
{
  QVariantList list;
  for(const auto& [type, value] : call.arguments)
    list.append(value);
  return list;
}

//! Closes every pop-up menu that opens while it lives, noting its entries.
class MenuCloser : public QObject
{
public:
  // The tests read the entries as soon as the click returns, so the menu has to be noted and
  // closed while the click is still being handled. A timer can do that because it keeps firing
  // inside the menu's own event loop.
  MenuCloser()
  {
    connect(&m_timer, &QTimer::timeout, this, [this]() {
      // The cast gives null both when no pop-up is open and when the pop-up is not a menu; the
      // tick then does nothing.
      if(auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      {
        for(const QAction* action : menu->actions())
        {
          entries.append(action->text());
          // An action without an icon adds an invalid size instead of being skipped, so entries
          // and iconSizes stay in step by index.
          iconSizes.append(action->icon().availableSizes().value(0));
        }
        // Closed without choosing an action, so the entries are noted but not triggered.
        menu->close();
      }
    });
    // Polls every 10 ms from construction on, so the object must exist before the click that opens
    // the menu.
    m_timer.start(10);
  }

  // Texts in menu order, added up over the menus seen during the object's life.
  QStringList entries;
  QList<QSize> iconSizes;

private:
  QTimer m_timer;
};
}

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data". The tests build their own fixture or server, so they can run singly and in any order.
class BoardWidgetTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void zoomLabel_data()
  {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<bool>("zoomOut");
    // A level is worth 20 percentage points: level 14 gives 100 + 14 * 20 = 380 %. The rows take
    // both ends, -2 and 15, and the levels next to them, because an action is disabled exactly at
    // its end.
    QTest::newRow("0") << 0 << "100 %" << true << true;
    QTest::newRow("1") << 1 << "120 %" << true << true;
    QTest::newRow("-2") << -2 << "60 %" << true << false;
    QTest::newRow("-1") << -1 << "80 %" << true << true;
    QTest::newRow("14") << 14 << "380 %" << true << true;
    QTest::newRow("15") << 15 << "400 %" << false << true;
  }

  void zoomLabel()
  {
    QFETCH(int, level);
    QFETCH(QString, text);
    QFETCH(bool, zoomIn);
    QFETCH(bool, zoomOut);
    Window w;
    w.f.describeBoard(Extent{0, 0, 4, 4});
    QVERIFY(w.open(false));
    // A new canvas starts at level 0; checking the label first shows that the text compared later
    // comes from the change.
    QCOMPARE(w.widget->statusBarZoom()->text(), QStringLiteral("100 %"));
    // Set on the canvas and not through the zoom actions, so label and actions have to follow the
    // canvas.
    w.canvas().setZoomLevel(level);
    QCOMPARE(w.widget->statusBarZoom()->text(), text);
    QCOMPARE(w.widget->zoomInAction()->isEnabled(), zoomIn);
    QCOMPARE(w.widget->zoomOutAction()->isEnabled(), zoomOut);
  }

  void editModeFollowsTheWorld()
  {
    Window w;
    auto& board = w.f.describeBoard(Extent{0, 0, 4, 4});
    // The window title comes from this property, both at opening and after a later change.
    board.add(ItemDescription::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Yard")));
    addEditMethods(board);
    QVERIFY(w.open(false));
    QCOMPARE(w.widget->windowTitle(), QStringLiteral("Yard"));
    // isHidden() tells whether the bar itself was hidden. isVisible() would also depend on the
    // window around it being shown.
    QVERIFY(w.widget->editToolBar()->isHidden());
    QVERIFY(w.widget->statusBar()->isHidden());
    QVERIFY(w.f.change(SampleWorld::worldHandle, QStringLiteral("edit"), true));
    QVERIFY(!w.widget->editToolBar()->isHidden());
    QVERIFY(!w.widget->statusBar()->isHidden());
    QVERIFY(w.widget->mouseToolAction()->isChecked());
    // leaving edit mode ends a gesture
    w.widget->paletteActions().first()->trigger();
    // Triggering a palette button is enough to begin the gesture; no click on the canvas is
    // needed.
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::AddTile);
    QVERIFY(w.f.change(SampleWorld::worldHandle, QStringLiteral("edit"), false));
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::None);
    QVERIFY(w.widget->mouseToolAction()->isChecked());
    // Changed after leaving edit mode: the title follows the name whatever the mode.
    QVERIFY(w.f.change(BoardFixture::boardHandle, QStringLiteral("name"), QStringLiteral("Yard 2")));
    QCOMPARE(w.widget->windowTitle(), QStringLiteral("Yard 2"));
  }

  void toolsFollowTheBoardMethods()
  {
    Window w;
    auto& board = w.f.describeBoard(Extent{0, 0, 4, 4});
    addEditMethods(board);
    // Gives delete_tile an explicit Enabled of true, which the server withdraws below. move_tile
    // has no such attribute, and its tool is enabled all the same.
    board.item(QStringLiteral("delete_tile"))->attributes.append({AttributeName::Enabled, ValueType::Boolean, AttributeType::Single, true, {}});
    QVERIFY(w.open(true));
    // The board describes four editing methods and none for this action, so it stays disabled even
    // in edit mode.
    QVERIFY(!w.widget->resizeToContentsAction()->isEnabled());
    QVERIFY(w.widget->moveToolAction()->isEnabled());
    QVERIFY(w.widget->deleteToolAction()->isEnabled());
    // The tool must be the checked one before its method is disabled, or the fallback to the mouse
    // would not be exercised.
    w.widget->deleteToolAction()->trigger();
    QVERIFY(w.widget->deleteToolAction()->isChecked());
    // the checked tool that becomes disabled gives way to the mouse
    Method* remove = w.f.board->getMethod(QStringLiteral("delete_tile"));
    QVERIFY(remove);
    ItemEvents::pushAttribute(w.f.session.server, BoardFixture::boardHandle, QStringLiteral("delete_tile"), AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(w.f.session.roundTrip());
    // The push and the action's update are asynchronous, so this polls. The check of the mouse
    // tool after it needs no wait of its own.
    QTRY_VERIFY(!w.widget->deleteToolAction()->isEnabled());
    QVERIFY(w.widget->mouseToolAction()->isChecked());
  }

  void paletteGroups()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 4, 4}));
    // Kinds with the same last field share a button: two under "A", one under "B", and the two
    // with an empty list, which makes three buttons. A group of one gets no menu.
    w.f.session.world.tileInfo = {
      {QStringLiteral("board_tile.rail.straight"), 1, 0x0F, {QStringLiteral("A")}},
      {QStringLiteral("board_tile.rail.curve_45"), 2, 0xFF, {QStringLiteral("A")}},
      {QStringLiteral("board_tile.rail.block"), 16, 0x05, {QStringLiteral("B")}},
      {QStringLiteral("board_tile.misc.label"), 31, 0x01, {}},
      {QStringLiteral("board_tile.misc.switch"), 32, 0x01, {}},
    };
    QVERIFY(w.open(true));
    const auto& palette = w.widget->paletteActions();
    QCOMPARE(palette.size(), 3);
    QVERIFY(palette[0]->menu());
    QCOMPARE(palette[0]->menu()->actions().size(), 2);
    QVERIFY(!palette[1]->menu());
    QCOMPARE(palette[1]->text(), QStringLiteral("class_id:board_tile.rail.block"));
    QVERIFY(palette[2]->menu());
    // A button's data is the index of its current kind in tileInfo: the label is the fourth entry,
    // so 3. After the curve is chosen, the first button holds 1.
    QCOMPARE(palette[2]->data().toInt(), 3);

    // the group's second kind, chosen from its menu, takes over the button
    QAction* curve = palette[0]->menu()->actions()[1];
    curve->trigger();
    QCOMPARE(palette[0]->text(), curve->text());
    QCOMPARE(palette[0]->data().toInt(), 1);
    QVERIFY(palette[0]->isChecked());
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::AddTile);
    // Goes back to the mouse so that the next trigger starts a fresh gesture; the button still
    // holds the curve picked from the menu.
    w.widget->mouseToolAction()->trigger();
    palette[0]->trigger();
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::AddTile);
    // the preview shows the curve again
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    // The preview follows the mouse by cell, without a button held down.
    QTest::mouseMove(&w.canvas(), w.cell(1, 1));
    QCOMPARE(w.canvas().mouseMoveTileLocation(), (TileLocation{1, 1}));
  }

  void rotation()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 4, 4}));
    // The third field is a mask of allowed rotations, one bit per 45 degrees. 0x05 has bits 0 and
    // 2, so Deg0 and Deg90; 0xFF allows all eight; 0x00 allows no turning.
    w.f.session.world.tileInfo = {
      {QStringLiteral("board_tile.rail.curve_45"), 2, 0xFF, {}},
      {QStringLiteral("board_tile.rail.block"), 16, 0x05, {QStringLiteral("B")}},
      {QStringLiteral("board_tile.misc.future"), 33, 0x00, {QStringLiteral("C")}},
    };
    QVERIFY(w.open(true));
    const auto& palette = w.widget->paletteActions();
    QCOMPARE(palette.size(), 3);
    palette[0]->trigger();
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    // Left turns counter-clockwise, Right clockwise
    QTest::keyClick(w.widget.get(), Qt::Key_Left);
    // Two steps back from 0 wrap round: 0 -> 7 -> 6, which is Deg270.
    QTest::keyClick(w.widget.get(), Qt::Key_Left);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg270);
    QTest::keyClick(w.widget.get(), Qt::Key_Right);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg315);
    // Back to Deg270, so the next kind is picked with a rotation it does not allow.
    QTest::keyClick(w.widget.get(), Qt::Key_Left);
    // a kind of Deg0 and Deg90 only, after Deg270: 6 -> 7 -> 0
    palette[1]->trigger();
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    // a right click turns the preview; with Shift back; with Ctrl not at all
    w.click(2, 2, Qt::NoModifier, Qt::RightButton);
    // The step goes to the next allowed rotation: from 0 past 1, which mask 0x05 lacks, to 2.
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg90);
    w.click(2, 2, Qt::ControlModifier, Qt::RightButton);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg90);
    w.click(2, 2, Qt::ShiftModifier, Qt::RightButton);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    // a kind that allows no rotation is placed unturned, and turns no more
    palette[2]->trigger();
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    // With an empty mask the search for a next rotation has no hit; the key must leave the preview
    // as it is.
    QTest::keyClick(w.widget.get(), Qt::Key_Right);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    // Escape with nothing begun goes back to the mouse
    QTest::keyClick(w.widget.get(), Qt::Key_Escape);
    QVERIFY(w.widget->mouseToolAction()->isChecked());
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::None);
  }

  void arrowKeysTurnTheTileAfterACanvasClick()
  {
    Window w;
    // 60 by 40 cells do not fit into the 600 by 400 window, so the scroll area has somewhere to
    // scroll to.
    addEditMethods(w.f.describeBoard(Extent{0, 0, 59, 39}));
    w.f.session.world.tileInfo = {
      {QStringLiteral("board_tile.rail.curve_45"), 2, 0xFF, {}},
      {QStringLiteral("board_tile.misc.future"), 33, 0x00, {QStringLiteral("C")}},
    };
    QVERIFY(w.open(true));
    // QApplication::focusWidget() is null unless one of the application's windows is active, and
    // the keys below are sent to that widget.
    w.widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.widget.get()));
    auto* scrollArea = w.widget->findChild<QScrollArea*>();
    QVERIFY(scrollArea);
    // The scroll range is set once the layout has run, which may be after the window is exposed.
    QTRY_VERIFY(scrollArea->horizontalScrollBar()->maximum() > 0);
    QScrollBar& scroll = *scrollArea->horizontalScrollBar();
    // Starts in the middle, so an arrow key that wrongly scrolled would show in either direction.
    scroll.setValue(scroll.maximum() / 2);
    const int scrolled = scroll.value();

    // adding the first tile gives the canvas the keyboard focus
    w.widget->paletteActions()[0]->trigger();
    w.click(20, 2);
    QTRY_COMPARE(QApplication::focusWidget(), &w.canvas());
    // Sent to the focus widget, as the keyboard would do it, so the event passes from the canvas
    // up through the scroll area. Sending it to the window would skip the widgets that could take
    // the key for scrolling.
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    key(Qt::Key_Left);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg315);
    key(Qt::Key_Right);
    // Two steps right from Deg315: 7 -> 0 -> 1, which is Deg45.
    key(Qt::Key_Right);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg45);
    QCOMPARE(scroll.value(), scrolled);

    // a kind that does not turn keeps the keys as well
    w.widget->paletteActions()[1]->trigger();
    key(Qt::Key_Right);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    QCOMPARE(scroll.value(), scrolled);

    // Escape reaches the window through the scroll area; with no tile in hand
    // the arrow keys scroll as in any scroll area
    key(Qt::Key_Escape);
    QVERIFY(w.widget->mouseToolAction()->isChecked());
    // Escape ends the gesture but leaves the focus on the canvas, so the next arrow key starts
    // from the same widget as before.
    QCOMPARE(QApplication::focusWidget(), &w.canvas());
    key(Qt::Key_Right);
    QVERIFY(scroll.value() > scrolled);
  }

  void editMarginCellsCanBeReached()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 59, 39}));
    // Opened outside edit mode, so the margin has to appear, and later go, in a window that is
    // already showing.
    QVERIFY(w.open(false));
    auto* scrollArea = w.widget->findChild<QScrollArea*>();
    QVERIFY(scrollArea);
    // scrolled to the far end, the cell lies wholly in the viewport
    const auto reachable = [&](int x, int y)
    {
      scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->maximum());
      scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->maximum());
      // The canvas is a child of the viewport and its position is the negated scroll offset, so
      // this is the visible part in canvas coordinates.
      const QRect shown(-w.canvas().pos(), scrollArea->viewport()->size());
      return shown.contains(w.canvas().tileRect(x, y, 1, 1));
    };
    QTRY_VERIFY(reachable(59, 39));
    // Outside edit mode the canvas ends with the board, so (60, 40) lies beyond the last cell,
    // (59, 39).
    QVERIFY(!reachable(60, 40));

    QVERIFY(w.f.change(SampleWorld::worldHandle, QStringLiteral("edit"), true));
    // the margin cells past the last column and row, and the one before the first
    QTRY_VERIFY(reachable(60, 40));
    // In edit mode the drawing starts one cell earlier: cell (-1, -1) takes the top left corner
    // and the board's own cells move right and down by one.
    QCOMPARE(w.canvas().tileRect(-1, -1, 1, 1).topLeft(), QPoint(0, 0));

    QVERIFY(w.f.change(SampleWorld::worldHandle, QStringLiteral("edit"), false));
    // The extent counts both ends, so 0 to 59 is 60 columns and 0 to 39 is 40 rows, plus one pixel
    // each way.
    QTRY_COMPARE(w.canvas().minimumSize(), QSize(60 * w.canvas().gridSize() + 1, 40 * w.canvas().gridSize() + 1));
    QTRY_VERIFY(reachable(59, 39));
  }

  void addTiles_data()
  {
    // Modifiers travel through the table as int and are cast back for the click.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("replace");
    QTest::newRow("plain") << int(Qt::NoModifier) << true << false;
    QTest::newRow("Ctrl replaces") << int(Qt::ControlModifier) << true << true;
    // Shift suppresses the call even together with Ctrl, which alone sets the replace flag.
    QTest::newRow("Shift sends nothing") << int(Qt::ShiftModifier) << false << false;
    QTest::newRow("Ctrl+Shift sends nothing") << int(Qt::ControlModifier | Qt::ShiftModifier) << false << false;
  }

  void addTiles()
  {
    QFETCH(int, modifiers);
    QFETCH(bool, sent);
    QFETCH(bool, replace);
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 4, 4}));
    QVERIFY(w.open(true));
    // the sample world's kinds: straight, block
    w.widget->paletteActions()[1]->trigger();
    // Turns the block from Deg0 to Deg90, the next rotation it allows. That is the 2 expected as
    // the call's third argument, so a call that ignored the rotation would fail.
    QTest::keyClick(w.widget.get(), Qt::Key_Right);
    w.click(2, 3, static_cast<Qt::KeyboardModifiers>(modifiers));
    const auto calls = w.calls();
    QCOMPARE(calls.size(), sent ? 1 : 0);
    // Without a call the list is empty, and calls[0] below would be out of range.
    if(!sent)
      return;
    QCOMPARE(calls[0].name, QStringLiteral("add_tile"));
    // A request carries an answer back; the window keeps its id until then.
    QVERIFY(calls[0].isRequest());
    QCOMPARE(values(calls[0]), (QVariantList{qint64(2), qint64(3), qint64(2), QStringLiteral("board_tile.rail.block"), replace}));
    // values() has dropped the types, so the rotation's wire type is checked separately.
    QCOMPARE(calls[0].arguments[2].first, ValueType::Enum);
  }

  void pendingAddsAreAllKeptAndCancelled()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 4, 4}));
    QVERIFY(w.open(true));
    w.widget->paletteActions()[0]->trigger();
    // Other requests may be open already, so the test compares differences and not absolute
    // counts.
    const int before = w.f.session.connection->pendingRequestCount();
    // the server answers none of them yet
    w.click(1, 1);
    w.click(2, 1);
    QCOMPARE(w.callNames(), (QStringList{"add_tile", "add_tile"}));
    // Both ids are kept: if the second add overwrote the first, the first could not be cancelled
    // with the window.
    QCOMPARE(w.widget->addTileRequestIds().size(), 2);
    QCOMPARE(w.f.session.connection->pendingRequestCount(), before + 2);
    // Destroying the window must withdraw its open requests, as their answers would come to an
    // object that is gone.
    w.widget.reset();
    QCOMPARE(w.f.session.connection->pendingRequestCount(), before);
  }

  void pendingEditsAreCancelled()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 4, 4}));
    // Tiles without an object of their own; the delete tool sends its call for them too.
    w.f.addTile(1, 1, 1);
    w.f.addTile(2, 1, 1);
    QVERIFY(w.open(true));
    w.widget->deleteToolAction()->trigger();
    const int before = w.f.session.connection->pendingRequestCount();
    // the server answers none of them
    w.click(1, 1);
    w.click(2, 1);
    QCOMPARE(w.callNames(), (QStringList{"delete_tile", "delete_tile"}));
    // Checked after callNames(), whose round trip shows that both calls arrived and still wait for
    // an answer.
    QCOMPARE(w.f.session.connection->pendingRequestCount(), before + 2);
    w.widget.reset();
    QCOMPARE(w.f.session.connection->pendingRequestCount(), before);
  }

  void addedTileGetsItsName()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 4, 4}));
    QVERIFY(w.open(true));
    w.widget->paletteActions()[1]->trigger();
    // the server adds a block at (1, 1) and answers true
    const uint32_t handle = 500;
    // Known to the server before the click, so the client can fetch the object by its handle once
    // the tile change names it.
    w.f.session.world.add(ObjectDescription(handle, QStringLiteral("board_tile.rail.block"),
      {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("block_7")),
       ItemDescription::property(QStringLiteral("name"), ValueType::String, QStringLiteral("block_7"))}));
    // The tile change is pushed before the answer, so the board already has the tile at (1, 1)
    // when the window handles the reply. In the reverse order it would look for the new tile's
    // object too early.
    w.f.session.server.setHandler(Message::Command::CallMethod, [&w](const TestServer::Frame& frame) {
      w.f.session.mirror.pushTileChanged(BoardFixture::boardHandle, 1, 1, BoardFixture::tile(16, 0, 1, 1, 0, true), handle);
      // The method returns a Boolean, written here as one byte; 1 is true.
      w.f.session.server.reply(frame, [](Message& m) { m.write<uint8_t>(1); });
    });
    w.click(1, 1);
    QTRY_VERIFY(w.widget->addTileRequestIds().isEmpty());
    // without a translation of its default name nothing is written, but the object was looked at
    QVERIFY(w.f.board->getTileObject({1, 1}));
  }

  void moveResizeDelete()
  {
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 6, 6}));
    // The block starts at (1, 1), is turned to Deg90 and is 3 by 1, so it covers (1, 1) to (3, 1).
    auto& block = w.f.addTileObject(QStringLiteral("board_tile.rail.block"), QStringLiteral("block"), 1, 1, 16, 2, 3, 1);
    block.item(QStringLiteral("width"))->attributes.append({AttributeName::Max, ValueType::Integer, AttributeType::Single, qint64(300), {}});
    block.item(QStringLiteral("height"))->attributes.append({AttributeName::Max, ValueType::Integer, AttributeType::Single, qint64(-4), {}});
    w.f.addTile(5, 5, 1);
    QVERIFY(w.open(true));

    // move: first click on a covered cell, one turn, second click; the first click's cell is sent
    w.widget->moveToolAction()->trigger();
    // (2, 1) is the middle of the block, not its origin, so the call's first two arguments show
    // which of the two cells is sent.
    w.click(2, 1);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::MoveTile);
    QCOMPARE(int(w.canvas().mouseMoveTileWidth()), 3);
    // A turn swaps the sides: 3 by 1 at Deg90 becomes 1 by 3 at Deg0.
    QTest::keyClick(w.widget.get(), Qt::Key_Left);
    QCOMPARE(w.canvas().mouseMoveTileRotate(), TileRotate::Deg0);
    QCOMPARE(int(w.canvas().mouseMoveTileWidth()), 1);
    QCOMPARE(int(w.canvas().mouseMoveTileHeight()), 3);
    w.click(4, 2);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::None);

    // resize: the maxima clamp to 0..255; a click left of the origin is ignored
    w.widget->resizeToolAction()->trigger();
    w.click(5, 5);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::None); // a tile without object
    // The move was sent, but no tile change came back, so the block still covers (3, 1) and can be
    // picked there.
    w.click(3, 1);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::ResizeTile);
    // The block starts in column 1, so a click in column 0 would give a width of 0. The gesture
    // stays open and waits for a usable click.
    w.click(0, 1);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::ResizeTile);
    // The size counts both ends: from (1, 1) to (2, 2) it is 2 - 1 + 1 = 2 each way, though the
    // gesture began on cell (3, 1).
    w.click(2, 2);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::None);

    w.widget->deleteToolAction()->trigger();
    w.click(5, 5);

    // Read once at the end: three calls for eight clicks also shows that the ignored clicks and
    // those that began a gesture sent nothing.
    const auto calls = w.calls();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].name, QStringLiteral("move_tile"));
    QCOMPARE(values(calls[0]), (QVariantList{qint64(2), qint64(1), qint64(4), qint64(2), qint64(0), false}));
    QCOMPARE(calls[1].name, QStringLiteral("resize_tile"));
    QCOMPARE(values(calls[1]), (QVariantList{qint64(1), qint64(1), qint64(2), qint64(2)}));
    QCOMPARE(calls[2].name, QStringLiteral("delete_tile"));
    QCOMPARE(values(calls[2]), (QVariantList{qint64(5), qint64(5)}));
  }

  void resizeMaxima()
  {
    // the preview's limits: 300 is 255, a negative Max 0, no attribute 1
    Window w;
    addEditMethods(w.f.describeBoard(Extent{0, 0, 6, 6}));
    auto& label = w.f.addTileObject(QStringLiteral("board_tile.misc.label"), QStringLiteral("label"), 0, 0, 31);
    label.item(QStringLiteral("width"))->attributes.append({AttributeName::Max, ValueType::Integer, AttributeType::Single, qint64(300), {}});
    label.item(QStringLiteral("height"))->attributes.append({AttributeName::Max, ValueType::Integer, AttributeType::Single, qint64(-4), {}});
    // With no Max on width or height both limits are 1, so there is nothing to resize and the
    // click begins no gesture.
    w.f.addTileObject(QStringLiteral("board_tile.misc.push_button"), QStringLiteral("push"), 3, 0, 27);
    QVERIFY(w.open(true));
    w.widget->resizeToolAction()->trigger();
    w.click(3, 0);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::None);
    // The height limit is 0, but the width can still grow to 255, so the gesture begins.
    w.click(0, 0);
    QCOMPARE(w.canvas().mouseMoveAction(), BoardAreaWidget::MouseMoveAction::ResizeTile);
    // a preview past the height limit shows refused; the click still sends the size under the mouse
    QTest::mouseMove(&w.canvas(), w.cell(2, 1));
    w.click(2, 1);
    const auto calls = w.calls();
    QCOMPARE(calls.size(), 1);
    // From (0, 0) to (2, 1) is 3 by 2. The height exceeds its limit of 0 and is sent all the same,
    // which leaves the decision to the server.
    QCOMPARE(values(calls[0]), (QVariantList{qint64(0), qint64(0), qint64(3), qint64(2)}));
  }

  void operate_data()
  {
    // A row describes a tile with one property and one method, then the call a click should send.
    // An empty "call" means that nothing may be sent.
    QTest::addColumn<QString>("classId");
    QTest::addColumn<int>("tileId");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("methodValues");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariantList>("arguments");
    const QVariantList none;
    // With two values the click sends the one that is not current: position 2 of {2, 3} sends 3.
    QTest::newRow("turnout toggles") << "board_tile.rail.turnout_right_45" << 7 << "position" << QVariant(qint64(2)) << "set_position" << QVariantList{qint64(2), qint64(3)} << "set_position" << QVariantList{qint64(3)};
    // Position 1 is not in {2, 3}, so there is no current entry to leave, and the first value, 2,
    // is sent.
    QTest::newRow("turnout elsewhere goes to the first") << "board_tile.rail.turnout_right_45" << 7 << "position" << QVariant(qint64(1)) << "set_position" << QVariantList{qint64(2), qint64(3)} << "set_position" << QVariantList{qint64(2)};
    // One value is no choice: nothing is sent, although the position, 1, differs from the 2 on
    // offer.
    QTest::newRow("turnout with one value") << "board_tile.rail.turnout_right_45" << 7 << "position" << QVariant(qint64(1)) << "set_position" << QVariantList{qint64(2)} << "" << none;
    QTest::newRow("signal") << "board_tile.rail.signal_2_aspect" << 12 << "aspect" << QVariant(qint64(1)) << "set_aspect" << QVariantList{qint64(1), qint64(2)} << "set_aspect" << QVariantList{qint64(2)};
    QTest::newRow("direction control") << "board_tile.rail.direction_control" << 26 << "state" << QVariant(qint64(3)) << "set_state" << QVariantList{qint64(1), qint64(3)} << "set_state" << QVariantList{qint64(1)};
    QTest::newRow("sensor") << "board_tile.rail.sensor" << 15 << "" << QVariant() << "simulate_trigger" << none << "simulate_trigger" << none;
    QTest::newRow("push button") << "board_tile.misc.push_button" << 27 << "" << QVariant() << "pressed" << none << "pressed" << none;
    // The decoupler's state picks the method: 1 activates, 2 deactivates, and 0 calls neither.
    QTest::newRow("decoupler deactivated") << "board_tile.rail.decoupler" << 29 << "state" << QVariant(qint64(1)) << "activate" << none << "activate" << none;
    QTest::newRow("decoupler activated") << "board_tile.rail.decoupler" << 29 << "state" << QVariant(qint64(2)) << "deactivate" << none << "deactivate" << none;
    QTest::newRow("decoupler unknown") << "board_tile.rail.decoupler" << 29 << "state" << QVariant(qint64(0)) << "activate" << none << "" << none;
    // The switch sends the opposite of its value, so it needs no list of values.
    QTest::newRow("switch on") << "board_tile.misc.switch" << 32 << "value" << QVariant(true) << "set_value" << none << "set_value" << QVariantList{false};
    QTest::newRow("switch off") << "board_tile.misc.switch" << 32 << "value" << QVariant(false) << "set_value" << none << "set_value" << QVariantList{true};
    // A method on the tile is not enough: a click on a label does not call set_text.
    QTest::newRow("label") << "board_tile.misc.label" << 31 << "" << QVariant() << "set_text" << none << "" << none;
  }

  void operate()
  {
    QFETCH(QString, classId);
    QFETCH(int, tileId);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, method);
    QFETCH(QVariantList, methodValues);
    QFETCH(QString, call);
    QFETCH(QVariantList, arguments);
    Window w;
    w.f.describeBoard(Extent{0, 0, 4, 4});
    auto& tile = w.f.addTileObject(classId, QStringLiteral("tile"), 1, 1, static_cast<uint16_t>(tileId), 2);
    if(!property.isEmpty())
    {
      // The row's value type decides the property's type: a bool makes a Boolean property, the
      // rest become enum values.
      if(value.typeId() == QMetaType::Bool)
        tile.add(ItemDescription::property(property, ValueType::Boolean, value));
      else
        tile.add(ItemDescription::enumProperty(property, QStringLiteral("tile_state"), value.toLongLong()));
    }
    QList<ValueType> argumentTypes;
    // The method's signature is taken from the expected arguments; a row without arguments gets a
    // method without parameters.
    if(!arguments.isEmpty())
      argumentTypes = {arguments.first().typeId() == QMetaType::Bool ? ValueType::Boolean : ValueType::Integer};
    // ValueType::Invalid stands for no return value, which is why the call below must not be a
    // request.
    ItemDescription m = ItemDescription::method(method, ValueType::Invalid, argumentTypes);
    if(!methodValues.isEmpty())
      m.arrayAttribute(AttributeName::Values, ValueType::Enum, methodValues);
    tile.add(m);
    // The "activate" rows get both methods, so in the unknown state it is the state, not a missing
    // method, that keeps the click silent.
    if(method == QLatin1String("activate"))
      tile.add(ItemDescription::method(QStringLiteral("deactivate"), ValueType::Invalid));
    QVERIFY(w.open(false));
    w.click(1, 1);
    const auto calls = w.calls();
    QCOMPARE(calls.size(), call.isEmpty() ? 0 : 1);
    if(call.isEmpty())
      return;
    QCOMPARE(calls[0].name, call);
    QVERIFY(!calls[0].isRequest());
    QCOMPARE(values(calls[0]), arguments);
  }

  void valueMenu()
  {
    Window w;
    w.f.describeBoard(Extent{0, 0, 4, 4});
    auto& turnout = w.f.addTileObject(QStringLiteral("board_tile.rail.turnout_3way"), QStringLiteral("turnout"), 1, 1, 9, 2);
    turnout.add(ItemDescription::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), 1));
    // Four values are too many to toggle between, so the click opens a menu. The list ends with 0
    // on purpose: the entries must keep the attribute's order and not be sorted.
    turnout.add(ItemDescription::method(QStringLiteral("set_position"), ValueType::Invalid, {ValueType::Integer})
                  .arrayAttribute(AttributeName::Values, ValueType::Enum, {qint64(1), qint64(2), qint64(3), qint64(0)}));
    QVERIFY(w.open(false));
    MenuCloser closer;
    w.click(1, 1);
    QCOMPARE(closer.entries, (QStringList{translateEnum(QStringLiteral("turnout_position"), 1), translateEnum(QStringLiteral("turnout_position"), 2),
                                          translateEnum(QStringLiteral("turnout_position"), 3), translateEnum(QStringLiteral("turnout_position"), 0)}));
    // One size per entry, so each of the four values has an icon.
    QCOMPARE(closer.iconSizes, (QList<QSize>(4, QSize(16, 16))));
    // The menu was closed without a choice, and that must not send a position.
    QCOMPARE(w.calls().size(), 0);
  }

  void blockOpensItsMenu()
  {
    Window w;
    w.f.describeBoard(Extent{0, 0, 4, 4});
    w.f.addTileObject(QStringLiteral("board_tile.rail.block"), QStringLiteral("block"), 1, 1, 16, 2, 3, 1)
      .add(ItemDescription::method(QStringLiteral("flip_train"), ValueType::Invalid));
    QVERIFY(w.open(false));
    MenuCloser closer;
    // (2, 1) is the second cell of the 3 by 1 block; the menu belongs to the whole tile.
    w.click(2, 1);
    QCOMPARE(closer.entries, QStringList{QStringLiteral("board_tile.rail.block:flip_train")});
  }

  void cursorAndLocation()
  {
    Window w;
    w.f.describeBoard(Extent{0, 0, 6, 4});
    // The signal has no method here, yet the cursor becomes a hand; for the sensors it depends on
    // the Enabled attribute of simulate_trigger.
    w.f.addTileObject(QStringLiteral("board_tile.rail.signal_2_aspect"), QStringLiteral("signal"), 1, 1, 12, 2);
    w.f.addTileObject(QStringLiteral("board_tile.rail.sensor"), QStringLiteral("sensor"), 2, 1, 15, 2)
      .add(ItemDescription::method(QStringLiteral("simulate_trigger"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, true));
    // The same sensor without the Enabled attribute: a missing attribute counts as disabled for
    // the cursor.
    w.f.addTileObject(QStringLiteral("board_tile.rail.sensor"), QStringLiteral("sensor_2"), 3, 1, 15, 2)
      .add(ItemDescription::method(QStringLiteral("simulate_trigger"), ValueType::Invalid));
    w.f.addTileObject(QStringLiteral("board_tile.rail.block"), QStringLiteral("block"), 4, 1, 16, 2);
    QVERIFY(w.open(false));
    const auto at = [&](int x, int y) {
      QTest::mouseMove(&w.canvas(), w.cell(x, y));
      return w.widget->cursor().shape();
    };
    QCOMPARE(at(1, 1), Qt::PointingHandCursor);
    QCOMPARE(w.widget->statusBarLocation()->text(), QStringLiteral("1, 1"));
    QCOMPARE(at(2, 1), Qt::PointingHandCursor);
    QCOMPARE(at(3, 1), Qt::ArrowCursor);
    QCOMPARE(at(4, 1), Qt::ArrowCursor);
    // Puts the hand back, so the check after the leave event can tell a kept cursor from one reset
    // to the arrow.
    QCOMPARE(at(1, 1), Qt::PointingHandCursor);
    // Sent by hand, so the test does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w.canvas(), &leave);
    QVERIFY(w.widget->statusBarLocation()->text().isEmpty());
    QCOMPARE(w.widget->cursor().shape(), Qt::PointingHandCursor);
  }

  void nxButtons()
  {
    Window w;
    w.f.describeBoard(Extent{0, 0, 6, 4});
    // Read before the tile is added, since that is the handle the new object receives; the
    // "select" call is compared with it.
    const uint32_t first = w.f.nextHandle;
    w.f.addTileObject(NXButtonRailTile::classId, QStringLiteral("nx_1"), 1, 1, 30, 2).add(ItemDescription::property(QStringLiteral("enabled"), ValueType::Boolean, true));
    const uint32_t second = w.f.nextHandle;
    w.f.addTileObject(NXButtonRailTile::classId, QStringLiteral("nx_2"), 3, 1, 30, 2).add(ItemDescription::property(QStringLiteral("enabled"), ValueType::Boolean, true));
    w.f.addTileObject(NXButtonRailTile::classId, QStringLiteral("nx_3"), 5, 1, 30, 2).add(ItemDescription::property(QStringLiteral("enabled"), ValueType::Boolean, false));
    const uint32_t manager = 600;
    // The window needs this object to send "select". nxPressDuringRelease leaves it out and
    // expects no call.
    w.f.session.world.add(ObjectDescription(manager, QStringLiteral("nx_manager"),
      {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world.nx_manager")),
       ItemDescription::method(QStringLiteral("select"), ValueType::Invalid, {ValueType::Object, ValueType::Object})}));
    QVERIFY(w.open(false));
    // These shared pointers keep the buttons alive after the window is destroyed, so the last
    // check can still ask for their state.
    const auto a = std::dynamic_pointer_cast<NXButtonRailTile>(w.f.board->getTileObject({1, 1}));
    const auto b = std::dynamic_pointer_cast<NXButtonRailTile>(w.f.board->getTileObject({3, 1}));
    const auto off = std::dynamic_pointer_cast<NXButtonRailTile>(w.f.board->getTileObject({5, 1}));
    QVERIFY(a && b && off);
    // The default intervals in milliseconds. They are checked here because the steps below replace
    // them with short or very long ones.
    QCOMPARE(w.widget->nxHoldInterval(), 3000);
    QCOMPARE(w.widget->nxReleaseInterval(), 200);
    const QTimer& timer = w.widget->nxTimer();
    QVERIFY(!timer.isActive());

    // a disabled button does nothing
    w.click(5, 1);
    QVERIFY(!off->isPressed());
    QVERIFY(!timer.isActive());

    // the held first button clicked again goes dark without a call
    w.click(1, 1);
    QVERIFY(a->isPressed());
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 3000);
    w.click(1, 1);
    QVERIFY(!a->isPressed());
    QVERIFY(!timer.isActive());
    QCOMPARE(w.calls().size(), 0);

    // a pair: "select" once, both dark a release interval after the second press
    w.widget->setNXReleaseInterval(50);
    w.click(1, 1);
    // The second press sends the call and restarts the one timer with the release interval in
    // place of the hold interval.
    w.click(3, 1);
    QVERIFY(a->isPressed() && b->isPressed());
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 50);
    const auto calls = w.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].name, QStringLiteral("select"));
    // The handles follow the order of the presses: the first button, then the second.
    QCOMPARE(values(calls[0]), (QVariantList{qint64(first), qint64(second)}));
    QCOMPARE(calls[0].arguments[0].first, ValueType::Object);
    QTRY_VERIFY_WITH_TIMEOUT(!a->isPressed() && !b->isPressed(), 10000);
    QVERIFY(!timer.isActive());
    // Going dark sends nothing; the count is still the one call from the pair.
    QCOMPARE(w.calls().size(), 1);

    // a single press goes dark after the hold interval
    w.widget->setNXHoldInterval(80);
    // A lone press of the other button. Had the window still remembered the first pair, this would
    // count as a second press and send a call.
    w.click(3, 1);
    QVERIFY(b->isPressed());
    QCOMPARE(timer.interval(), 80);
    QTRY_VERIFY_WITH_TIMEOUT(!b->isPressed(), 10000);
    QVERIFY(!timer.isActive());
    QCOMPARE(w.calls().size(), 1);

    // edit mode and the window going release a held button
    w.widget->setNXHoldInterval(60000);
    // With a hold of a minute the timer cannot release the button, so the destroyed window must
    // have done it.
    w.click(1, 1);
    QVERIFY(a->isPressed());
    w.widget.reset();
    QVERIFY(!a->isPressed());
  }

  // The one run through the real hold and release times.
  void nxTimersRunTheirRealTimes()
  {
    Window w;
    w.f.describeBoard(Extent{0, 0, 4, 2});
    // Places the buttons at columns 1 and 3.
    for(int i = 0; i < 2; ++i)
      w.f.addTileObject(NXButtonRailTile::classId, QStringLiteral("nx_%1").arg(i), static_cast<int16_t>(1 + 2 * i), 1, 30, 2)
        .add(ItemDescription::property(QStringLiteral("enabled"), ValueType::Boolean, true));
    QVERIFY(w.open(false));
    const auto a = std::dynamic_pointer_cast<NXButtonRailTile>(w.f.board->getTileObject({1, 1}));
    const auto b = std::dynamic_pointer_cast<NXButtonRailTile>(w.f.board->getTileObject({3, 1}));
    QVERIFY(a && b);

    w.click(1, 1);
    QElapsedTimer elapsed;
    w.click(3, 1);
    // Started after the second click, so the time measured is slightly shorter than the timer's
    // real run.
    elapsed.start();
    QVERIFY(a->isPressed() && b->isPressed());
    QTRY_VERIFY_WITH_TIMEOUT(!a->isPressed() && !b->isPressed(), 10000);
    // The lower bound stays below the 200 ms interval to allow for that late start and for timer
    // tolerance; the upper bound is the generous wait above.
    QVERIFY2(elapsed.elapsed() >= 150, qPrintable(QString::number(elapsed.elapsed())));

    w.click(3, 1);
    elapsed.start();
    QVERIFY(b->isPressed());
    QTRY_VERIFY_WITH_TIMEOUT(!b->isPressed(), 20000);
    // a coarse timer may fire up to 5 % early
    QVERIFY2(elapsed.elapsed() >= 2800, qPrintable(QString::number(elapsed.elapsed())));
  }

  void nxPressDuringRelease()
  {
    Window w;
    w.f.describeBoard(Extent{0, 0, 6, 4});
    // Three buttons at columns 1, 3 and 5: a pair and the one that interrupts it.
    for(int i = 0; i < 3; ++i)
      w.f.addTileObject(NXButtonRailTile::classId, QStringLiteral("nx_%1").arg(i), static_cast<int16_t>(1 + 2 * i), 1, 30, 2)
        .add(ItemDescription::property(QStringLiteral("enabled"), ValueType::Boolean, true));
    QVERIFY(w.open(false));
    // long enough that the third press surely comes while the pair is lit
    w.widget->setNXReleaseInterval(60000);
    const auto button = [&](int i) { return std::dynamic_pointer_cast<NXButtonRailTile>(w.f.board->getTileObject({static_cast<int16_t>(1 + 2 * i), 1})); };
    w.click(1, 1);
    w.click(3, 1);
    // no manager known: no call, the pair still lights and goes
    QCOMPARE(w.calls().size(), 0);
    QVERIFY(button(0)->isPressed() && button(1)->isPressed());
    QCOMPARE(w.widget->nxTimer().interval(), 60000);
    // a third press within the release interval releases the pair at once and holds the new one
    w.click(5, 1);
    QVERIFY(!button(0)->isPressed());
    QVERIFY(!button(1)->isPressed());
    QVERIFY(button(2)->isPressed());
    // One timer serves both phases, so the third press must replace the release interval of 60000
    // with the hold interval of 3000.
    QCOMPARE(w.widget->nxTimer().interval(), 3000);
    QVERIFY(w.f.change(SampleWorld::worldHandle, QStringLiteral("edit"), true));
    // Entering edit mode releases the held button at once and stops the timer; there is no wait in
    // between.
    QVERIFY(!button(2)->isPressed());
    QVERIFY(!w.widget->nxTimer().isActive());
  }

  void subWindowKeepsTheZoomLevel()
  {
    // The fixture is used without Window, because BoardSubWindow makes its own BoardWidget.
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 4, 4});
    QVERIFY(f.open());
    // Gives null if the sub-window holds something other than a BoardWidget, which the QVERIFY
    // calls check before the result is used.
    const auto zoomOf = [](BoardSubWindow* window) {
      auto* widget = qobject_cast<BoardWidget*>(window->widget());
      return widget ? widget->boardArea() : nullptr;
    };
    std::unique_ptr<BoardSubWindow> window(BoardSubWindow::create(f.board));
    QVERIFY(zoomOf(window.get()));
    QCOMPARE(zoomOf(window.get())->zoomLevel(), 0);
    zoomOf(window.get())->setZoomLevel(4);
    // The first window is gone before the second is made, so the level has to be kept outside the
    // window.
    window.reset();
    window.reset(BoardSubWindow::create(f.board));
    QVERIFY(zoomOf(window.get()));
    QCOMPARE(zoomOf(window.get())->zoomLevel(), 4);
    // back as the test found it
    zoomOf(window.get())->setZoomLevel(0);
    window.reset();
  }

  void demoStationBoard()
  {
    DemoServer demo(demoTestOptions());
    QVERIFY(demo.start(nullptr));
    auto connection = std::make_shared<Connection>();
    connection->connectToHost(demo.url(), QStringLiteral("user"), QString());
    QVERIFY(waitUntil([&] { return connection->state() == Connection::State::Connected && connection->world(); }));
    std::shared_ptr<Board> board;
    // The callback runs later and writes through a reference, so the test waits for it before
    // leaving the scope. An object that is not a Board leaves the pointer null, and the wait
    // fails.
    connection->getObject(QStringLiteral("board_1"), [&board](const ObjectPtr& object, std::optional<const Error>) { board = std::dynamic_pointer_cast<Board>(object); });
    QVERIFY(waitUntil([&] { return board != nullptr; }));
    {
      // The inner scope destroys the window before the board is released and the connection
      // closed.
      BoardWidget widget(board);
      widget.resize(520, 260);
      widget.show();
      QVERIFY(QTest::qWaitForWindowExposed(&widget));
      // A request id of -1 means that no tile request is running, so the tiles are complete and
      // not just begun.
      QVERIFY(waitUntil([&] { return !board->tileData().empty() && board->tileDataRequestId() == -1; }));
      // the trains in their blocks
      const auto platform = std::dynamic_pointer_cast<BlockRailTile>(board->getTileObject({6, 4}));
      QVERIFY(platform);
      // Two steps arrive separately: the block's list of trains, then the train behind the first
      // entry. Both are needed before the picture is taken.
      QTRY_VERIFY_WITH_TIMEOUT(!platform->trains().empty() && dynamic_cast<TrainBlockStatus*>(platform->trains().front().get())->train(), 10000);
      const auto siding = std::dynamic_pointer_cast<BlockRailTile>(board->getTileObject({6, 3}));
      QVERIFY(siding);
      QTRY_VERIFY_WITH_TIMEOUT(!siding->trains().empty() && dynamic_cast<TrainBlockStatus*>(siding->trains().front().get())->train(), 10000);
      QVERIFY(widget.grab().save(QDir(outputDirectory()).filePath(QStringLiteral("board_window_operate.png"))));

      // operating the demo's tiles through the window
      const auto click = [&](int x, int y) { QTest::mouseClick(widget.boardArea(), Qt::LeftButton, {}, widget.boardArea()->tileRect(x, y, 1, 1).center()); };
      const ObjectPtr decoupler = board->getTileObject({5, 6});
      QVERIFY(decoupler);
      click(5, 6);
      // State 2 is the activated one, as in the rows of operate_data; the change comes back from
      // the demo server, hence the wait.
      QTRY_COMPARE_WITH_TIMEOUT(decoupler->getPropertyValue(QStringLiteral("state"), {}).toLongLong(), qint64(2), 10000);
      const ObjectPtr sensor = board->getTileObject({4, 4});
      QVERIFY(sensor);
      const Method* trigger = sensor->getMethod(QStringLiteral("simulate_trigger"));
      // The default is the opposite of what is expected, so a missing attribute fails the check
      // instead of passing unnoticed. The wait below uses false for the same reason.
      QVERIFY(trigger && !trigger->getAttributeBool(AttributeName::Enabled, true));
      connection->world()->setPropertyValue(QStringLiteral("simulation"), true);
      QTRY_VERIFY_WITH_TIMEOUT(trigger->getAttributeBool(AttributeName::Enabled, false), 10000);
      const qint64 sensed = sensor->getPropertyValue(QStringLiteral("state"), {}).toLongLong();
      click(4, 4);
      // Compares with the state before the click, because which state the sensor starts in does
      // not matter here.
      QTRY_VERIFY_WITH_TIMEOUT(sensor->getPropertyValue(QStringLiteral("state"), {}).toLongLong() != sensed, 10000);
      connection->world()->setPropertyValue(QStringLiteral("simulation"), false);
      const auto nx = std::dynamic_pointer_cast<NXButtonRailTile>(board->getTileObject({3, 6}));
      QVERIFY(nx);
      click(3, 6);
      click(8, 6);
      // Checked straight after the second click, while the pair is still within its release
      // interval.
      QVERIFY(nx->isPressed());
      QTRY_VERIFY_WITH_TIMEOUT(!nx->isPressed(), 5000);
      connection->world()->setPropertyValue(QStringLiteral("edit"), true);
      QTRY_VERIFY_WITH_TIMEOUT(!widget.editToolBar()->isHidden(), 10000);
      // Wider for the picture, now that the edit toolbar is showing.
      widget.resize(900, 300);
      QVERIFY(widget.grab().save(QDir(outputDirectory()).filePath(QStringLiteral("board_window_edit.png"))));
      QVERIFY(widget.paletteActions().size() > 4);
      // Leaves the demo world in operate mode before the window goes and the second board is
      // opened.
      connection->world()->setPropertyValue(QStringLiteral("edit"), false);
      QTRY_VERIFY_WITH_TIMEOUT(widget.editToolBar()->isHidden(), 10000);
    }
    // the second board: every tile kind in its states
    std::shared_ptr<Board> kinds;
    connection->getObject(QStringLiteral("board_2"), [&kinds](const ObjectPtr& object, std::optional<const Error>) { kinds = std::dynamic_pointer_cast<Board>(object); });
    QVERIFY(waitUntil([&] { return kinds != nullptr; }));
    {
      BoardWidget widget(kinds);
      QVERIFY(waitUntil([&] { return !kinds->tileData().empty() && kinds->tileDataRequestId() == -1; }));
      // A set, so a kind placed several times in different states counts once; the board must show
      // 32 different kinds.
      QSet<int> shown;
      for(const auto& [location, data] : kinds->tileData())
        shown.insert(static_cast<int>(data.id()));
      QCOMPARE(shown.size(), 32);
      // Sized from the canvas's minimum plus some room around it, so the whole board fits into the
      // picture without scrolling.
      widget.resize(widget.boardArea()->minimumSize() + QSize(40, 80));
      widget.show();
      QVERIFY(QTest::qWaitForWindowExposed(&widget));
      QVERIFY(widget.grab().save(QDir(outputDirectory()).filePath(QStringLiteral("board_window_tile_kinds.png"))));
    }
    // The objects are released before the connection is closed, and the test then waits until the
    // disconnect is complete.
    kinds.reset();
    board.reset();
    connection->disconnectFromHost();
    QVERIFY(waitUntil([&] { return connection->state() == Connection::State::Disconnected; }));
  }
};

// Creates the QApplication that widgets need and runs the slots. The include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(BoardWidgetTest)
#include "tst_boardwidget.moc"
