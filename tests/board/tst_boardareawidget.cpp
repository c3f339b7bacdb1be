/*
 * Drives the board canvas through a fixture that describes a board, opens it over a session with a
 * test server and pushes property changes. Some cases check geometry, zoom and state getters
 * directly; others render the canvas into an image and compare pixels with a reference, or send it
 * mouse, wheel, drag and tooltip events and look at signals and at the frames that reached the
 * server. In most cases the board is described completely before f.open(), and the canvas is built
 * after that. Board settings are shared by the whole process, so cases that change them hold a
 * SettingsGuard.
 */
#include <QDir>
#include <algorithm>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>

#include "board/assigntrainmimedata.hpp"
#include "board/blockhighlight.hpp"
#include "board/boardareawidget.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/tilerenderer.hpp"
#include "board/traingotomimedata.hpp"
#include "boardfixture.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/enum.hpp"

namespace
{
using Extent = BoardFixture::Extent;

// Pictures are written for a person to look at, into the directory named by the variable or else
// the temporary one. The cases verify that saving worked, so the directory has to exist.
QString outputDirectory()
{
  const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
  return dir.isEmpty() ? QDir::tempPath() : dir;
}

//! The canvas as it paints itself, at its minimum size unless given.
QImage paint(BoardAreaWidget& canvas, QSize size = {})
{
  // A default QSize is -1 by -1 and counts as empty, which selects the minimum size.
  if(size.isEmpty())
    size = canvas.minimumSize();
  canvas.resize(size);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined content, so it is cleared first; otherwise pixels the canvas leaves
  // alone would differ from run to run.
  image.fill(Qt::transparent);
  // render() paints at once and needs no visible window, so the picture includes the changes made
  // before the call.
  canvas.render(&image);
  return image;
}

int differingPixels(const QImage& a, const QImage& b)
{
  // Images of different size give one more than the pixel count of the first, which cannot be
  // mistaken for a match.
  if(a.size() != b.size())
    return a.width() * a.height() + 1;
  int n = 0;
  for(int y = 0; y < a.height(); ++y)
    for(int x = 0; x < a.width(); ++x)
      n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

//! More apart than one step of 8-bit rounding in some channel.
bool offByMoreThanRounding(QRgb a, QRgb b)
{
  // A channel may differ by 1, so 100 against 101 passes and 100 against 102 does not.
  return qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qGreen(a) - qGreen(b)) > 1 || qAbs(qBlue(a) - qBlue(b)) > 1 || qAbs(qAlpha(a) - qAlpha(b)) > 1;
}

//! Records the regions of the paint events a widget receives.
class PaintRecorder : public QObject
{
public:
  // The recorder installs itself as an event filter. Create it before the widget is shown, or the
  // first paint event goes unnoticed.
  explicit PaintRecorder(QWidget& widget)
  {
    widget.installEventFilter(this);
  }

  QList<QRegion> regions;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if(event->type() == QEvent::Paint)
      regions.append(static_cast<QPaintEvent*>(event)->region());
    // The event is passed on, so the widget still paints as usual.
    return false;
  }
};

template<class T>
QByteArray le(T value)
{
  // Copies the bytes in the host's order; on a little-endian host a uint32_t of 7 gives 07 00 00
  // 00.
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

QByteArray byteString(const QByteArray& bytes)
{
  // The prefix counts bytes, not characters, and no terminator follows: "train_2.goto" is a prefix
  // of 12 and then 12 bytes.
  return le(static_cast<uint32_t>(bytes.size())) + bytes;
}

//! Drops the data on the canvas at pos, then deletes it; true when the canvas took it.
bool drop(BoardAreaWidget& canvas, QMimeData* data, const QPoint& pos)
{
  // Takes ownership at the start, so the data is deleted on return whether or not the drop was
  // taken. The events hold just the plain pointer, which is why they must not outlive this
  // function.
  const std::unique_ptr<QMimeData> owned(data);
  // Sent first because a widget sees an enter event before a drop. Its outcome is not examined, so
  // the result speaks for the drop event alone.
  QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &enter);
  QDropEvent event(QPointF(pos), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &event);
  return event.isAccepted();
}

//! Closes every pop-up menu that opens while it lives and notes its title entries.
class MenuCloser : public QObject
{
public:
  MenuCloser()
  {
    // Polling by timer also works while a menu runs its own event loop inside a call that the test
    // is waiting for, where the test itself could not close it.
    connect(&m_timer, &QTimer::timeout, this, [this]() {
      // The cast gives null when no pop-up is open or when it is not a menu, so other pop-ups are
      // neither counted nor closed.
      if(auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      {
        ++opened;
        menu->close();
      }
    });
    m_timer.start(10);
  }

  int opened = 0;

private:
  QTimer m_timer;
};

//! Board settings put back as a test found them.
struct SettingsGuard
{
  // Has to stay the first member: the saved values below are initialised from it, in order of
  // declaration.
  BoardSettings& settings = BoardSettings::instance();
  const BoardSettings::ColorScheme scheme = settings.colorScheme.value();
  const BoardAreaGrid operate = settings.gridOperateMode.value();
  const BoardAreaGrid edit = settings.gridEditMode.value();

  // Runs as well when a failing QCOMPARE or QVERIFY returns early, so a failed case does not pass
  // its settings on to the next one.
  ~SettingsGuard()
  {
    settings.colorScheme.setValue(scheme);
    settings.gridOperateMode.setValue(operate);
    settings.gridEditMode.setValue(edit);
  }
};

//! A block with a state, sensor states and a train list, for highlight and paint cases.
ObjectDescription& addBlock(BoardFixture& f, const QString& id, int16_t x, int16_t y, uint8_t rotate)
{
  // Rotation 2 gives a block lying along x, 3 cells by 1; other rotations give one standing along
  // y, 1 by 3.
  const bool horizontal = rotate == 2;
  auto& block = f.addTileObject(QStringLiteral("board_tile.rail.block"), id, x, y, 16, rotate, horizontal ? 3 : 1, horizontal ? 1 : 3);
  block.add(ItemDescription::enumProperty(QStringLiteral("state"), QStringLiteral("block_state"), 2, PropertyFlags::AccessRead));
  // The two sensor values 2 and 3 read back as Free and Idle in the painting case below, and the
  // enum name is set by hand on the next line.
  ItemDescription sensors = ItemDescription::vectorProperty(QStringLiteral("sensor_states"), ValueType::Enum, {qint64(2), qint64(3)}, PropertyFlags::AccessRead);
  sensors.enumOrSetName = QStringLiteral("sensor_state");
  block.add(sensors);
  block.add(ItemDescription::objectVectorProperty(QStringLiteral("trains"), {}, PropertyFlags::AccessRead));
  return block;
}

//! Tiles placed about the chunk borders of the default zoom (16 cells a side),
//! each kind with a state, by name the handle of its object.
QMap<QString, uint32_t> addChunkBorderTiles(BoardFixture& f)
{
  // The extent is inclusive, 20 by 18 cells. With 16 cells a side that makes two chunks across and
  // two down, the second ones only partly filled.
  f.describeBoard(Extent{0, 0, 19, 17});
  QMap<QString, uint32_t> handles;
  // The handle is read before the tile is added, while nextHandle still names the object about to
  // be made. The other insertions below rely on the same order.
  handles.insert(QStringLiteral("signal"), f.nextHandle);
  f.addTileObject(QStringLiteral("board_tile.rail.signal_3_aspect"), QStringLiteral("signal"), 3, 1, 13, 2)
    .add(ItemDescription::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 1));
  // the last column of a chunk: its border pixel lies in the next chunk
  handles.insert(QStringLiteral("sensor"), f.nextHandle);
  // Column 15 covers x 360 to 383, and its border pixel at x 384 is the first column of the next
  // chunk.
  f.addTileObject(QStringLiteral("board_tile.rail.sensor"), QStringLiteral("sensor"), 15, 2, 15, 2)
    .add(ItemDescription::enumProperty(QStringLiteral("state"), QStringLiteral("sensor_state"), 3));
  // A direct neighbour on the far side of the border, so the shared pixel column belongs to two
  // tiles as well as to two chunks.
  f.addTile(16, 2, 1, 2);
  // cells on both sides of a chunk border
  handles.insert(QStringLiteral("block"), f.nextHandle);
  // Three cells from column 14 to column 16, cut by the chunk border at x 384.
  addBlock(f, QStringLiteral("block"), 14, 5, 2);
  // the corner of four chunks
  handles.insert(QStringLiteral("turnout"), f.nextHandle);
  // Cell (15, 15) ends in the border pixel (384, 384), so this one-cell tile reaches into four
  // chunks.
  f.addTileObject(QStringLiteral("board_tile.rail.turnout_left_45"), QStringLiteral("turnout"), 15, 15, 6, 2)
    .add(ItemDescription::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), 2));
  f.addTile(2, 17, 1, 0, 1);
  f.addTile(19, 16, 3, 4);
  return handles;
}
}

class BoardAreaWidgetTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // A side measures cells times grid size plus one pixel for the closing line. Ten by five cells
  // at 24 px give 241 by 121.
  void minimumSize_data()
  {
    QTest::addColumn<bool>("hasExtent");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("size");
    QTest::newRow("10 x 5") << true << 0 << 0 << 9 << 4 << false << 0 << QSize(241, 121);
    // Edit mode adds one cell of margin on each side: 12 * 24 + 1 = 289 and 7 * 24 + 1 = 169.
    QTest::newRow("10 x 5 edit") << true << 0 << 0 << 9 << 4 << true << 0 << QSize(289, 169);
    // The extent includes both ends, so -3 to 2 is six columns and -1 to 0 two rows: 6 * 24 + 1 =
    // 145 and 2 * 24 + 1 = 49.
    QTest::newRow("negative origin") << true << -3 << -1 << 2 << 0 << false << 0 << QSize(145, 49);
    // Each level adds 5 px to the grid, so level 15 has 24 + 75 = 99 px cells and a width of 10 *
    // 99 + 1 = 991.
    QTest::newRow("zoom 15") << true << 0 << 0 << 9 << 4 << false << 15 << QSize(991, 496);
    // Level -2 has 14 px cells; with the margin that makes 12 * 14 + 1 = 169 by 7 * 14 + 1 = 99.
    QTest::newRow("zoom -2 edit") << true << 0 << 0 << 9 << 4 << true << -2 << QSize(169, 99);
    // A board without an extent takes the size of a single cell, and in edit mode gets no margin
    // either.
    QTest::newRow("no extent") << false << 0 << 0 << 0 << 0 << false << 0 << QSize(25, 25);
    QTest::newRow("no extent edit") << false << 0 << 0 << 0 << 0 << true << 0 << QSize(25, 25);
  }

  void minimumSize()
  {
    QFETCH(bool, hasExtent);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    QFETCH(bool, edit);
    QFETCH(int, zoom);
    QFETCH(QSize, size);
    BoardFixture f;
    f.describeBoard(hasExtent ? std::optional<Extent>(Extent{left, top, right, bottom}) : std::nullopt);
    // Set in the description before the board opens, so the canvas starts out in this mode instead
    // of being switched to it.
    f.session.world.object(SampleWorld::worldHandle)->item(QStringLiteral("edit"))->value = edit;
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    canvas.setZoomLevel(zoom);
    QCOMPARE(canvas.gridSize(), 24 + 5 * zoom);
    QCOMPARE(canvas.minimumSize(), size);
  }

  // Sends the changes to a living canvas one after the other, so each size follows from all the
  // changes before it.
  void extentAndEditModeChanges()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 9, 4});
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    QCOMPARE(canvas.minimumSize(), QSize(241, 121));
    QVERIFY(f.change(BoardFixture::boardHandle, QStringLiteral("right"), 19));
    // With right at 19 there are 20 columns: 20 * 24 + 1 = 481. The height is untouched.
    QCOMPARE(canvas.minimumSize(), QSize(481, 121));
    // entering edit mode grows the size by the margin cells at once, leaving shrinks it
    QVERIFY(f.change(SampleWorld::worldHandle, QStringLiteral("edit"), true));
    QCOMPARE(canvas.boardMargin(), 1);
    QCOMPARE(canvas.minimumSize(), QSize(529, 169));
    // Cell (20, 5) is the margin cell past the last column 19 and last row 4. It starts at (21 *
    // 24, 6 * 24) = (504, 144) and ends at (527, 167), one pixel short of the closing line.
    QCOMPARE(canvas.tileRect(20, 5, 1, 1).bottomRight(), QPoint(527, 167));
    // Bottom is 4 already, so writing it again must leave the size as it is.
    QVERIFY(f.change(BoardFixture::boardHandle, QStringLiteral("bottom"), 4));
    QCOMPARE(canvas.minimumSize(), QSize(529, 169));
    QVERIFY(f.change(SampleWorld::worldHandle, QStringLiteral("edit"), false));
    QCOMPARE(canvas.boardMargin(), 0);
    QCOMPARE(canvas.minimumSize(), QSize(481, 121));
  }

  // Levels are clamped to -2 and 15. The last column tells how often zoomLevelChanged is expected,
  // which is not at all for the level already set.
  void zoomLevel_data()
  {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("emits");
    QTest::newRow("16 is 15") << 16 << 15 << 1;
    QTest::newRow("1000 is 15") << 1000 << 15 << 1;
    QTest::newRow("-3 is -2") << -3 << -2 << 1;
    QTest::newRow("current level") << 0 << 0 << 0;
    QTest::newRow("7") << 7 << 7 << 1;
  }

  void zoomLevel()
  {
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(int, emits);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 1, 1});
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    QSignalSpy spy(&canvas, &BoardAreaWidget::zoomLevelChanged);
    canvas.setZoomLevel(value);
    QCOMPARE(canvas.zoomLevel(), stored);
    QCOMPARE(spy.count(), emits);
    // The signal has to carry the clamped level: asking for 16 announces 15.
    if(emits)
      QCOMPARE(spy.first().first().toInt(), stored);
    const QSize size = canvas.minimumSize();
    // The two by two board has been resized to the new grid by the time setZoomLevel() returns.
    QCOMPARE(size, QSize(2 * canvas.gridSize() + 1, 2 * canvas.gridSize() + 1));
    // again at the clamp: nothing
    canvas.setZoomLevel(stored);
    QCOMPARE(spy.count(), emits);

    // Back to level 0 from whatever the row left, so the steps below have known results: one in
    // gives 1, two out give -1.
    canvas.setZoomLevel(0);
    canvas.zoomIn();
    QCOMPARE(canvas.zoomLevel(), 1);
    canvas.zoomOut();
    canvas.zoomOut();
    QCOMPARE(canvas.zoomLevel(), -1);
  }

  // Each row checks both directions: the pixel rectangle of a tile, and the cell found under a
  // pixel near an edge, where an error of one pixel would show.
  void tileGeometry_data()
  {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("cell");
    // the two-cell tile at (3, 1)
    QTest::newRow("origin") << 0 << 0 << false << 0 << QRect(72, 24, 48, 24) << QPoint(119, 47) << QPoint(4, 1);
    // The margin shifts everything by one cell: (3 + 1) * 24 = 96 and (1 + 1) * 24 = 48. The
    // tile's first pixel maps back to cell (3, 1).
    QTest::newRow("edit margin") << 0 << 0 << true << 0 << QRect(96, 48, 48, 24) << QPoint(96, 48) << QPoint(3, 1);
    // The extent starts at (2, -1), so the tile lies at (3 - 2) * 24 = 24 and (1 + 1) * 24 = 48.
    // Pixel (23, 71) is in the first column and third row, which is cell (2, 1).
    QTest::newRow("shifted extent") << 2 << -1 << false << 0 << QRect(24, 48, 48, 24) << QPoint(23, 71) << QPoint(2, 1);
    // The grid is 34 px, so the tile starts at (102, 34); the pixel just up and left of it, (101,
    // 33), belongs to cell (2, 0).
    QTest::newRow("zoom 2") << 0 << 0 << false << 2 << QRect(102, 34, 68, 34) << QPoint(101, 33) << QPoint(2, 0);
  }

  void tileGeometry()
  {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, edit);
    QFETCH(int, zoom);
    QFETCH(QRect, rect);
    QFETCH(QPoint, point);
    QFETCH(QPoint, cell);
    BoardFixture f;
    f.describeBoard(Extent{left, top, 9, 4});
    f.addTileObject(QStringLiteral("board_tile.misc.label"), QStringLiteral("label"), 3, 1, 31, 0, 2, 1);
    f.session.world.object(SampleWorld::worldHandle)->item(QStringLiteral("edit"))->value = edit;
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    canvas.setZoomLevel(zoom);
    QCOMPARE(canvas.tileRect(3, 1, 2, 1), rect);
    // The overload that takes an object has to find the same location and size as the one given by
    // numbers.
    const ObjectPtr label = f.board->getTileObject({3, 1});
    QVERIFY(label);
    QCOMPARE(canvas.tileRect(*label), rect);
    const TileLocation location = canvas.pointToTileLocation(point);
    QCOMPARE(QPoint(location.x, location.y), cell);
  }

  // The viewport is the rectangle grown outwards to the nearest grid lines. The corners are
  // written as points because QRect counts its bottom right pixel as inside.
  void viewport_data()
  {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("g");
    QTest::addColumn<QRect>("viewport");
    QTest::newRow("inside one cell") << QRect(QPoint(30, 30), QPoint(40, 40)) << 24 << QRect(QPoint(24, 24), QPoint(48, 48));
    // Edges already on a line stay where they are and do not grow by another cell.
    QTest::newRow("on the lines") << QRect(QPoint(24, 48), QPoint(48, 72)) << 24 << QRect(QPoint(24, 48), QPoint(48, 72));
    // The two-cell tile with its extra pixel all round: 71 goes down to 48, 23 to 0, 121 up to 144
    // and 49 to 72.
    QTest::newRow("tile grown by a pixel") << QRect(QPoint(71, 23), QPoint(121, 49)) << 24 << QRect(QPoint(48, 0), QPoint(144, 72));
    QTest::newRow("whole widget") << QRect(0, 0, 241, 121) << 24 << QRect(QPoint(0, 0), QPoint(240, 120));
  }

  void viewport()
  {
    QFETCH(QRect, rect);
    QFETCH(int, g);
    QFETCH(QRect, viewport);
    QCOMPARE(rectToViewport(rect, g), viewport);
  }

  // Puts tiles with their state property, tiles without it and an empty cell side by side, since
  // the getters must return a usable value in all three situations.
  void stateAccessors()
  {
    BoardFixture f;
    f.describeBoard();
    f.addTileObject(QStringLiteral("board_tile.rail.turnout_left_45"), QStringLiteral("turnout"), 0, 0, 6)
      .add(ItemDescription::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), 2));
    f.addTileObject(QStringLiteral("board_tile.rail.signal_3_aspect"), QStringLiteral("signal"), 1, 0, 13)
      .add(ItemDescription::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 3));
    f.addTileObject(QStringLiteral("board_tile.rail.sensor"), QStringLiteral("sensor"), 2, 0, 15)
      .add(ItemDescription::enumProperty(QStringLiteral("state"), QStringLiteral("sensor_state"), 3));
    f.addTileObject(QStringLiteral("board_tile.rail.nx_button"), QStringLiteral("nx"), 3, 0, 30)
      .add(ItemDescription::property(QStringLiteral("enabled"), ValueType::Boolean, true));
    // without their state properties
    f.addTileObject(QStringLiteral("board_tile.rail.direction_control"), QStringLiteral("dc"), 4, 0, 26);
    f.addTileObject(QStringLiteral("board_tile.rail.decoupler"), QStringLiteral("decoupler"), 5, 0, 29);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    // Raw property values become enum values here: 2 reads as Left for the turnout, and 3 as
    // ProceedReducedSpeed for the signal.
    QCOMPARE(canvas.getTurnoutPosition({0, 0}), TurnoutPosition::Left);
    QCOMPARE(canvas.getSignalAspect({1, 0}), SignalAspect::ProceedReducedSpeed);
    QCOMPARE(canvas.getSensorState({2, 0}), SensorState::Idle);
    QCOMPARE(canvas.getNXButtonEnabled({3, 0}), true);
    // The button has an "enabled" property but none named "pressed", so the answer falls back to
    // false.
    QCOMPARE(canvas.getNXButtonPressed({3, 0}), false);
    // Without a state property the direction control reads as Both and the decoupler as
    // Deactivated, not as an unknown state.
    QCOMPARE(canvas.getDirectionControlState({4, 0}), DirectionControlState::Both);
    QCOMPARE(canvas.getDecouplerState({5, 0}), DecouplerState::Deactivated);
    // no tile at all
    QCOMPARE(canvas.getTurnoutPosition({9, 9}), TurnoutPosition::Unknown);
    QCOMPARE(canvas.getSignalAspect({9, 9}), SignalAspect::Unknown);
    QCOMPARE(canvas.getNXButtonEnabled({9, 9}), false);
  }

  // Paints the same board twice, once by the canvas and once tile by tile with TilePainter, and
  // compares the pixels. The list of tiles added to the fixture and the list painted by hand have
  // to be kept in step.
  void paintsLikeTheTilePainter()
  {
    // Tiles a cell apart, so none overlaps another's border pixel.
    SettingsGuard guard;
    // The hand-painted picture has no grid, so the canvas must not draw one either.
    guard.settings.gridOperateMode.setValue(BoardAreaGrid::None);
    guard.settings.colorScheme.setValue(BoardSettings::ColorScheme::Dark);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 12, 4});
    f.addTile(0, 0, 1, 0, 2);
    f.addTile(2, 0, 4, 1, 1);
    f.addTile(4, 0, 23, 0, 3);
    f.addTileObject(QStringLiteral("board_tile.rail.turnout_left_45"), QStringLiteral("turnout"), 6, 0, 6, 2)
      .add(ItemDescription::enumProperty(QStringLiteral("position"), QStringLiteral("turnout_position"), 2));
    f.addTileObject(QStringLiteral("board_tile.rail.signal_3_aspect"), QStringLiteral("signal"), 8, 0, 13, 2)
      .add(ItemDescription::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 2));
    f.addTileObject(QStringLiteral("board_tile.rail.sensor"), QStringLiteral("sensor"), 10, 0, 15, 2)
      .add(ItemDescription::enumProperty(QStringLiteral("state"), QStringLiteral("sensor_state"), 3));
    auto& block = addBlock(f, QStringLiteral("block"), 0, 2, 2);
    block.item(QStringLiteral("name"))->value = QStringLiteral("Platform");
    auto& push = f.addTileObject(QStringLiteral("board_tile.misc.push_button"), QStringLiteral("push"), 4, 2, 27);
    push.add(ItemDescription::property(QStringLiteral("text"), ValueType::String, QStringLiteral("P")));
    push.add(ItemDescription::enumProperty(QStringLiteral("color"), QStringLiteral("color"), 6));
    auto& sw = f.addTileObject(QStringLiteral("board_tile.misc.switch"), QStringLiteral("switch"), 6, 2, 32);
    sw.add(ItemDescription::property(QStringLiteral("value"), ValueType::Boolean, false));
    sw.add(ItemDescription::property(QStringLiteral("text"), ValueType::String, QStringLiteral("S")));
    auto& label = f.addTileObject(QStringLiteral("board_tile.misc.label"), QStringLiteral("label"), 8, 2, 31, 0, 3, 1);
    label.add(ItemDescription::property(QStringLiteral("text"), ValueType::String, QStringLiteral("Label")));
    label.add(ItemDescription::enumProperty(QStringLiteral("text_color"), QStringLiteral("color"), 12));
    // a push button whose object the server left out paints its defaults
    f.addTile(0, 4, 27);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    const QImage painted = paint(canvas);

    // The reference picture: the same size and format as the canvas picture, filled with the
    // scheme's background because only tiles are painted on it.
    QImage direct(painted.size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(BoardColorScheme::dark.background);
    {
      QPainter painter(&direct);
      painter.setRenderHint(QPainter::Antialiasing);
      // The painter gets 25, the 24 px cell plus the border pixel that a tile shares with its
      // neighbour.
      TilePainter tp(painter, 25, BoardColorScheme::dark, TilePainter::boardSettings());
      // Turns cells into pixels, again with the extra border pixel: three cells at column 8 give x
      // 192 and width 73.
      const auto at = [](int x, int y, int w = 1) { return QRectF(x * 24, y * 24, w * 24 + 1, 25); };
      const auto tile = [&](TileId id, const QRectF& r, int rotate, const TilePaintState& state)
      {
        // Resets the brush, so that no tile starts with one left by the tile before it.
        painter.setBrush(Qt::NoBrush);
        paintTile(tp, id, r, static_cast<TileRotate>(rotate), state);
      };
      TilePaintState s;
      s.stateByte = 2;
      tile(TileId::RailStraight, at(0, 0), 0, s);
      // The state is emptied before each tile; otherwise the state byte or text of an earlier tile
      // would reach the next one.
      s = {};
      s.stateByte = 1;
      tile(TileId::RailCross45, at(2, 0), 1, s);
      s = {};
      s.stateByte = 3;
      tile(TileId::RailBridge90, at(4, 0), 0, s);
      s = {};
      s.position = TurnoutPosition::Left;
      tile(TileId::RailTurnoutLeft45, at(6, 0), 2, s);
      s = {};
      s.aspect = SignalAspect::Proceed;
      tile(TileId::RailSignal3Aspect, at(8, 0), 2, s);
      s = {};
      s.sensorState = SensorState::Idle;
      tile(TileId::RailSensor, at(10, 0), 2, s);
      s = {};
      // Matches the values addBlock() puts in: state 2 is Free, and sensor states 2 and 3 are Free
      // and Idle.
      s.block.state = BlockState::Free;
      s.block.sensorStates = {SensorState::Free, SensorState::Idle};
      s.block.text = QStringLiteral("Platform");
      tile(TileId::RailBlock, at(0, 2, 3), 2, s);
      s = {};
      s.text = QStringLiteral("P");
      s.color = Color::Red;
      // The push button describes no text colour, so black on red is what the canvas has to choose
      // by itself.
      s.textColor = Color::Black;
      tile(TileId::PushButton, at(4, 2), 0, s);
      s = {};
      s.text = QStringLiteral("S");
      tile(TileId::Switch, at(6, 2), 0, s);
      s = {};
      s.text = QStringLiteral("Label");
      s.textColor = Color::Yellow;
      tile(TileId::Label, at(8, 2, 3), 0, s);
      // A default state stands for the push button at (0, 4), which has a tile but no object to
      // read from.
      tile(TileId::PushButton, at(0, 4), 0, {});
    }
    QVERIFY(painted.save(QDir(outputDirectory()).filePath(QStringLiteral("board_canvas.png"))));
    // Inside every tile the pictures agree but for the rounding of blending
    // through a transparent picture; the canvas keeps each picture to its
    // tile, where direct strokes may spill a pixel or two past the edge.
    QRegion tiles;
    // Collects the pixels that belong to tiles, border pixel included. It decides below which of
    // the two comparisons a pixel gets.
    for(const auto& [location, data] : f.board->tileData())
      tiles += QRect(location.x * 24, location.y * 24, data.width() * 24 + 1, data.height() * 24 + 1);
    int inside = 0;
    int outside = 0;
    for(int y = 0; y < painted.height(); ++y)
      for(int x = 0; x < painted.width(); ++x)
      {
        // Inside a tile the two pictures are compared with a tolerance of one step per channel.
        // Outside, the canvas alone is looked at and has to show the exact background, as nothing
        // is blended there.
        if(tiles.contains(QPoint(x, y)))
          inside += offByMoreThanRounding(painted.pixel(x, y), direct.pixel(x, y)) ? 1 : 0;
        else
          outside += painted.pixel(x, y) != BoardColorScheme::dark.background.rgba() ? 1 : 0;
      }
    QCOMPARE(inside, 0);
    QCOMPARE(outside, 0);
  }

  // One row per style in operate mode, and one in edit mode, to show that the style comes from the
  // setting of the active mode.
  void gridStyles_data()
  {
    QTest::addColumn<int>("grid");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << int(BoardAreaGrid::None) << false << "none";
    QTest::newRow("line") << int(BoardAreaGrid::Line) << false << "line";
    QTest::newRow("dot") << int(BoardAreaGrid::Dot) << false << "dot";
    QTest::newRow("edit mode dot") << int(BoardAreaGrid::Dot) << true << "edit_dot";
  }

  void gridStyles()
  {
    QFETCH(int, grid);
    QFETCH(bool, edit);
    QFETCH(QString, name);
    SettingsGuard guard;
    guard.settings.colorScheme.setValue(BoardSettings::ColorScheme::Light);
    // the other mode's setting holds another style, so the wrong pick shows
    guard.settings.gridOperateMode.setValue(edit ? BoardAreaGrid::Line : static_cast<BoardAreaGrid>(grid));
    guard.settings.gridEditMode.setValue(edit ? static_cast<BoardAreaGrid>(grid) : BoardAreaGrid::None);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 4, 2});
    f.addTile(1, 1, 1, 2);
    f.session.world.object(SampleWorld::worldHandle)->item(QStringLiteral("edit"))->value = edit;
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    QCOMPARE(int(canvas.grid()), grid);
    const QImage image = paint(canvas);
    QVERIFY(image.save(QDir(outputDirectory()).filePath(QStringLiteral("board_grid_%1.png").arg(name))));

    const QRgb background = BoardColorScheme::light.background.rgba();
    const QRgb line = BoardColorScheme::light.grid.rgba();
    // With 24 px cells (24, 24) is a crossing, (24, 10) lies on a vertical line between two
    // crossings and (10, 10) is inside a cell. The edit margin is a whole cell, so lines stay on
    // multiples of 24.
    const QRgb crossing = image.pixel(24, 24);
    const QRgb onLine = image.pixel(24, 10);
    const QRgb inside = image.pixel(10, 10);
    QCOMPARE(inside, background);
    switch(static_cast<BoardAreaGrid>(grid))
    {
      case BoardAreaGrid::None:
        QCOMPARE(crossing, background);
        QCOMPARE(onLine, background);
        break;
      case BoardAreaGrid::Line:
        QCOMPARE(crossing, line);
        QCOMPARE(onLine, line);
        break;
      case BoardAreaGrid::Dot:
        // Dots mark the crossings alone, so the pixel further along the line stays background.
        QCOMPARE(crossing, line);
        QCOMPARE(onLine, background);
        break;
    }

    // the setting followed live
    guard.settings.gridOperateMode.setValue(BoardAreaGrid::Line);
    guard.settings.gridEditMode.setValue(BoardAreaGrid::Line);
    // Both settings are switched, so whichever mode the canvas is in, it has to report the new
    // style without being rebuilt.
    QCOMPARE(canvas.grid(), BoardAreaGrid::Line);
  }

  void blockHighlightStripes_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QString>("name");
    QTest::newRow("horizontal") << 2 << "deg90";
    QTest::newRow("vertical") << 0 << "deg0";
  }

  // Several highlight colours share a block as stripes of equal length, one after the other along
  // the track. The case compares a point of each stripe with the same point of the block before it
  // was highlighted.
  void blockHighlightStripes()
  {
    QFETCH(int, rotate);
    QFETCH(QString, name);
    SettingsGuard guard;
    guard.settings.gridOperateMode.setValue(BoardAreaGrid::None);
    guard.settings.colorScheme.setValue(BoardSettings::ColorScheme::Dark);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 2, 2});
    addBlock(f, QStringLiteral("block_1"), 0, 0, static_cast<uint8_t>(rotate));
    QVERIFY(f.open());
    BlockHighlight highlight;
    BoardAreaWidget canvas(f.board, &highlight, nullptr);
    // Taken before a colour is added; it supplies the colours below the tint, and the picture that
    // must return at the end.
    const QImage plain = paint(canvas);

    highlight.add(QStringLiteral("block_1"), Color::Red);
    highlight.add(QStringLiteral("block_1"), Color::Lime);
    highlight.add(QStringLiteral("block_1"), Color::Blue);
    // another block's colours do not show here
    highlight.add(QStringLiteral("block_2"), Color::Yellow);
    const QImage striped = paint(canvas);
    QVERIFY(striped.save(QDir(outputDirectory()).filePath(QStringLiteral("board_block_highlight_%1.png").arg(name))));

    // stripe i covers a third of the 73 px along the block, 24 px each
    const bool alongX = rotate != 0;
    // Qt::green is the full green 0, 255, 0, which the board's palette calls Lime. The order
    // follows the order of the adds.
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
    for(int i = 0; i < 3; ++i)
    {
      // a point at the block's rim, inside stripe i, where the block paints background only
      const int along = i * 24 + 12;
      // The samples sit at 12, 36 and 60 px along the block, the middle of each stripe, and 1 px
      // in from the long edge.
      const QPoint p = alongX ? QPoint(along, 1) : QPoint(1, along);
      QColor expected = BoardColorScheme::dark.background;
      QColor tint = colors[i];
      const double a = BoardColorScheme::dark.blockHighlightAlpha;
      const QColor below = plain.pixelColor(p);
      // The tint is blended over the plain picture: each channel is below * (1 - a) + tint * a,
      // with a taken from the scheme.
      expected.setRgbF(below.redF() * (1 - a) + tint.redF() * a, below.greenF() * (1 - a) + tint.greenF() * a, below.blueF() * (1 - a) + tint.blueF() * a);
      const QColor got = striped.pixelColor(p);
      // Two steps of tolerance per channel allow for rounding in the blend; the message names the
      // stripe and the point that failed.
      QVERIFY2(qAbs(got.red() - expected.red()) <= 2 && qAbs(got.green() - expected.green()) <= 2 && qAbs(got.blue() - expected.blue()) <= 2,
               qPrintable(QStringLiteral("stripe %1 at %2,%3: %4, expected %5").arg(i).arg(p.x()).arg(p.y()).arg(got.name(), expected.name())));
    }

    // all colours gone: the plain block again
    highlight.remove(QStringLiteral("block_1"), Color::Red);
    highlight.remove(QStringLiteral("block_1"), Color::Lime);
    highlight.remove(QStringLiteral("block_1"), Color::Blue);
    // Compared without tolerance, as an unhighlighted block must not keep a trace of the tint.
    QCOMPARE(differingPixels(paint(canvas), plain), 0);
  }

  // The rows place the changed tile in different positions relative to the chunk borders, because
  // a change has to refresh the picture of each chunk the tile touches, not just that of the chunk
  // it starts in.
  void stateChangeShowsInTheKeptPicture_data()
  {
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("property");
    QTest::addColumn<qint64>("value");
    QTest::newRow("inside a chunk") << "signal" << "aspect" << qint64(2);
    QTest::newRow("last column of a chunk") << "sensor" << "state" << qint64(2);
    QTest::newRow("across a chunk border") << "block" << "state" << qint64(3);
    // Up to four kept pictures contain part of this tile, so a single forgotten one leaves an old
    // pixel behind.
    QTest::newRow("corner of four chunks") << "turnout" << "position" << qint64(1);
  }

  void stateChangeShowsInTheKeptPicture()
  {
    QFETCH(QString, tile);
    QFETCH(QString, property);
    QFETCH(qint64, value);
    SettingsGuard guard;
    guard.settings.gridOperateMode.setValue(BoardAreaGrid::Line);
    guard.settings.colorScheme.setValue(BoardSettings::ColorScheme::Dark);
    BoardFixture f;
    const auto handles = addChunkBorderTiles(f);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    // The first painting fills the kept pictures, which is what makes a missed refresh possible
    // further down.
    const QImage before = paint(canvas);
    // painted twice from the kept pictures: the same
    QCOMPARE(differingPixels(paint(canvas), before), 0);

    QVERIFY(f.change(handles.value(tile), property, value));
    const QImage after = paint(canvas);
    // Proves that the new value is visible at all; without this, a canvas that ignored the change
    // could only be caught by the comparison that follows.
    QVERIFY(differingPixels(after, before) > 0);
    // a canvas that never kept a picture paints the same
    BoardAreaWidget fresh(f.board, nullptr, nullptr);
    // The fresh canvas draws everything from the current state, so a stale remainder in the first
    // canvas shows up as a difference.
    QCOMPARE(differingPixels(after, paint(fresh)), 0);
  }

  // The default zoom and both limits are tried, as the number of cells in a chunk is asked from
  // the canvas and need not be the same at each level.
  void chunkHoldsEveryTileReachingIt_data()
  {
    QTest::addColumn<int>("zoom");
    QTest::newRow("default") << 0;
    QTest::newRow("smallest") << int(BoardAreaWidget::zoomLevelMin);
    QTest::newRow("largest") << int(BoardAreaWidget::zoomLevelMax);
  }

  // Works out by geometry which tiles touch each chunk and compares that with the canvas's own
  // list.
  void chunkHoldsEveryTileReachingIt()
  {
    QFETCH(int, zoom);
    BoardFixture f;
    addChunkBorderTiles(f);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    canvas.setZoomLevel(zoom);
    // The side of a chunk in pixels, 16 * 24 = 384 at the default zoom.
    const int span = canvas.chunkCells() * canvas.gridSize();
    const auto sorted = [](QList<QPoint> cells)
    {
      // Sorts by row and then by column, so the comparison does not depend on the order in which
      // either list was built.
      std::sort(cells.begin(), cells.end(), [](const QPoint& a, const QPoint& b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
      return cells;
    };
    qsizetype entries = 0;
    // Steps from chunk to chunk over the minimum size. At the default zoom that is 481 by 433 px,
    // so x and y each take the values 0 and 384.
    for(int y = 0; y < canvas.minimumHeight(); y += span)
      for(int x = 0; x < canvas.minimumWidth(); x += span)
      {
        const QRect chunk(x, y, span, span);
        QList<QPoint> expected;
        for(const auto& [location, data] : f.board->tileData())
          if(canvas.tileRect(location.x, location.y, data.width(), data.height()).adjusted(0, 0, 1, 1).intersects(chunk))
            expected.append(QPoint(location.x, location.y));
        // any pixel of the chunk names it
        for(const QPoint& pixel : {chunk.topLeft(), chunk.bottomRight()})
        {
          // Asked with the first and the last pixel of the chunk. For chunks at the far edges the
          // last pixel lies beyond the widget and must still name the same chunk.
          QList<QPoint> got;
          for(const auto& tile : canvas.chunkTiles(pixel))
          {
            got.append(QPoint(tile.location.x, tile.location.y));
            const auto data = f.board->tileData().at(tile.location);
            QCOMPARE(tile.id, data.id());
            QCOMPARE(QSize(tile.width, tile.height), QSize(data.width(), data.height()));
          }
          QCOMPARE(sorted(got), sorted(expected));
        }
        // Counts a tile once for each chunk it reaches, so the sum exceeds the number of tiles as
        // soon as one tile crosses a border.
        entries += expected.size();
      }
    // at the default zoom tiles reach into more than one chunk
    if(zoom == 0)
      QVERIFY(entries > static_cast<qsizetype>(f.board->tileData().size()));

    // the tile being moved is in no chunk, so none keeps its picture
    canvas.setMouseMoveAction(BoardAreaWidget::MouseMoveAction::MoveTile);
    // Hides the sensor at (15, 2), which reaches two chunks, so both lists have to lose it.
    canvas.setMouseMoveHideTileLocation({15, 2});
    for(int y = 0; y < canvas.minimumHeight(); y += span)
      for(int x = 0; x < canvas.minimumWidth(); x += span)
        for(const auto& tile : canvas.chunkTiles(QPoint(x, y)))
          QVERIFY(!(tile.location == TileLocation{15, 2}));
  }

  // Checks the region of the paint events, not the pixels: a state change should cost one small
  // repaint.
  void stateChangeRepaintsOnlyTheTile()
  {
    SettingsGuard guard;
    guard.settings.gridOperateMode.setValue(BoardAreaGrid::None);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 9, 4});
    const uint32_t signalHandle = f.nextHandle;
    f.addTileObject(QStringLiteral("board_tile.rail.signal_3_aspect"), QStringLiteral("signal"), 3, 1, 13, 2)
      .add(ItemDescription::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 1));
    const uint32_t blockHandle = f.nextHandle;
    addBlock(f, QStringLiteral("block"), 5, 2, 2);
    QVERIFY(f.open());
    BlockHighlight highlight;
    BoardAreaWidget canvas(f.board, &highlight, nullptr);
    canvas.resize(canvas.minimumSize());
    PaintRecorder recorder(canvas);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    // Showing the window brings its own paint events. They are waited for, pending events are run
    // by qWait(0), and the list is then cleared, so that what follows comes from the change alone.
    QTRY_VERIFY(!recorder.regions.isEmpty());
    QTest::qWait(0);
    recorder.regions.clear();

    QVERIFY(f.change(signalHandle, QStringLiteral("aspect"), qint64(2)));
    QTRY_COMPARE(recorder.regions.size(), 1);
    // The tile at (3, 1) covers x 72 to 96 and y 24 to 48 with its border pixel. The region is one
    // pixel larger all round, 71 to 97 and 23 to 49.
    QCOMPARE(recorder.regions.first(), QRegion(QRect(QPoint(71, 23), QPoint(97, 49))));

    recorder.regions.clear();
    QVERIFY(f.change(blockHandle, QStringLiteral("state"), qint64(3)));
    QTRY_COMPARE(recorder.regions.size(), 1);
    // The three cells from (5, 2) cover 120 to 192 by 48 to 72, grown by a pixel in the same way.
    QCOMPARE(recorder.regions.first(), QRegion(QRect(QPoint(119, 47), QPoint(193, 73))));

    // highlight changes repaint everything
    recorder.regions.clear();
    highlight.add(QStringLiteral("block"), Color::Aqua);
    QTRY_COMPARE(recorder.regions.size(), 1);
    QCOMPARE(recorder.regions.first(), QRegion(canvas.rect()));
    canvas.hide();
  }

  // The board, its tile objects and the highlight register live on after the canvas is destroyed.
  // Each of them is then made to signal, and a connection left behind would call into a dead
  // widget.
  void tileObjectsOutliveTheCanvas()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 4, 4});
    const uint32_t signalHandle = f.nextHandle;
    f.addTileObject(QStringLiteral("board_tile.rail.signal_3_aspect"), QStringLiteral("signal"), 3, 1, 13, 2)
      .add(ItemDescription::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 1));
    QVERIFY(f.open());
    auto highlight = std::make_unique<BlockHighlight>();
    {
      // The inner scope ends the canvas while the board and the register are still there.
      BoardAreaWidget canvas(f.board, highlight.get(), nullptr);
      // what the board window connects
      QObject::connect(f.board.get(), &Board::tileObjectAdded, &canvas, &BoardAreaWidget::tileObjectAdded);
    }
    // the tile object and the register still signal; nothing may reach the gone canvas
    QVERIFY(f.change(signalHandle, QStringLiteral("aspect"), qint64(2)));
    highlight->add(QStringLiteral("signal"), Color::Red);
    // Announces a tile at a cell that was empty, together with an object handle, so that the board
    // has an added tile object to report.
    f.session.mirror.pushTileChanged(BoardFixture::boardHandle, 1, 1, BoardFixture::tile(13, 2, 1, 1, 0, true), signalHandle);
    // Waits until the pushed message has been handled; otherwise the case could end before the
    // signal was sent.
    QVERIFY(f.session.roundTrip());
  }

  // The reverse order of destruction: the register goes first, and the canvas has to let go of it
  // and still be able to paint.
  void highlightsGoBeforeTheCanvas()
  {
    // the main window deletes its register before the board windows in its MDI area
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 2, 2});
    addBlock(f, QStringLiteral("block_1"), 0, 0, 2);
    QVERIFY(f.open());
    auto highlight = std::make_unique<BlockHighlight>();
    highlight->add(QStringLiteral("block_1"), Color::Red);
    BoardAreaWidget canvas(f.board, highlight.get(), nullptr);
    const QImage striped = paint(canvas);
    highlight.reset();
    // The stripes must be gone from the next painting, which also shows that the canvas no longer
    // reads the deleted register or a kept striped picture.
    QVERIFY(differingPixels(paint(canvas), striped) > 0);
  }

  // While a tile is being moved its old place is shown empty, and ending the gesture brings it
  // back.
  void hiddenTileIsNotPainted()
  {
    SettingsGuard guard;
    guard.settings.gridOperateMode.setValue(BoardAreaGrid::None);
    guard.settings.colorScheme.setValue(BoardSettings::ColorScheme::Dark);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 3, 0});
    f.addTile(1, 0, 1, 2);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    const QImage shown = paint(canvas);
    // Pixel (36, 12) is the centre of cell (1, 0), where the straight track runs. Checking it
    // first makes sure that the later background colour really means hidden.
    QVERIFY(shown.pixel(36, 12) != BoardColorScheme::dark.background.rgba());
    canvas.setMouseMoveAction(BoardAreaWidget::MouseMoveAction::MoveTile);
    canvas.setMouseMoveTileId(TileId::RailStraight);
    canvas.setMouseMoveHideTileLocation({1, 0});
    const QImage hidden = paint(canvas);
    QCOMPARE(hidden.pixel(36, 12), BoardColorScheme::dark.background.rgba());
    // ending the gesture shows it again
    canvas.setMouseMoveAction(BoardAreaWidget::MouseMoveAction::None);
    // The picture returns unchanged after the action is reset, without the hidden location being
    // cleared by the test.
    QCOMPARE(differingPixels(paint(canvas), shown), 0);
  }

  // The half of the block under the pointer decides the direction of the train. The horizontal
  // block spans x 24 to 96, so its middle is at 60; the vertical one spans y 0 to 72, with the
  // middle at 36.
  void trainDrops_data()
  {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("direction");
    // horizontal block at (1, 1), three cells; vertical block at (5, 0), three cells
    QTest::newRow("horizontal, left half") << QPoint(24 + 10, 36) << "block_h" << int(BlockTrainDirection::TowardsB);
    QTest::newRow("horizontal, right half") << QPoint(24 + 60, 36) << "block_h" << int(BlockTrainDirection::TowardsA);
    // Exactly on the middle, 24 + 36 = 60, counts as the right half.
    QTest::newRow("horizontal, just right of the middle") << QPoint(24 + 36, 30) << "block_h" << int(BlockTrainDirection::TowardsA);
    // Turned upright, the first half means TowardsA, the opposite of the left half of a horizontal
    // block.
    QTest::newRow("vertical, top half") << QPoint(130, 10) << "block_v" << int(BlockTrainDirection::TowardsA);
    QTest::newRow("vertical, bottom half") << QPoint(130, 60) << "block_v" << int(BlockTrainDirection::TowardsB);
  }

  void trainDrops()
  {
    QFETCH(QPoint, pos);
    QFETCH(QString, block);
    QFETCH(int, direction);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    addBlock(f, QStringLiteral("block_h"), 1, 1, 2);
    addBlock(f, QStringLiteral("block_v"), 5, 0, 0);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);

    // The dropped data says TowardsA in each row, so the rows expecting TowardsB show that the
    // direction sent comes from the drop position and not from the data.
    QVERIFY(drop(canvas, new TrainGotoMimeData(QStringLiteral("train_2"), BlockTrainDirection::TowardsA), pos));
    QVERIFY(f.session.server.waitForFrame(Message::Command::CallMethodByPath));
    const auto frames = f.session.server.frames(Message::Command::CallMethodByPath);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].type, Message::Type::Request);
    // The method path comes first as a counted string, then three single bytes, the counted block
    // id, one more byte and the direction in eight bytes.
    const QByteArray expected = byteString("train_2.goto") + QByteArray(1, 1) + QByteArray(1, 2) + QByteArray(1, 5) + byteString(block.toUtf8()) +
                                QByteArray(1, 2) + le<int64_t>(direction);
    QCOMPARE(frames[0].payload(), expected);
  }

  // Each row is a drop that must be turned down without a message to the server, either because of
  // the data or because of the place.
  void refusedDrops_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("pos");
    // Position (40, 36) is cell (1, 1), the block itself, so the data is the only reason left to
    // refuse. The same holds for the other two rows with this position.
    QTest::newRow("goto payload made elsewhere") << 0 << QPoint(40, 36);
    // Position (12, 84) is cell (0, 3), where the straight track lies; (140, 84) further down is
    // cell (5, 3), which has no tile.
    QTest::newRow("goto on a straight track") << 1 << QPoint(12, 84);
    QTest::newRow("assign on a straight track") << 2 << QPoint(12, 84);
    QTest::newRow("goto on an empty cell") << 1 << QPoint(140, 84);
    QTest::newRow("assign payload made elsewhere") << 3 << QPoint(40, 36);
    QTest::newRow("plain text") << 4 << QPoint(40, 36);
  }

  void refusedDrops()
  {
    QFETCH(int, kind);
    QFETCH(QPoint, pos);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    // The block has the assign method, so a refused assignment cannot be explained by a block that
    // lacks it.
    addBlock(f, QStringLiteral("block_h"), 1, 1, 2).add(ItemDescription::method(QStringLiteral("assign_train"), ValueType::Invalid, {ValueType::String}));
    f.addTile(0, 3, 1, 2);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    auto* data = new QMimeData();
    switch(kind)
    {
      case 0:
        // The right format and the right bytes, but in a plain QMimeData rather than a
        // TrainGotoMimeData. That is enough for the canvas to refuse it.
        data->setData(TrainGotoMimeData::mimeType, TrainGotoMimeData(QStringLiteral("train_1"), BlockTrainDirection::TowardsA).data(TrainGotoMimeData::mimeType));
        break;
      case 1:
        // The plain object is replaced by one of the special class, so it is deleted here; drop()
        // deletes whichever one it is given.
        delete data;
        data = new TrainGotoMimeData(QStringLiteral("train_1"), BlockTrainDirection::TowardsA);
        break;
      case 2:
        delete data;
        data = new AssignTrainMimeData(QStringLiteral("train_1"));
        break;
      case 3:
        data->setData(AssignTrainMimeData::mimeType, "train_1");
        break;
      default:
        data->setText(QStringLiteral("train_1"));
        break;
    }
    QVERIFY(!drop(canvas, data, pos));
    // The round trip lets anything the canvas might have sent arrive first. Without it a count of
    // zero would prove nothing.
    QVERIFY(f.session.roundTrip());
    QCOMPARE(f.session.count(Message::Command::CallMethodByPath), 0);
    QCOMPARE(f.session.count(Message::Command::CallMethod), 0);
  }

  // Assigning goes to the block object itself, with the train's id as the one argument.
  void assignDrop()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    addBlock(f, QStringLiteral("block_h"), 1, 1, 2).add(ItemDescription::method(QStringLiteral("assign_train"), ValueType::Invalid, {ValueType::String}));
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    // The id contains a non-ASCII letter on purpose: seven characters become eight bytes in UTF-8,
    // and the length in the frame has to count the bytes.
    QVERIFY(drop(canvas, new AssignTrainMimeData(QStringLiteral("train_ü")), QPoint(40, 36)));
    QVERIFY(f.session.server.waitForFrame(Message::Command::CallMethod));
    const auto frames = f.session.server.frames(Message::Command::CallMethod);
    QCOMPARE(frames.size(), 1);
    // Sent as an event, whereas the goto call above is a request.
    QCOMPARE(frames[0].type, Message::Type::Event);
    // This frame begins with the object's handle in four bytes instead of a path, followed by the
    // method name as a counted string.
    const QByteArray expected = le<uint32_t>(f.board->getTileObject({1, 1})->handle()) + byteString("assign_train") + QByteArray(1, 0) + QByteArray(1, 1) +
                                QByteArray(1, 5) + byteString(QStringLiteral("train_ü").toUtf8());
    QCOMPARE(frames[0].payload(), expected);
  }

  // Moves one drag across the board and expects a fresh answer for the cell under the pointer each
  // time. The block covers columns 1 to 3, and a straight track lies in column 4.
  void dragMoveAnswersPerCell()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    addBlock(f, QStringLiteral("block_h"), 1, 1, 2);
    f.addTile(4, 1, 1, 2);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    TrainGotoMimeData data(QStringLiteral("train_1"), BlockTrainDirection::TowardsA);
    QDragEnterEvent enter(QPoint(30, 30), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &enter);
    QVERIFY(enter.isAccepted());
    const auto moveTo = [&](const QPoint& pos) {
      QDragMoveEvent move(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      // The event starts out accepted, so a refusal shows only if the canvas actively ignores it.
      move.setAccepted(true);
      QApplication::sendEvent(&canvas, &move);
      return move.isAccepted();
    };
    QVERIFY(moveTo(QPoint(30, 30)));
    // over the straight track the drop is refused
    QVERIFY(!moveTo(QPoint(100, 30)));
    // Position (60, 30) is column 2, back over the block. The refusal over the track must not
    // stick for the rest of the drag.
    QVERIFY(moveTo(QPoint(60, 30)));

    QMimeData text;
    text.setText(QStringLiteral("x"));
    QDragEnterEvent foreign(QPoint(30, 30), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Here the event starts out refused, so it could end up accepted only by the canvas's doing.
    foreign.setAccepted(false);
    QApplication::sendEvent(&canvas, &foreign);
    QVERIFY(!foreign.isAccepted());
  }

  void gotoPayloadLayout()
  {
    // QDataStream defaults: big-endian QString, then the direction byte
    const TrainGotoMimeData data(QStringLiteral("t1"), BlockTrainDirection::TowardsB);
    // Four bytes of length with the value 4, two UTF-16 units for t and 1, then 02 for TowardsB.
    // The two adjoining literals form a single hex string.
    QCOMPARE(data.data(TrainGotoMimeData::mimeType), QByteArray::fromHex("00000004007400310" "2"));
    QCOMPARE(data.payload()->trainId, QStringLiteral("t1"));
    QCOMPARE(data.payload()->direction, BlockTrainDirection::TowardsB);
    TrainGotoMimeData truncated(QStringLiteral("t1"), BlockTrainDirection::TowardsB);
    // The length promises 8 bytes and only 2 follow, so payload() has to come back empty instead
    // of giving half an id.
    truncated.setData(TrainGotoMimeData::mimeType, QByteArray::fromHex("000000080074"));
    QVERIFY(!truncated.payload());
    const AssignTrainMimeData assign(QStringLiteral("zug_ä"));
    // The assign format is the bare UTF-8 id, with no length and no direction.
    QCOMPARE(assign.data(AssignTrainMimeData::mimeType), QStringLiteral("zug_ä").toUtf8());
  }

  // Offsets are measured as the sum of both axes: (3, 1) is 4 px and still a click, (4, 1) is 5 px
  // and counts as a drag.
  void rightClick_data()
  {
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("menus");
    QTest::newRow("4 px") << QPoint(3, 1) << false << 1 << 1;
    QTest::newRow("5 px") << QPoint(4, 1) << false << 0 << 0;
    // With a tile preview active the distance does not matter: the click is reported however far
    // the pointer moved, and no menu opens.
    QTest::newRow("far with a preview") << QPoint(40, 30) << true << 1 << 0;
    QTest::newRow("still with a preview") << QPoint(0, 0) << true << 1 << 0;
  }

  void rightClick()
  {
    QFETCH(QPoint, offset);
    QFETCH(bool, preview);
    QFETCH(int, clicks);
    QFETCH(int, menus);
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    f.addTileObject(QStringLiteral("board_tile.rail.signal_2_aspect"), QStringLiteral("signal"), 1, 1, 12, 2);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    canvas.resize(canvas.minimumSize());
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    if(preview)
    {
      // Adding a tile is the gesture that puts a preview on the pointer; both the action and the
      // tile to show are set.
      canvas.setMouseMoveAction(BoardAreaWidget::MouseMoveAction::AddTile);
      canvas.setMouseMoveTileId(TileId::RailStraight);
    }
    QSignalSpy spy(&canvas, &BoardAreaWidget::rightClicked);
    MenuCloser closer;
    // Inside cell (1, 1), where the signal is, so the menu has a tile object to open for.
    const QPoint at(30, 30);
    QTest::mousePress(&canvas, Qt::RightButton, {}, at);
    QTest::mouseRelease(&canvas, Qt::RightButton, {}, at + offset);
    QCOMPARE(spy.count(), clicks);
    // Read straight after the release without waiting, so the menu has to have opened and been
    // closed by the timer within that call.
    QCOMPARE(closer.opened, menus);
  }

  void leftClick()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    canvas.resize(canvas.minimumSize());
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QSignalSpy spy(&canvas, &BoardAreaWidget::tileClicked);
    // Position (30, 50) is column 30 / 24 = 1 and row 50 / 24 = 2, the cell the signal has to
    // name.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(30, 50));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).value<int16_t>(), int16_t(1));
    QCOMPARE(spy.first().at(1).value<int16_t>(), int16_t(2));
    // press and release on two cells: no click
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(30, 50));
    // Released at x 50, which is column 2, so the count stays at the one click from before.
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(spy.count(), 1);
  }

  // The location signal is sent per cell and not per mouse event, and once more when the pointer
  // leaves the canvas.
  void cellTrackingAndLeave()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    // Qt does not deliver moves without a pressed button to a widget that has no mouse tracking,
    // so the events below would be lost.
    canvas.setMouseTracking(true);
    canvas.resize(canvas.minimumSize());
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QSignalSpy spy(&canvas, &BoardAreaWidget::mouseTileLocationChanged);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 50), canvas.mapToGlobal(QPointF(30, 50)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    // Position (40, 60) is still cell (1, 2), so this second move must not be announced.
    QMouseEvent sameCell(QEvent::MouseMove, QPointF(40, 60), canvas.mapToGlobal(QPointF(40, 60)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &sameCell);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).value<int16_t>(), int16_t(1));
    QCOMPARE(spy.first().at(1).value<int16_t>(), int16_t(2));
    QCOMPARE(canvas.mouseMoveTileLocation(), (TileLocation{1, 2}));
    spy.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    QCOMPARE(spy.count(), 1);
    // After leaving, both coordinates are the smallest int16_t instead of a cell, and receivers
    // have to expect that value.
    QCOMPARE(spy.first().at(0).value<int16_t>(), int16_t(-32768));
    QCOMPARE(spy.first().at(1).value<int16_t>(), int16_t(-32768));
  }

  void zoomByKeysAndWheel()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    QTest::keyClick(&canvas, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(canvas.zoomLevel(), 1);
    QTest::keyClick(&canvas, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&canvas, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(canvas.zoomLevel(), -1);
    // Sends a wheel event with the given vertical angle; 120 is one notch of an ordinary wheel.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
      QWheelEvent event(QPointF(10, 10), canvas.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&canvas, &event);
    };
    wheel(120, Qt::ControlModifier);
    wheel(120, Qt::ControlModifier);
    // Two notches up from level -1 end at 1, so each notch is one level.
    QCOMPARE(canvas.zoomLevel(), 1);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(canvas.zoomLevel(), 0);
    // Ctrl+Shift and no modifier scroll instead
    wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
    wheel(120, Qt::NoModifier);
    // The exact modifier counts: Ctrl together with Shift leaves the zoom alone, just like no
    // modifier.
    QCOMPARE(canvas.zoomLevel(), 0);
  }

  // Names, texts and alias values come from the user and go into rich text, so their angle
  // brackets and ampersands have to appear escaped, not act as markup.
  void tooltips()
  {
    BoardFixture f;
    f.describeBoard(Extent{0, 0, 6, 3});
    auto& signal = f.addTileObject(QStringLiteral("board_tile.rail.signal_2_aspect"), QStringLiteral("signal"), 1, 1, 12, 2);
    signal.item(QStringLiteral("name"))->value = QStringLiteral("<i>Home</i> & away");
    signal.add(ItemDescription::enumProperty(QStringLiteral("aspect"), QStringLiteral("signal_aspect"), 1));
    auto& sw = f.addTileObject(QStringLiteral("board_tile.misc.switch"), QStringLiteral("switch"), 2, 1, 32);
    sw.add(ItemDescription::property(QStringLiteral("text"), ValueType::String, QStringLiteral("<b>Lights</b>")));
    // Gives the two switch values names of their own, false as "off" and true as "<on>". The value
    // is true, so the tooltip has to end in the escaped alias.
    sw.add(ItemDescription::property(QStringLiteral("value"), ValueType::Boolean, true)
             .arrayAttribute(AttributeName::AliasKeys, ValueType::Boolean, {false, true})
             .arrayAttribute(AttributeName::AliasValues, ValueType::String, {QStringLiteral("off"), QStringLiteral("<on>")}));
    f.addTile(3, 1, 1, 2);
    f.addTileObject(QStringLiteral("board_tile.misc.push_button"), QStringLiteral("push"), 4, 1, 27);
    QVERIFY(f.open());
    BoardAreaWidget canvas(f.board, nullptr, nullptr);
    const QString signalTip = canvas.getTileToolTip({1, 1});
    QVERIFY2(signalTip.startsWith(QStringLiteral("<b>&lt;i&gt;Home&lt;/i&gt; &amp; away</b><br>")), qPrintable(signalTip));
    // The last part is the translated aspect, so the expected text is built with the same
    // translation and does not depend on the language.
    QVERIFY2(signalTip.endsWith(QStringLiteral(": ") + translateEnum(QStringLiteral("signal_aspect"), 1).toHtmlEscaped()), qPrintable(signalTip));
    const QString switchTip = canvas.getTileToolTip({2, 1});
    QVERIFY2(switchTip.startsWith(QStringLiteral("<b>&lt;b&gt;Lights&lt;/b&gt;</b><br>")), qPrintable(switchTip));
    QVERIFY2(switchTip.endsWith(QStringLiteral(": &lt;on&gt;")), qPrintable(switchTip));
    // Three ways to have no tooltip: a track without an object, a push button that has an object
    // but no text, and a cell without a tile.
    QVERIFY(canvas.getTileToolTip({3, 1}).isEmpty());
    QVERIFY(canvas.getTileToolTip({4, 1}).isEmpty());
    QVERIFY(canvas.getTileToolTip({6, 3}).isEmpty());

    // the tooltip event shows the text, and reports itself handled on an empty cell too
    canvas.resize(canvas.minimumSize());
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QHelpEvent help(QEvent::ToolTip, QPoint(30, 30), canvas.mapToGlobal(QPoint(30, 30)));
    QVERIFY(QApplication::sendEvent(&canvas, &help));
    QTRY_COMPARE(QToolTip::text(), signalTip);
    // Position (150, 80) is cell (6, 3), which is empty. The event still counts as handled, and
    // the tooltip of the signal has to go away.
    QHelpEvent empty(QEvent::ToolTip, QPoint(150, 80), canvas.mapToGlobal(QPoint(150, 80)));
    QVERIFY(QApplication::sendEvent(&canvas, &empty));
    // Waits because a tooltip may take a moment to disappear.
    QTRY_VERIFY(QToolTip::text().isEmpty());
  }
};

// Widgets, menus and tooltips need a QApplication, which this macro creates.
QTEST_MAIN(BoardAreaWidgetTest)
#include "tst_boardareawidget.moc"
