/*
 * Runs the tile painter against a recording device and compares the recorded operations, in
 * painting order, with the strokes, shapes, colours and transforms expected for each kind of tile.
 * Most tests come in pairs: the slot ending in _data fills a table, then the slot of the same name
 * runs once per row and reads its cells with QFETCH. A row's lambda does the painting through
 * recordTile(), and the checks run on the returned list, so an index such as ops[2] is a statement
 * about drawing order. Calls that name no scheme are compared with the dark colours.
 */
#include <cmath>

#include <QFile>
#include <QLineF>
#include <QTest>

#include "board/blocktiletext.hpp"
#include "board/tilepainter.hpp"
#include "foundation/boardsettings.hpp"
#include "paintrecording.hpp"

// addColumn() and QFETCH pass cells through Qt's meta-type system, so a type used as a table
// column has to be known to it. The macro specialises a Qt template and therefore has to stand
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(TileId)
Q_DECLARE_METATYPE(TileRotate)
Q_DECLARE_METATYPE(TurnoutPosition)
Q_DECLARE_METATYPE(SignalAspect)
Q_DECLARE_METATYPE(SensorState)
Q_DECLARE_METATYPE(BlockState)
Q_DECLARE_METATYPE(DirectionControlState)
Q_DECLARE_METATYPE(CrossState)
Q_DECLARE_METATYPE(TextAlign)
Q_DECLARE_METATYPE(Color)
Q_DECLARE_METATYPE(std::vector<BlockTrainLabel>)

namespace
{
// On a 40-pixel tile the ports lie at 0, 20 and 40, and the track is 8 wide with a turnout margin
// of 4. The 100-pixel tile makes a tenth of the tile exactly 10, which suits the signal, block and
// button tests.
const QRectF tile40(0, 0, 40, 40);
const QRectF tile100(0, 0, 100, 100);

// Rotations are table integers counting steps of 45 degrees, with 0 to 7 in use. The cast lets
// rows pass values such as 8, 9, 12 or 255 to see what the painter does with a rotation outside
// that range.
TileRotate rot(int r)
{
  return static_cast<TileRotate>(r);
}

// The tolerance is absolute and inclusive, so expected values may be written rounded, such as
// 28.49. QCOMPARE on floating-point numbers uses a relative tolerance that is far too tight for
// that. A NaN on either side gives false.
bool near(qreal a, qreal b, qreal tolerance = 0.01)
{
  return std::abs(a - b) <= tolerance;
}

// Each axis is checked on its own, so two points count as near within a square, not a circle, of
// the given half width.
bool near(const QPointF& a, const QPointF& b, qreal tolerance = 0.01)
{
  return near(a.x(), b.x(), tolerance) && near(a.y(), b.y(), tolerance);
}

// A negative index counts from the end: with the four elements of a single cubic curve, -1 becomes
// 3, the curve's end point. Elements 1 and 2 are control points and do not lie on the curve. The
// index has to fall inside the path, so the path must not be empty.
QPointF pathPoint(const QPainterPath& path, int index)
{
  const auto element = path.elementAt(index < 0 ? path.elementCount() + index : index);
  return {element.x, element.y};
}

// Tip of a triangle drawn by the painter: its first corner, in device coordinates.
QPointF polygonTip(const PaintOp& op)
{
  // The polygon holds the coordinates passed to the painter, before its rotation and translation,
  // so the corner has to go through the operation's own transform. first() needs a polygon with at
  // least one corner; directionControl() checks the operation's kind before calling this.
  return op.map(op.polygon.first());
}
}

// Qt Test finds the tests through the meta-object, so they have to be private slots in a class
// with Q_OBJECT. The class holds no data members: a test builds its own input and recording and
// takes nothing from the one before it.
class TilePainterTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // The widths are whole pixels. The rows fit integer divisions: track width is a fifth of the
  // grid size, the margin a tenth, and the state pen half the track width rounded up. For 96 that
  // gives 19, 9 and 10; for 25 it gives 5, 2 and 3.
  void pens_data()
  {
    QTest::addColumn<int>("gridSize");
    QTest::addColumn<int>("trackWidth");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("statePenWidth");

    // A pen of width 0 is a cosmetic pen in Qt and still paints a one-pixel line, so the test
    // expects the same eight operations on this tiny tile as on the larger ones.
    QTest::newRow("4: below five gives width 0") << 4 << 0 << 0 << 0;
    QTest::newRow("25: canvas at zoom 0") << 25 << 5 << 2 << 3;
    QTest::newRow("40") << 40 << 8 << 4 << 4;
    QTest::newRow("96") << 96 << 19 << 9 << 10;
  }

  void pens()
  {
    QFETCH(int, gridSize);
    QFETCH(int, trackWidth);
    QFETCH(int, margin);
    QFETCH(int, statePenWidth);

    const QRectF r(0, 0, gridSize, gridSize);
    // Three different tiles go into one recording, so that the track, erase and state pens can be
    // checked together. A QCOMPARE that fails inside the lambda leaves only the lambda; the
    // failure is still recorded for the test.
    const auto ops = recordTile(gridSize, [&](TilePainter& p, QPainter&) {
      QCOMPARE(p.trackWidth(), trackWidth);
      QCOMPARE(p.turnoutMargin(), margin);
      p.draw(TileId::RailStraight, r, TileRotate::Deg0, false);
      p.drawBridge(TileId::RailBridge90, r, TileRotate::Deg0, false, false);
      p.drawTurnout(TileId::RailTurnout3Way, r, TileRotate::Deg0, TurnoutPosition::Unknown, TurnoutPosition::Straight);
    });
    // One stroke for the straight, three for the bridge (lower track, erase, upper track), three
    // turnout legs and one state line. The indexes below depend on this: ops[2] is the bridge's
    // erase stroke and the last operation is the state line.
    QCOMPARE(ops.size(), size_t(1 + 3 + 3 + 1));

    const QPen& track = ops[0].pen;
    QCOMPARE(track.width(), trackWidth);
    QCOMPARE(track.color(), BoardColorScheme::dark.track);
    QCOMPARE(track.style(), Qt::SolidLine);
    QCOMPARE(track.capStyle(), Qt::FlatCap);
    QCOMPARE(track.joinStyle(), Qt::BevelJoin);

    // The erase stroke is twice as wide as the track painted over it, which leaves a background
    // gap on both sides of the upper track. With a track of 8 it is 16 wide, so 4 pixels stay
    // clear on each side.
    const QPen& erase = ops[2].pen;
    QCOMPARE(erase.color(), BoardColorScheme::dark.background);
    QCOMPARE(erase.width(), 2 * trackWidth);

    // The state line comes after the legs, or they would cover it. With a grid size of 25 and a
    // margin of 2 it runs from (12.5,23) to (12.5,2).
    const PaintOp& state = ops.back();
    QCOMPARE(state.pen.color(), BoardColorScheme::dark.turnoutState);
    QCOMPARE(state.pen.width(), statePenWidth);
    QCOMPARE(state.pen.capStyle(), Qt::FlatCap);
    // The state line runs on the tile shrunk by the margin.
    QCOMPARE(describeStroke(state), QStringLiteral("L%1-%2 state").arg(point({gridSize / 2.0, qreal(gridSize - margin)}), point({gridSize / 2.0, qreal(margin)})));
  }

  // Pins the rounding with literal numbers, where pens() computes its expectation from the row: a
  // tenth of 96 is 9.6, the margin is cut to 9, and the line runs from 87 to 9.
  void turnoutStateLineAt96()
  {
    const auto ops = recordTile(96, [](TilePainter& p, QPainter&) {
      p.drawTurnout(TileId::RailTurnoutLeft45, QRectF(0, 0, 96, 96), TileRotate::Deg0, TurnoutPosition::Unknown, TurnoutPosition::Straight);
    });
    QCOMPARE(describeStroke(ops.back()), QStringLiteral("L(48,87)-(48,9) state"));
  }

  // A straight looks the same after half a turn, and rotations 4 to 7 give exactly the strokes of
  // 0 to 3, with the same start and end points rather than swapped ones.
  void straight_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << "L(20,40)-(20,0) track";
    QTest::newRow("1") << 1 << "L(0,40)-(40,0) track";
    QTest::newRow("2") << 2 << "L(0,20)-(40,20) track";
    QTest::newRow("3") << 3 << "L(40,40)-(0,0) track";
    QTest::newRow("4") << 4 << "L(20,40)-(20,0) track";
    QTest::newRow("5") << 5 << "L(0,40)-(40,0) track";
    QTest::newRow("6") << 6 << "L(0,20)-(40,20) track";
    QTest::newRow("7") << 7 << "L(40,40)-(0,0) track";
    // An empty list of strokes joins to an empty string, so this expectation means that nothing
    // was recorded for a rotation outside 0 to 7.
    QTest::newRow("8 draws nothing") << 8 << "";
    QTest::newRow("255 draws nothing") << 255 << "";
  }

  void straight()
  {
    QFETCH(int, rotate);
    QFETCH(QString, expected);
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailStraight, tile40, rot(rotate), false); });
    QCOMPARE(describeStrokes(ops).join(QLatin1Char(';')), expected);
  }

  void straightOffsetTile()
  {
    // A tile away from the origin: ports follow its rectangle.
    const auto ops = recordTile(25, [](TilePainter& p, QPainter&) { p.draw(TileId::RailStraight, QRectF(72, 24, 25, 25), TileRotate::Deg90, true); });
    // The ends come from the rectangle, not the grid origin: x runs from 72 to 72 + 25 = 97, and y
    // is 24 + 12.5 = 36.5. The half pixel is kept, not rounded away.
    QCOMPARE(describeStrokes(ops), QStringList{"L(72,36.5)-(97,36.5) reserved"});
  }

  // Row names give compass ports with y growing downwards, so S is (20,40). Each curve joins the
  // middle of an edge to a corner, and from and to follow the order in the path. Unlike a
  // straight, half a turn gives another curve: 0 is S to NW while 4 is N to SE.
  void curve45_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");

    QTest::newRow("0 S-NW") << 0 << QPointF(20, 40) << QPointF(0, 0);
    QTest::newRow("1 SW-N") << 1 << QPointF(0, 40) << QPointF(20, 0);
    QTest::newRow("2 W-NE") << 2 << QPointF(0, 20) << QPointF(40, 0);
    QTest::newRow("3 NW-E") << 3 << QPointF(0, 0) << QPointF(40, 20);
    QTest::newRow("4 N-SE") << 4 << QPointF(20, 0) << QPointF(40, 40);
    QTest::newRow("5 NE-S") << 5 << QPointF(40, 0) << QPointF(20, 40);
    QTest::newRow("6 E-SW") << 6 << QPointF(40, 20) << QPointF(0, 40);
    QTest::newRow("7 SE-W") << 7 << QPointF(40, 40) << QPointF(0, 20);
  }

  void curve45()
  {
    QFETCH(int, rotate);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);

    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailCurve45, tile40, rot(rotate), false); });
    QCOMPARE(ops.size(), size_t(1));
    QCOMPARE(ops[0].kind, PaintOp::Kind::Path);
    QCOMPARE(ops[0].brush.style(), Qt::NoBrush);
    const auto& path = ops[0].path;
    QVERIFY(near(pathPoint(path, 0), from));
    QVERIFY(near(pathPoint(path, -1), to));
    // A quadratic curve round the centre passes its midpoint at a quarter of each end plus half the centre.
    const QPointF mid = 0.25 * from + 0.5 * QPointF(20, 20) + 0.25 * to;
    // For a path of one curve, pointAtPercent(0.5) is the curve at parameter one half. Row 0
    // expects 0.25 * (20,40) + 0.5 * (20,20) + 0.25 * (0,0) = (15,20). Checking only the ends
    // would also accept a straight line or a curve bent the other way.
    QVERIFY2(near(path.pointAtPercent(0.5), mid, 0.05), qPrintable(point(path.pointAtPercent(0.5))));
  }

  // Even rotations join two edge middles with a quarter circle of radius 20 round a corner of the
  // tile. Odd ones join two neighbouring corners, and the circle's centre lies outside the tile:
  // from (-20,20) to (0,40) is 20 across and 20 down, a distance of 28.28.
  void curve90_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPointF>("center");
    QTest::addColumn<qreal>("radius");

    const qreal diagonal = 20 * (1 + 0.41421356237309515);
    QTest::newRow("0 S-W") << 0 << QPointF(20, 40) << QPointF(0, 20) << QPointF(0, 40) << 20.0;
    QTest::newRow("2 W-N") << 2 << QPointF(0, 20) << QPointF(20, 0) << QPointF(0, 0) << 20.0;
    QTest::newRow("4 N-E") << 4 << QPointF(20, 0) << QPointF(40, 20) << QPointF(40, 0) << 20.0;
    QTest::newRow("6 E-S") << 6 << QPointF(40, 20) << QPointF(20, 40) << QPointF(40, 40) << 20.0;
    QTest::newRow("1 SW-NW") << 1 << QPointF(0, 40) << QPointF(0, 0) << QPointF(-20, 20) << diagonal;
    QTest::newRow("3 NW-NE") << 3 << QPointF(0, 0) << QPointF(40, 0) << QPointF(20, -20) << diagonal;
    QTest::newRow("5 NE-SE") << 5 << QPointF(40, 0) << QPointF(40, 40) << QPointF(60, 20) << diagonal;
    QTest::newRow("7 SE-SW") << 7 << QPointF(40, 40) << QPointF(0, 40) << QPointF(20, 60) << diagonal;
  }

  void curve90()
  {
    QFETCH(int, rotate);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QPointF, center);
    QFETCH(qreal, radius);

    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailCurve90, tile40, rot(rotate), false); });
    QCOMPARE(ops.size(), size_t(1));
    QCOMPARE(ops[0].kind, PaintOp::Kind::Path);
    QCOMPARE(ops[0].brush.style(), Qt::NoBrush);
    const auto& path = ops[0].path;
    QVERIFY2(near(pathPoint(path, 0), from), qPrintable(point(pathPoint(path, 0))));
    QVERIFY2(near(pathPoint(path, -1), to), qPrintable(point(pathPoint(path, -1))));
    // The middle of the arc has to lie at the radius from the expected centre, which tells this
    // arc from one bulging the other way between the same ends. Row 1 puts it at about (8.28,20).
    QVERIFY(near(QLineF(center, path.pointAtPercent(0.5)).length(), radius, 0.05));
    // A check on the table rather than the painter: the radius is either exactly 20 or the
    // diagonal 20 * 1.41421, about 28.28.
    QVERIFY(near(radius, 28.28, 0.01) || radius == 20);
  }

  // The track runs from the start port to the tile's centre only, then a bar is drawn across it.
  // The bar reaches 10.5 to each side, a quarter of the tile plus half a pixel, giving 9.5 to
  // 30.5. On a diagonal that is 10.5 * 0.7071 = 7.42 per axis, giving 12.58 to 27.42.
  void bufferStop_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("0") << 0 << QStringList{"L(20,40)-(20,20) track", "L(9.5,20)-(30.5,20) track"};
    QTest::newRow("1") << 1 << QStringList{"L(0,40)-(20,20) track", "L(12.58,12.58)-(27.42,27.42) track"};
    QTest::newRow("2") << 2 << QStringList{"L(0,20)-(20,20) track", "L(20,9.5)-(20,30.5) track"};
    QTest::newRow("3") << 3 << QStringList{"L(0,0)-(20,20) track", "L(12.58,27.42)-(27.42,12.58) track"};
    QTest::newRow("4") << 4 << QStringList{"L(20,0)-(20,20) track", "L(9.5,20)-(30.5,20) track"};
    QTest::newRow("6") << 6 << QStringList{"L(40,20)-(20,20) track", "L(20,9.5)-(20,30.5) track"};
    QTest::newRow("7") << 7 << QStringList{"L(40,40)-(20,20) track", "L(12.58,27.42)-(27.42,12.58) track"};
    QTest::newRow("9 nothing") << 9 << QStringList{};
  }

  void bufferStop()
  {
    QFETCH(int, rotate);
    QFETCH(QStringList, expected);
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailBufferStop, tile40, rot(rotate), false); });
    QCOMPARE(describeStrokes(ops), expected);
  }

  void bufferStopBarIsWholePixels()
  {
    // On the canvas' 25-pixel tiles a quarter is 6.25: the bar keeps 2 x 6 + 1 pixels.
    const auto ops = recordTile(25, [](TilePainter& p, QPainter&) { p.draw(TileId::RailBufferStop, QRectF(0, 0, 25, 25), TileRotate::Deg0, false); });
    // The bar reaches 6.5 pixels to each side of the centre at 12.5, which puts its ends on whole
    // pixels: 12.5 - 6.5 = 6 and 12.5 + 6.5 = 19.
    QCOMPARE(describeStrokes(ops), (QStringList{"L(12.5,25)-(12.5,12.5) track", "L(6,12.5)-(19,12.5) track"}));
  }

  void link_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<bool>("reserved");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("0") << 0 << false << QStringList{"L(20,40)-(20,20) track"};
    QTest::newRow("5 reserved") << 5 << true << QStringList{"L(40,0)-(20,20) reserved"};
    // The rotation matters only to the line. Where a straight or a buffer stop paints nothing at
    // all for a rotation out of range, the link still paints its circle.
    QTest::newRow("12: only the circle") << 12 << false << QStringList{};
  }

  // Lines and circles are filtered apart, so that the row with no line can still ask for exactly
  // one circle.
  void link()
  {
    QFETCH(int, rotate);
    QFETCH(bool, reserved);
    QFETCH(QStringList, lines);

    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailLink, tile40, rot(rotate), reserved); });
    QCOMPARE(describeStrokes(onlyKind(ops, PaintOp::Kind::Line)), lines);
    const auto circles = onlyKind(ops, PaintOp::Kind::Ellipse);
    QCOMPARE(circles.size(), size_t(1));
    // The circle is a third of the tile wide and centred: 40 / 3 = 13.33 for the offset and for
    // the size alike.
    QCOMPARE(rect(circles[0].rect), QStringLiteral("(13.33,13.33,13.33,13.33)"));
    const QColor colour = reserved ? BoardColorScheme::dark.trackReserved : BoardColorScheme::dark.track;
    QCOMPARE(circles[0].brush.color(), colour);
    QCOMPARE(circles[0].brush.style(), Qt::SolidPattern);
    QCOMPARE(circles[0].pen.color(), colour);
  }

  // The state is an integer column so that rows can hold values beyond unset, main and crossing; 3
  // and 200 paint like unset. The second track is the main one turned on by three steps for the
  // 45-degree kind and by two for the 90-degree kind.
  void cross_data()
  {
    QTest::addColumn<TileId>("id");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("45 unset") << TileId::RailCross45 << 0 << 0 << QStringList{"L(20,40)-(20,0) track", "L(40,40)-(0,0) track"};
    // The reserved track is painted last, so its colour runs unbroken through the crossing point.
    // The order therefore depends on the state: here the main track moves behind the second one in
    // the list, while without a reservation the main track comes first.
    QTest::newRow("45 main: reserved main on top") << TileId::RailCross45 << 0 << 1 << QStringList{"L(40,40)-(0,0) track", "L(20,40)-(20,0) reserved"};
    QTest::newRow("45 crossing: reserved second on top") << TileId::RailCross45 << 0 << 2 << QStringList{"L(20,40)-(20,0) track", "L(40,40)-(0,0) reserved"};
    QTest::newRow("45 state 3: both unreserved") << TileId::RailCross45 << 0 << 3 << QStringList{"L(20,40)-(20,0) track", "L(40,40)-(0,0) track"};
    QTest::newRow("45 state 200: both unreserved") << TileId::RailCross45 << 0 << 200 << QStringList{"L(20,40)-(20,0) track", "L(40,40)-(0,0) track"};
    QTest::newRow("45 rotate 1 main") << TileId::RailCross45 << 1 << 1 << QStringList{"L(20,40)-(20,0) track", "L(0,40)-(40,0) reserved"};
    QTest::newRow("90 main at 1") << TileId::RailCross90 << 1 << 1 << QStringList{"L(40,40)-(0,0) track", "L(0,40)-(40,0) reserved"};
    QTest::newRow("90 crossing at 0") << TileId::RailCross90 << 0 << 2 << QStringList{"L(20,40)-(20,0) track", "L(0,20)-(40,20) reserved"};
    // A tile that is no crossing gives no stroke, even though a plain straight could have been
    // drawn from the same arguments.
    QTest::newRow("not a crossing") << TileId::RailStraight << 0 << 1 << QStringList{};
  }

  void cross()
  {
    QFETCH(TileId, id);
    QFETCH(int, rotate);
    QFETCH(int, state);
    QFETCH(QStringList, expected);
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.drawCross(id, tile40, rot(rotate), static_cast<CrossState>(state)); });
    QCOMPARE(describeStrokes(ops), expected);
  }

  // The order is fixed here, unlike at a crossing: main track, erase, second track. The second
  // track is the one on top, and erasing has to come between the two to cut a gap in the lower
  // track. Reservations change only the colours, as the row with the main track reserved shows.
  void bridge_data()
  {
    QTest::addColumn<TileId>("id");
    QTest::addColumn<bool>("reservedMain");
    QTest::addColumn<bool>("reservedSecond");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("45 left") << TileId::RailBridge45Left << false << false
                             << QStringList{"L(20,40)-(20,0) track", "L(40,40)-(0,0) erase", "L(40,40)-(0,0) track"};
    QTest::newRow("45 right, main reserved") << TileId::RailBridge45Right << true << false
                                             << QStringList{"L(20,40)-(20,0) reserved", "L(0,40)-(40,0) erase", "L(0,40)-(40,0) track"};
    QTest::newRow("90, both reserved") << TileId::RailBridge90 << true << true
                                       << QStringList{"L(20,40)-(20,0) reserved", "L(0,20)-(40,20) erase", "L(0,20)-(40,20) reserved"};
    QTest::newRow("not a bridge") << TileId::RailCross90 << true << true << QStringList{};
  }

  void bridge()
  {
    QFETCH(TileId, id);
    QFETCH(bool, reservedMain);
    QFETCH(bool, reservedSecond);
    QFETCH(QStringList, expected);
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.drawBridge(id, tile40, TileRotate::Deg0, reservedMain, reservedSecond); });
    QCOMPARE(describeStrokes(ops), expected);
  }

  // The middle of the arc is 12 from the tile's centre: at rotation 0 that is (20, 20 - 12) =
  // (20,8), and at 1 it is 12 * 0.7071 = 8.49 right and up, giving (28.49,11.51).
  void tunnel_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("arcMiddle");

    // The arc's middle lies opposite the start port: its open side faces the track's A end.
    QTest::newRow("0: open to S") << 0 << QPointF(20, 8);
    QTest::newRow("1: open to SW") << 1 << QPointF(28.49, 11.51);
    QTest::newRow("2: open to W") << 2 << QPointF(32, 20);
    QTest::newRow("4: open to N") << 4 << QPointF(20, 32);
  }

  // Three operations in a fixed order: the track, a wide arc in the background colour, then the
  // narrower portal arc on the same curve. The length check, 12 * pi * 1.25 or about 47.1, fixes
  // how far the arc opens, which its middle point alone would not.
  void tunnel()
  {
    QFETCH(int, rotate);
    QFETCH(QPointF, arcMiddle);

    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailTunnel, tile40, rot(rotate), true); });
    QCOMPARE(ops.size(), size_t(3));
    QCOMPARE(ops[0].kind, PaintOp::Kind::Line);
    QCOMPARE(penName(ops[0].pen), QStringLiteral("reserved"));
    for(int i : {1, 2})
    {
      QCOMPARE(ops[i].kind, PaintOp::Kind::Path);
      QVERIFY2(near(ops[i].path.pointAtPercent(0.5), arcMiddle, 0.05), qPrintable(point(ops[i].path.pointAtPercent(0.5))));
      // 225 degrees of a circle of radius 12.
      QVERIFY(near(ops[i].path.length(), 12 * M_PI * 225 / 180, 0.1));
      QCOMPARE(ops[i].pen.capStyle(), Qt::FlatCap);
    }
    // The background arc is 8 wide and the portal 4, so 2 pixels of background remain along each
    // side of the portal and set it off from the track beneath.
    QCOMPARE(ops[1].pen.color(), BoardColorScheme::dark.background);
    QCOMPARE(ops[1].pen.widthF(), 8.0);
    // The portal stays track-coloured on a reserved track.
    QCOMPARE(ops[2].pen.color(), BoardColorScheme::dark.track);
    QCOMPARE(ops[2].pen.widthF(), 4.0);
  }

  // The tip lies 10 before the tile's centre and the base 10 behind it, with base corners 10 to
  // each side. The corner order turns with the tile: (30,30) is the first base corner at 0 and
  // becomes (10,30) at 2.
  void oneWay_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("tip");
    QTest::addColumn<QPointF>("baseA");
    QTest::addColumn<QPointF>("baseB");

    QTest::newRow("0 points N") << 0 << QPointF(20, 10) << QPointF(30, 30) << QPointF(10, 30);
    QTest::newRow("2 points E") << 2 << QPointF(30, 20) << QPointF(10, 30) << QPointF(10, 10);
    QTest::newRow("4 points S") << 4 << QPointF(20, 30) << QPointF(10, 10) << QPointF(30, 10);
  }

  void oneWay()
  {
    QFETCH(int, rotate);
    QFETCH(QPointF, tip);
    QFETCH(QPointF, baseA);
    QFETCH(QPointF, baseB);

    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(TileId::RailOneWay, tile40, rot(rotate), false); });
    QCOMPARE(ops.size(), size_t(2));
    const PaintOp& arrow = ops[1];
    QCOMPARE(arrow.kind, PaintOp::Kind::Polygon);
    QCOMPARE(arrow.polygon.size(), 3);
    // The corners are compared after mapping, because the polygon is recorded in the painter's own
    // frame. The order matters as well as the position: corner 0 has to be the tip.
    QVERIFY2(near(arrow.map(arrow.polygon[0]), tip), qPrintable(point(arrow.map(arrow.polygon[0]))));
    QVERIFY(near(arrow.map(arrow.polygon[1]), baseA));
    QVERIFY(near(arrow.map(arrow.polygon[2]), baseB));
    QCOMPARE(arrow.brush.color(), BoardColorScheme::dark.track);
    QCOMPARE(arrow.pen.joinStyle(), Qt::RoundJoin);
    QCOMPARE(arrow.pen.color(), BoardColorScheme::dark.track);
  }

  // drawState picks between two ways of showing a turnout. With it on, unreserved legs keep the
  // plain track pen and an inset line marks the actual position. With it off there is no such line
  // and legs outside the actual position are dimmed. Either way, a reserved leg that the actual
  // position does not use is painted as reservedDisabled.
  void turnout_data()
  {
    QTest::addColumn<TileId>("id");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<TurnoutPosition>("reservedPosition");
    QTest::addColumn<TurnoutPosition>("position");
    QTest::addColumn<bool>("drawState");
    QTest::addColumn<QStringList>("expected");

    using P = TurnoutPosition;
    // 40-pixel tile: inset rectangle (4, 4, 32, 32).
    const QString left = "P(20,40)-(0,0)";       // 45-degree curve S to NW
    // These strings hold only a path's two end points, so the legs' shapes are left to the curve
    // tests. They follow the direction of those tables: the right leg is the 45-degree curve at
    // rotation 5, which starts at NE and ends at S, hence its far end comes first.
    const QString straight = "L(20,40)-(20,0)";  // S to N
    const QString right = "P(40,0)-(20,40)";     // 45-degree curve NE to S
    const QString left90 = "P(20,40)-(0,20)";    // quarter arc S to W
    const QString right90 = "P(40,20)-(20,40)";  // quarter arc E to S
    const QString straightB = "L(40,40)-(0,0)";  // slip's second straight SE to NW
    const QString curveB = "P(20,0)-(40,40)";    // double slip's curve N to SE

    QTest::newRow("left45 stateless, state line") << TileId::RailTurnoutLeft45 << 0 << P::Unknown << P::Unknown << true
                                                  << QStringList{left + " track", straight + " track"};
    // With the position unknown no leg counts as set, so dimming applies to the whole turnout
    // rather than to none of it.
    QTest::newRow("left45 stateless, dimming") << TileId::RailTurnoutLeft45 << 0 << P::Unknown << P::Unknown << false
                                               << QStringList{left + " disabled", straight + " disabled"};
    // The straight is reserved while the turnout lies to the left, so the reservation is dimmed
    // and the state line follows the left leg. The line is the same curve fitted into (4,4,32,32):
    // (20,40) becomes (20,36) and (0,0) becomes (4,4).
    QTest::newRow("left45 res straight, act left, state line") << TileId::RailTurnoutLeft45 << 0 << P::Straight << P::Left << true
                                                               << QStringList{left + " track", straight + " reservedDisabled", "P(20,36)-(4,4) state"};
    // The same positions as the row above, but the order differs: the leg that is set is painted
    // last, over the dimmed reservation, where the state line mode paints the reservation above
    // the other leg.
    QTest::newRow("left45 res straight, act left, dimming") << TileId::RailTurnoutLeft45 << 0 << P::Straight << P::Left << false
                                                            << QStringList{straight + " reservedDisabled", left + " track"};
    QTest::newRow("left45 res = act left, dimming") << TileId::RailTurnoutLeft45 << 0 << P::Left << P::Left << false
                                                    << QStringList{straight + " disabled", left + " reserved"};
    QTest::newRow("left45 res = act left, state line") << TileId::RailTurnoutLeft45 << 0 << P::Left << P::Left << true
                                                       << QStringList{straight + " track", left + " reserved", "P(20,36)-(4,4) state"};
    // Crossed is not a position a simple turnout can take, so no state line is drawn and the legs
    // look as if the position were unknown.
    QTest::newRow("left45 act crossed: no state line") << TileId::RailTurnoutLeft45 << 0 << P::Unknown << P::Crossed << true
                                                       << QStringList{left + " track", straight + " track"};
    QTest::newRow("left45 act double slip straight a: no state line") << TileId::RailTurnoutLeft45 << 0 << P::Unknown << P::DoubleSlipStraightA << true
                                                                      << QStringList{left + " track", straight + " track"};
    // The reserved position picks the leg shape by itself, without regard to what this kind of
    // turnout has: a left turnout gains a third stroke to NE on top of its own two.
    QTest::newRow("left45 res right uses the right curve") << TileId::RailTurnoutLeft45 << 0 << P::Right << P::Unknown << true
                                                           << QStringList{left + " track", straight + " track", right + " reservedDisabled"};
    QTest::newRow("right45 act right") << TileId::RailTurnoutRight45 << 0 << P::Unknown << P::Right << true
                                       << QStringList{straight + " track", right + " track", "P(36,4)-(20,36) state"};
    QTest::newRow("wye stateless, dimming") << TileId::RailTurnoutWye << 0 << P::Unknown << P::Unknown << false
                                            << QStringList{left + " disabled", right + " disabled"};
    // The rotation is added to each leg: left becomes the curve at 2, W to NE, and right goes from
    // 5 to 7, SE to W. The state line takes the same curve on the inset rectangle, from (36,36) to
    // (4,20).
    QTest::newRow("3way at 2, act right") << TileId::RailTurnout3Way << 2 << P::Unknown << P::Right << true
                                          << QStringList{"P(0,20)-(40,0) track", "L(0,20)-(40,20) track", "P(40,40)-(0,20) track", "P(36,36)-(4,20) state"};
    QTest::newRow("left90 stateless") << TileId::RailTurnoutLeft90 << 0 << P::Unknown << P::Unknown << true
                                      << QStringList{left90 + " track", straight + " track"};
    QTest::newRow("right90 act right") << TileId::RailTurnoutRight90 << 0 << P::Unknown << P::Right << true
                                       << QStringList{straight + " track", right90 + " track", "P(36,20)-(20,36) state"};
    // A curved turnout has no straight leg. Its straight position stands for the wider 45-degree
    // curve, and its left position for the 90-degree one in the next row.
    QTest::newRow("left curved act straight: state on 45 curve") << TileId::RailTurnoutLeftCurved << 0 << P::Unknown << P::Straight << true
                                                                 << QStringList{left90 + " track", left + " track", "P(20,36)-(4,4) state"};
    QTest::newRow("left curved act left: state on 90 curve") << TileId::RailTurnoutLeftCurved << 0 << P::Unknown << P::Left << true
                                                             << QStringList{left90 + " track", left + " track", "P(20,36)-(4,20) state"};
    QTest::newRow("right curved stateless") << TileId::RailTurnoutRightCurved << 0 << P::Unknown << P::Unknown << true
                                            << QStringList{right + " track", right90 + " track"};
    QTest::newRow("single slip act straight: no state line") << TileId::RailTurnoutSingleSlip << 0 << P::Unknown << P::Straight << true
                                                             << QStringList{left + " track", straight + " track", straightB + " track"};
    QTest::newRow("single slip act right: no state line") << TileId::RailTurnoutSingleSlip << 0 << P::Unknown << P::Right << true
                                                          << QStringList{left + " track", straight + " track", straightB + " track"};
    // The crossed position uses both straights at once, so it takes two state lines. The straight
    // and right positions in the rows above mean nothing to a single slip and give none.
    QTest::newRow("single slip act crossed") << TileId::RailTurnoutSingleSlip << 0 << P::Unknown << P::Crossed << true
                                             << QStringList{left + " track", straight + " track", straightB + " track", "L(20,36)-(20,4) state", "L(36,36)-(4,4) state"};
    // Diverged means both curves of a slip. The single slip has one curve, so one leg is set here,
    // while the double slip rows below list two.
    QTest::newRow("single slip diverged, dimming: one curve") << TileId::RailTurnoutSingleSlip << 0 << P::Left << P::Diverged << false
                                                              << QStringList{straight + " disabled", straightB + " disabled", left + " reserved"};
    QTest::newRow("double slip stateless") << TileId::RailTurnoutDoubleSlip << 0 << P::Unknown << P::Unknown << true
                                           << QStringList{left + " track", straight + " track", straightB + " track", curveB + " track"};
    // The two straights are both set but only one is reserved, and the reserved one is painted
    // last. This row and the next swap the reservation, so a fixed order of the two straights
    // would fail one of them.
    QTest::newRow("double slip crossed, res a, dimming: reserved on top") << TileId::RailTurnoutDoubleSlip << 0 << P::DoubleSlipStraightA << P::Crossed << false
                                                                          << QStringList{left + " disabled", curveB + " disabled", straightB + " track", straight + " reserved"};
    QTest::newRow("double slip crossed, res b, dimming: reserved on top") << TileId::RailTurnoutDoubleSlip << 0 << P::DoubleSlipStraightB << P::Crossed << false
                                                                          << QStringList{left + " disabled", curveB + " disabled", straight + " track", straightB + " reserved"};
    QTest::newRow("double slip diverged, res left, dimming") << TileId::RailTurnoutDoubleSlip << 0 << P::Left << P::Diverged << false
                                                             << QStringList{straight + " disabled", straightB + " disabled", curveB + " track", left + " reserved"};
    QTest::newRow("double slip crossed, res crossed, dimming") << TileId::RailTurnoutDoubleSlip << 0 << P::Crossed << P::Crossed << false
                                                               << QStringList{left + " disabled", curveB + " disabled", straight + " reserved", straightB + " reserved"};
    // The reservation and the actual position name different curves: the reserved one is painted
    // above the other legs in its dimmed colour, and the state line still follows the actual one.
    QTest::newRow("double slip res right, act left, state line") << TileId::RailTurnoutDoubleSlip << 0 << P::Right << P::Left << true
                                                                 << QStringList{left + " track", straight + " track", straightB + " track", curveB + " reservedDisabled", "P(20,36)-(4,4) state"};
    // A reserved position outside the enumeration counts as no reservation; the legs are painted
    // as in the stateless row.
    QTest::newRow("reserved position out of range") << TileId::RailTurnoutLeft45 << 0 << static_cast<P>(200) << P::Unknown << true
                                                    << QStringList{left + " track", straight + " track"};
    QTest::newRow("not a turnout") << TileId::RailStraight << 0 << P::Left << P::Left << true << QStringList{};
    // Neither a leg nor a state line may appear, although both positions are valid; the rotation
    // decides.
    QTest::newRow("rotation 8 paints no leg") << TileId::RailTurnout3Way << 8 << P::Left << P::Left << true << QStringList{};
  }

  void turnout()
  {
    QFETCH(TileId, id);
    QFETCH(int, rotate);
    QFETCH(TurnoutPosition, reservedPosition);
    QFETCH(TurnoutPosition, position);
    QFETCH(bool, drawState);
    QFETCH(QStringList, expected);

    TilePainter::Settings settings;
    settings.turnoutDrawState = drawState;
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.drawTurnout(id, tile40, rot(rotate), reservedPosition, position); }, settings);
    QCOMPARE(describeStrokes(ops), expected);
    // Painting a path also fills it when a brush is set, which would colour the area between a
    // curve and its chord. A brush left over from another tile would show up here.
    for(const auto& op : ops)
      QCOMPARE(op.brush.style(), Qt::NoBrush);
  }

  // Heads are given in device coordinates and centred on (50,50): 40 x 60 for two lamps and 40 x
  // 80 for three. Lamp centres are 20 apart, at 40 and 60 or at 30, 50 and 70. An invalid colour
  // means that no lamp is painted, not that a dark one is.
  void signal_data()
  {
    QTest::addColumn<TileId>("id");
    QTest::addColumn<SignalAspect>("aspect");
    QTest::addColumn<QRectF>("head");
    QTest::addColumn<QColor>("lamp");
    QTest::addColumn<QPointF>("lampCenter");

    const QRectF head2(30, 20, 40, 60);
    const QRectF head3(30, 10, 40, 80);
    QTest::newRow("2 unknown") << TileId::RailSignal2Aspect << SignalAspect::Unknown << head2 << QColor() << QPointF();
    QTest::newRow("2 stop") << TileId::RailSignal2Aspect << SignalAspect::Stop << head2 << TilePainter::signalRed << QPointF(50, 40);
    QTest::newRow("2 proceed") << TileId::RailSignal2Aspect << SignalAspect::Proceed << head2 << TilePainter::signalGreen << QPointF(50, 60);
    // A two-aspect head has no yellow lamp, so reduced speed leaves it dark instead of falling
    // back to another colour.
    QTest::newRow("2 reduced speed: no lamp") << TileId::RailSignal2Aspect << SignalAspect::ProceedReducedSpeed << head2 << QColor() << QPointF();
    QTest::newRow("3 stop") << TileId::RailSignal3Aspect << SignalAspect::Stop << head3 << TilePainter::signalRed << QPointF(50, 30);
    QTest::newRow("3 reduced speed") << TileId::RailSignal3Aspect << SignalAspect::ProceedReducedSpeed << head3 << TilePainter::signalYellow << QPointF(50, 50);
    QTest::newRow("3 proceed") << TileId::RailSignal3Aspect << SignalAspect::Proceed << head3 << TilePainter::signalGreen << QPointF(50, 70);
    QTest::newRow("3 aspect 9") << TileId::RailSignal3Aspect << static_cast<SignalAspect>(9) << head3 << QColor() << QPointF();
  }

  void signal()
  {
    QFETCH(TileId, id);
    QFETCH(SignalAspect, aspect);
    QFETCH(QRectF, head);
    QFETCH(QColor, lamp);
    QFETCH(QPointF, lampCenter);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawSignal(id, tile100, TileRotate::Deg0, true, aspect); });
    // Track, marker and head are painted in this order whatever the aspect; a lit lamp adds a
    // fourth operation on top of the head.
    QCOMPARE(ops.size(), size_t(lamp.isValid() ? 4 : 3));
    QCOMPARE(describeStroke(ops[0]), QStringLiteral("L(50,100)-(50,0) reserved"));

    const PaintOp& marker = ops[1];
    QCOMPARE(marker.kind, PaintOp::Kind::Polygon);
    QCOMPARE(marker.pen.style(), Qt::NoPen);
    QCOMPARE(marker.brush.color(), BoardColorScheme::dark.foreground);
    QCOMPARE(point(marker.map(marker.polygon[0])), QStringLiteral("(90,90)"));
    QCOMPARE(point(marker.map(marker.polygon[2])), QStringLiteral("(82.5,75)"));

    const PaintOp& capsule = ops[2];
    QCOMPARE(capsule.kind, PaintOp::Kind::Path);
    // The head is drawn in a turned frame, so its bounds are mapped to device coordinates first.
    // The bounding rectangle of a path ignores the pen, which is why the 5-pixel outline does not
    // widen the expected rectangle.
    QCOMPARE(rect(capsule.transform.mapRect(capsule.path.boundingRect())), rect(head));
    QCOMPARE(capsule.pen.color(), QColor(Qt::white));
    QCOMPARE(capsule.pen.widthF(), 5.0);
    QCOMPARE(capsule.pen.capStyle(), Qt::SquareCap);
    QCOMPARE(capsule.pen.joinStyle(), Qt::BevelJoin);
    QCOMPARE(capsule.brush.color(), QColor(Qt::black));

    if(lamp.isValid())
    {
      const PaintOp& light = ops[3];
      QCOMPARE(light.kind, PaintOp::Kind::Ellipse);
      QCOMPARE(light.pen.style(), Qt::NoPen);
      QCOMPARE(light.brush.color(), lamp);
      QCOMPARE(light.rect.width(), 20.0);
      QCOMPARE(point(light.map(light.rect.center())), point(lampCenter));
    }
  }

  void signalTurnsWithRotation()
  {
    const auto ops = recordTile(100, [](TilePainter& p, QPainter&) { p.drawSignal(TileId::RailSignal2Aspect, tile100, TileRotate::Deg90, false, SignalAspect::Stop); });
    QCOMPARE(ops.size(), size_t(4));
    QCOMPARE(describeStroke(ops[0]), QStringLiteral("L(0,50)-(100,50) track"));
    // The upright head (30,20,40,60) turned by 90 degrees about (50,50) becomes (20,30,60,40).
    QCOMPARE(rect(ops[2].transform.mapRect(ops[2].path.boundingRect())), QStringLiteral("(20,30,60,40)"));
    // Facing E, the red lamp is the one nearer the B end.
    QCOMPARE(point(ops[3].map(ops[3].rect.center())), QStringLiteral("(60,50)"));

    const auto odd = recordTile(100, [](TilePainter& p, QPainter&) { p.drawSignal(TileId::RailSignal2Aspect, tile100, TileRotate::Deg45, false, SignalAspect::Unknown); });
    const PaintOp& marker = odd[1];
    // Odd rotations use the marker set closer to the track, turned by 45 degrees.
    const QPointF corner = QTransform().rotate(45).map(QPointF(55, 7.5)) + QPointF(50, 50);
    // The unturned corner lies at (55,7.5) from the tile's centre. Turned by 45 degrees it is ((55
    // - 7.5) * 0.7071, (55 + 7.5) * 0.7071) = (33.59,44.19), so the marker's first corner is
    // expected at about (83.59,94.19).
    QCOMPARE(point(marker.map(marker.polygon[0])), point(corner));
  }

  void sensor_data()
  {
    QTest::addColumn<SensorState>("state");
    QTest::addColumn<QColor>("fill");

    const auto& s = BoardColorScheme::dark;
    QTest::newRow("unknown") << SensorState::Unknown << s.sensorUnknown;
    QTest::newRow("occupied") << SensorState::Occupied << s.sensorOccupied;
    QTest::newRow("free") << SensorState::Free << s.sensorFree;
    QTest::newRow("idle") << SensorState::Idle << s.sensorIdle;
    QTest::newRow("triggered") << SensorState::Triggered << s.sensorTriggered;
    // A state outside the enumeration maps to an invalid colour. The circle and its outline are
    // still painted, so sensor() expects two operations in this row too.
    QTest::newRow("5: invalid colour") << static_cast<SensorState>(5) << QColor();
  }

  void sensor()
  {
    QFETCH(SensorState, state);
    QFETCH(QColor, fill);

    // The colour lookup is checked by itself and then through the drawn circle, which separates a
    // wrong mapping from a wrong brush.
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) {
      QCOMPARE(p.sensorStateToColor(state), fill);
      p.drawSensor(TileId::RailSensor, tile40, TileRotate::Deg90, false, state);
    });
    QCOMPARE(ops.size(), size_t(2));
    QCOMPARE(describeStroke(ops[0]), QStringLiteral("L(0,20)-(40,20) track"));
    QCOMPARE(ops[1].kind, PaintOp::Kind::Ellipse);
    QCOMPARE(ops[1].rect, QRectF(10, 10, 20, 20));
    QCOMPARE(ops[1].pen.color(), BoardColorScheme::dark.track);
    QCOMPARE(ops[1].pen.widthF(), 1.0);
    // Validity is compared before the colour. For the row without a valid colour this is the whole
    // check on the fill, since the comparison below is skipped.
    QCOMPARE(ops[1].brush.color().isValid(), fill.isValid());
    if(fill.isValid())
      QCOMPARE(ops[1].brush.color(), fill);
  }

  // Each entry point gets a tile kind that belongs to another one and has to return without
  // painting. Otherwise valid states and reservations are passed, so only the kind can be the
  // reason for the empty recording. A single count covers the seven calls.
  void entryPointsIgnoreOtherKinds()
  {
    const auto ops = recordTile(40, [](TilePainter& p, QPainter&) {
      p.drawSignal(TileId::RailSensor, tile40, TileRotate::Deg0, false, SignalAspect::Stop);
      p.drawSensor(TileId::RailSignal2Aspect, tile40, TileRotate::Deg0, false, SensorState::Free);
      p.drawBlock(TileId::RailSensor, tile40, TileRotate::Deg0, true, true);
      p.drawDirectionControl(TileId::RailStraight, tile40, TileRotate::Deg0, false, DirectionControlState::Both);
      p.drawTurnout(TileId::RailBlock, tile40, TileRotate::Deg0, TurnoutPosition::Left, TurnoutPosition::Left);
      p.drawCross(TileId::RailBridge90, tile40, TileRotate::Deg0, CrossState::Main);
      p.drawBridge(TileId::None, tile40, TileRotate::Deg0, true, true);
    });
    QCOMPARE(ops.size(), size_t(0));
  }

  void blockVerticalWithSensors()
  {
    BlockTileState block;
    block.sensorStates = {SensorState::Occupied, SensorState::Free, SensorState::Triggered};
    block.text = QStringLiteral("B1");
    block.state = BlockState::Free;
    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, QRectF(0, 0, 100, 200), TileRotate::Deg0, false, true, block); });
    const auto& s = BoardColorScheme::dark;

    // Two track halves, the body, three sensor cells and the text. The body has to come after the
    // halves so that it covers the track in the middle of the block.
    QCOMPARE(ops.size(), size_t(2 + 1 + 3 + 1));
    // B half (the top) first.
    QCOMPARE(describeStroke(ops[0]), QStringLiteral("L(50,0)-(50,100) reserved"));
    QCOMPARE(describeStroke(ops[1]), QStringLiteral("L(50,100)-(50,200) track"));

    QCOMPARE(ops[2].kind, PaintOp::Kind::Rect);
    // The inset is a tenth of the grid size plus half a pixel, which centres the one-pixel outline
    // on whole pixels: 10.5 on each side leaves 100 - 21 = 79 by 200 - 21 = 179.
    QCOMPARE(rect(ops[2].rect), QStringLiteral("(10.5,10.5,79,179)"));
    QCOMPARE(ops[2].brush.color(), s.blockFree);
    QCOMPARE(ops[2].pen.color(), s.track);
    QCOMPARE(ops[2].pen.widthF(), 1.0);

    // The strip runs along the left side of the body, 16 wide. Sensor states are listed from the A
    // end, which is at the bottom of a vertical block, so the cells from the top show them in
    // reverse: triggered, free, occupied.
    const QStringList cells{"(10.5,10.5,16,59)", "(10.5,69.5,16,60)", "(10.5,129.5,16,59)"};
    const QColor colours[] = {s.sensorTriggered, s.sensorFree, s.sensorOccupied};
    for(int i = 0; i < 3; ++i)
    {
      const PaintOp& cell = ops[3 + i];
      QCOMPARE(cell.kind, PaintOp::Kind::Rect);
      QCOMPARE(rect(cell.rect), cells[i]);
      QCOMPARE(cell.brush.color(), colours[i]);
      QCOMPARE(cell.pen.color(), s.track);
    }

    const PaintOp& text = ops[6];
    QCOMPARE(text.kind, PaintOp::Kind::Text);
    QCOMPARE(text.text, QStringLiteral("B1"));
    QCOMPARE(text.pen.color(), s.blockText);
    // Centred on the tile's centre, written top to bottom.
    QVERIFY2(near(text.map(text.textCenter()), QPointF(50, 100), 1.0), qPrintable(point(text.map(text.textCenter()))));
    // Subtracting the mapped origin removes the translation and leaves the writing direction: one
    // step along the text is one step down the screen.
    QCOMPARE(point(text.map(QPointF(1, 0)) - text.map(QPointF(0, 0))), QStringLiteral("(0,1)"));
  }

  // The inset uses the whole-pixel tenth of the grid size: 96 / 10 is cut to 9, and half a pixel
  // more gives 9.5. The body is then 96 - 19 = 77 by 288 - 19 = 269. No block state is passed, so
  // the body has the colour for unknown and there is no text.
  void blockBodyInset()
  {
    const auto ops = recordTile(96, [](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, QRectF(0, 0, 96, 288), TileRotate::Deg0, false, false); });
    QCOMPARE(ops.size(), size_t(3));
    QCOMPARE(rect(ops[2].rect), QStringLiteral("(9.5,9.5,77,269)"));
    QCOMPARE(ops[2].brush.color(), BoardColorScheme::dark.blockUnknown);
  }

  void blockHorizontalWithSensors()
  {
    BlockTileState block;
    block.sensorStates = {SensorState::Occupied, SensorState::Free};
    block.text = QStringLiteral("train >");
    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, QRectF(0, 0, 200, 100), TileRotate::Deg90, true, false, block); });
    const auto& s = BoardColorScheme::dark;
    QCOMPARE(ops.size(), size_t(2 + 1 + 2 + 1));
    // The left half is painted first and is the A end, so reservedA shows in ops[0]. In a vertical
    // block the first half painted is the top one, which is the B end.
    QCOMPARE(describeStroke(ops[0]), QStringLiteral("L(0,50)-(100,50) reserved"));
    QCOMPARE(describeStroke(ops[1]), QStringLiteral("L(100,50)-(200,50) track"));
    QCOMPARE(rect(ops[2].rect), QStringLiteral("(10.5,10.5,179,79)"));
    // The strip along the bottom: the first sensor state at the left (the A end).
    QCOMPARE(rect(ops[3].rect), QStringLiteral("(10.5,73.5,89,16)"));
    QCOMPARE(ops[3].brush.color(), s.sensorOccupied);
    // The body's 179 pixels do not divide by two; the first cell gets 89 and the second 90, so the
    // strip still ends at the body's edge: 99.5 + 90 = 189.5. Its top is 89.5 - 16 = 73.5.
    QCOMPARE(rect(ops[4].rect), QStringLiteral("(99.5,73.5,90,16)"));
    QCOMPARE(ops[4].brush.color(), s.sensorFree);
    // The text keeps the body above the strip: (10.5, 10.5, 179, 63).
    QCOMPARE(ops[5].text, QStringLiteral("train >"));
    QVERIFY(near(ops[5].map(ops[5].textCenter()), QPointF(100, 42), 1.0));
    // A horizontal block writes its text in the painter's own frame, where a vertical one turns
    // it.
    QVERIFY(ops[5].transform.isIdentity());
  }

  // With the setting off the sensor states are ignored, although the block carries two. The strip
  // takes no room either: the text is centred on the whole body, at y = 50 rather than the 42 it
  // has above a strip.
  void blockWithoutSensorDisplay()
  {
    BlockTileState block;
    block.sensorStates = {SensorState::Occupied, SensorState::Free};
    block.text = QStringLiteral("name");
    TilePainter::Settings settings;
    settings.showBlockSensorStates = false;
    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, QRectF(0, 0, 200, 100), TileRotate::Deg90, false, false, block); }, settings);
    QCOMPARE(ops.size(), size_t(4));
    QCOMPARE(ops[2].kind, PaintOp::Kind::Rect);
    QCOMPARE(ops[3].kind, PaintOp::Kind::Text);
    QVERIFY(near(ops[3].map(ops[3].textCenter()), QPointF(100, 50), 1.0));
  }

  void blockRotations_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<bool>("painted");
    // A block exists in two orientations only, vertical at 0 and horizontal at 2. Even 4 and 6,
    // the same lines turned by 180 degrees, paint nothing.
    for(int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 255})
      QTest::addRow("%d", r) << r << (r == 0 || r == 2);
  }

  void blockRotations()
  {
    QFETCH(int, rotate);
    QFETCH(bool, painted);
    BlockTileState block;
    block.text = QStringLiteral("x");
    // Reservations, text and missing power are set together, so that a rotation which should paint
    // nothing has every chance to let one of them through.
    block.powered = false;
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, QRectF(0, 0, 120, 40), rot(rotate), true, true, block); });
    QCOMPARE(!ops.empty(), painted);
  }

  void blockHalves_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<bool>("reservedA");
    QTest::addColumn<bool>("reservedB");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("vertical A") << 0 << true << false << QStringList{"L(20,0)-(20,60) track", "L(20,60)-(20,120) reserved"};
    QTest::newRow("vertical both") << 0 << true << true << QStringList{"L(20,0)-(20,60) reserved", "L(20,60)-(20,120) reserved"};
    // The tile is taller than wide but the rotation says horizontal: the split is at x = 20 and
    // the lines run at y = 60. The rotation decides the orientation, not the shape of the
    // rectangle.
    QTest::newRow("horizontal B") << 2 << false << true << QStringList{"L(0,60)-(20,60) track", "L(20,60)-(40,60) reserved"};
  }

  void blockHalves()
  {
    QFETCH(int, rotate);
    QFETCH(bool, reservedA);
    QFETCH(bool, reservedB);
    QFETCH(QStringList, expected);
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, QRectF(0, 0, 40, 120), rot(rotate), reservedA, reservedB); });
    QCOMPARE(describeStrokes(onlyKind(ops, PaintOp::Kind::Line)), expected);
    // The default block state has no text, and an empty text has to give no text operation at all.
    QVERIFY(onlyKind(ops, PaintOp::Kind::Text).empty());
  }

  void blockStateBrush_data()
  {
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("colour");

    const auto& s = BoardColorScheme::dark;
    QTest::newRow("unknown") << 0 << s.blockUnknown;
    QTest::newRow("occupied") << 1 << s.blockOccupied;
    QTest::newRow("free") << 2 << s.blockFree;
    QTest::newRow("reserved") << 3 << s.blockReserved;
    // For a state outside the enumeration the body is painted with the brush that was set before
    // the call; the magenta comes from the test, not from the scheme.
    QTest::newRow("9 leaves the brush") << 9 << QColor(Qt::magenta);
  }

  void blockStateBrush()
  {
    QFETCH(int, state);
    QFETCH(QColor, colour);
    BlockTileState block;
    block.state = static_cast<BlockState>(state);
    const auto ops = recordTile(40, [&](TilePainter& p, QPainter& painter) {
      // A colour that none of the expected states uses makes an untouched brush recognisable.
      painter.setBrush(QColor(Qt::magenta));
      p.drawBlock(TileId::RailBlock, QRectF(0, 0, 40, 120), TileRotate::Deg0, false, false, block);
    });
    // The two track halves come first, so the body is the third operation.
    QCOMPARE(ops[2].brush.color(), colour);
  }

  // The symbol is a square at the start of the body with the height left for it: 79 without
  // sensors, and 79 - 16 = 63 above a sensor strip. The row where power is missing and there is a
  // short circuit expects one symbol, not two. Vertical blocks show none.
  void blockPowerSymbol_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<bool>("powered");
    QTest::addColumn<bool>("shortCircuit");
    QTest::addColumn<bool>("withSensor");
    QTest::addColumn<QString>("icon");

    QTest::newRow("powered") << 2 << true << false << false << QString();
    QTest::newRow("no power") << 2 << false << false << false << "(10.5,10.5,79,79)";
    QTest::newRow("short circuit wins") << 2 << false << true << false << "(10.5,10.5,79,79)";
    QTest::newRow("short circuit over the sensor strip") << 2 << true << true << true << "(10.5,10.5,63,63)";
    QTest::newRow("vertical: no symbol") << 0 << false << true << false << QString();
  }

  void blockPowerSymbol()
  {
    QFETCH(int, rotate);
    QFETCH(bool, powered);
    QFETCH(bool, shortCircuit);
    QFETCH(bool, withSensor);
    QFETCH(QString, icon);

    // Tells a resource that is not built into the test program from a painter that draws no
    // symbol. Without this check both would look like the same failure below.
    QVERIFY(QFile::exists(QStringLiteral(":/light/block_short_circuit.svg")));
    QVERIFY(QFile::exists(QStringLiteral(":/light/block_no_power.svg")));

    BlockTileState block;
    block.powered = powered;
    block.shortCircuit = shortCircuit;
    block.text = QStringLiteral("text");
    if(withSensor)
      block.sensorStates = {SensorState::Free};
    // The rectangle is chosen to suit the rotation, so that the block is longer along its track in
    // both orientations.
    const QRectF r = rotate == 0 ? QRectF(0, 0, 100, 200) : QRectF(0, 0, 200, 100);
    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawBlock(TileId::RailBlock, r, rot(rotate), false, false, block); });
    const auto pixmaps = onlyKind(ops, PaintOp::Kind::Pixmap);
    QCOMPARE(pixmaps.size(), size_t(icon.isEmpty() ? 0 : 1));
    if(!icon.isEmpty())
    {
      QCOMPARE(rect(pixmaps[0].rect), icon);
      // The text still has its whole box, after the symbol.
      QCOMPARE(ops.back().kind, PaintOp::Kind::Text);
    }
  }

  // The arrow points along the block as the text is read. Horizontally the B end is on the right,
  // so a train towards B gets its arrow after the name. Vertical text runs from top to bottom and
  // starts at the B end, so there the same train has the arrow in front.
  void blockText_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::vector<BlockTrainLabel>>("trains");
    QTest::addColumn<QString>("expected");

    using D = BlockTrainDirection;
    const BlockTrainLabel named{true, "ICE 1", "", D::TowardsB};
    QTest::newRow("no train: name") << 2 << "block 1" << std::vector<BlockTrainLabel>{} << "block 1";
    QTest::newRow("horizontal towards b") << 2 << "block 1" << std::vector<BlockTrainLabel>{named} << "ICE 1 >";
    QTest::newRow("vertical towards b") << 0 << "block 1" << std::vector<BlockTrainLabel>{named} << "< ICE 1";
    QTest::newRow("horizontal towards a") << 2 << "" << std::vector<BlockTrainLabel>{{true, "RE", "", D::TowardsA}} << "< RE";
    QTest::newRow("vertical towards a") << 0 << "" << std::vector<BlockTrainLabel>{{true, "RE", "", D::TowardsA}} << "RE >";
    QTest::newRow("unknown direction: no arrow") << 2 << "b" << std::vector<BlockTrainLabel>{{true, "RE", "", D::Unknown}} << "RE";
    // The first field says that a train is known: the identification is then ignored, even with an
    // empty name, and the arrow remains with its space. The next row has no direction either,
    // which leaves an empty text, and that falls back to the block's name.
    QTest::newRow("train with empty name keeps the arrow") << 2 << "b" << std::vector<BlockTrainLabel>{{true, "", "id", D::TowardsB}} << " >";
    QTest::newRow("train with empty name, no direction: name") << 2 << "b" << std::vector<BlockTrainLabel>{{true, "", "id", D::Unknown}} << "b";
    QTest::newRow("identification") << 2 << "b" << std::vector<BlockTrainLabel>{{false, "", "1234", D::TowardsA}} << "< 1234";
    // With neither a train nor an identification the direction is dropped too, so the block's name
    // never gets an arrow.
    QTest::newRow("nothing to show: name") << 2 << "b" << std::vector<BlockTrainLabel>{{false, "", "", D::TowardsA}} << "b";
    // Two trains could point in different directions and do not share one label, so the block
    // shows its name. The rule goes by the number of entries: here both are the same train.
    QTest::newRow("two trains: name without arrows") << 2 << "b" << std::vector<BlockTrainLabel>{named, named} << "b";
  }

  void blockText()
  {
    QFETCH(int, rotate);
    QFETCH(QString, name);
    QFETCH(std::vector<BlockTrainLabel>, trains);
    QFETCH(QString, expected);
    // Calls the text function directly. The block painting tests pass a finished string in the
    // block state, so this is where the wording is covered.
    QCOMPARE(blockTileText(rot(rotate), name, trains), expected);
  }

  // The symbol column holds both the kind of mark and its place: "tip" for an arrow, "L" for a
  // bar. Marks reach a sixth of the tile from the centre, 50 - 16.67 = 33.33. The bar lies across
  // the track when passage is closed and along it when both directions are open.
  void directionControl_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<DirectionControlState>("state");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("symbol");

    using S = DirectionControlState;
    QTest::newRow("none: red, bar across") << 0 << S::None << QColor(0xff, 0, 0) << "L(33.33,50)-(66.67,50)";
    QTest::newRow("a to b: blue, points to B") << 0 << S::AToB << QColor(0, 0, 0xff) << "tip(50,33.33)";
    QTest::newRow("b to a at 0: points to A") << 0 << S::BToA << QColor(0, 0, 0xff) << "tip(50,66.67)";
    QTest::newRow("b to a at 2: points left") << 2 << S::BToA << QColor(0, 0, 0xff) << "tip(33.33,50)";
    QTest::newRow("a to b at 2: points right") << 2 << S::AToB << QColor(0, 0, 0xff) << "tip(66.67,50)";
    QTest::newRow("both: green, bar along") << 0 << S::Both << QColor(0, 0x80, 0) << "L(50,33.33)-(50,66.67)";
    // An unknown state paints the circle in the track colour and leaves out the white mark, so two
    // operations are expected instead of three.
    QTest::newRow("7: track colour, no symbol") << 0 << static_cast<S>(7) << BoardColorScheme::dark.track << "";
  }

  void directionControl()
  {
    QFETCH(int, rotate);
    QFETCH(DirectionControlState, state);
    QFETCH(QColor, colour);
    QFETCH(QString, symbol);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawDirectionControl(TileId::RailDirectionControl, tile100, rot(rotate), false, state); });
    QCOMPARE(ops.size(), size_t(symbol.isEmpty() ? 2 : 3));
    QCOMPARE(ops[0].kind, PaintOp::Kind::Line);
    QCOMPARE(ops[0].pen.width(), 20);

    const PaintOp& circle = ops[1];
    QCOMPARE(circle.kind, PaintOp::Kind::Ellipse);
    QCOMPARE(circle.rect, QRectF(10, 10, 80, 80));
    QCOMPARE(circle.pen.width(), 10);
    QCOMPARE(circle.pen.color(), colour);
    QCOMPARE(circle.brush.color(), colour);

    if(symbol.isEmpty())
      return;
    const PaintOp& mark = ops[2];
    QCOMPARE(mark.pen.color(), QColor(Qt::white));
    QCOMPARE(mark.pen.width(), 20);
    QCOMPARE(mark.pen.capStyle(), Qt::RoundCap);
    QCOMPARE(mark.pen.joinStyle(), Qt::RoundJoin);
    // The kind that was recorded picks the wording. An arrow where a bar is expected therefore
    // fails on the prefix instead of being read as a line. For a bar, the pen name after the first
    // space is cut off, as the pen has been checked above.
    if(mark.kind == PaintOp::Kind::Polygon)
      QCOMPARE(QStringLiteral("tip") + point(polygonTip(mark)), symbol);
    else
      QCOMPARE(describeStroke(mark).section(QLatin1Char(' '), 0, 0), symbol);
  }

  void decoupler_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<DecouplerState>("state");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QString>("box");

    const auto& s = BoardColorScheme::dark;
    QTest::newRow("deactivated") << 0 << DecouplerState::Deactivated << s.decouplerDeactivated << "(35,20,30,60)";
    QTest::newRow("activated") << 0 << DecouplerState::Activated << s.decouplerActivated << "(35,20,30,60)";
    // A value of 0 gets the same fill as the deactivated state. The row also turns the tile, which
    // swaps the box about the centre: (35,20,30,60) becomes (20,35,60,30).
    QTest::newRow("0 counts as deactivated") << 2 << static_cast<DecouplerState>(0) << s.decouplerDeactivated << "(20,35,60,30)";
  }

  void decoupler()
  {
    QFETCH(int, rotate);
    QFETCH(DecouplerState, state);
    QFETCH(QColor, fill);
    QFETCH(QString, box);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawRailDecoupler(tile100, rot(rotate), false, state); });
    QCOMPARE(ops.size(), size_t(2));
    QCOMPARE(ops[1].kind, PaintOp::Kind::Rect);
    QCOMPARE(rect(ops[1].transform.mapRect(ops[1].rect)), box);
    QCOMPARE(ops[1].brush.color(), fill);
    QCOMPARE(ops[1].pen.color(), BoardColorScheme::dark.track);
    // The outline is a twelfth of the tile, 8.33 pixels, and is not rounded to a whole number as
    // the track width is.
    QVERIFY(near(ops[1].pen.widthF(), 100.0 / 12));
    QCOMPARE(ops[1].pen.capStyle(), Qt::RoundCap);
  }

  void nxButton_data()
  {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("neither: gray") << false << false << QColor(0x80, 0x80, 0x80);
    QTest::newRow("enabled: blue") << true << false << QColor(0, 0, 0xff);
    QTest::newRow("pressed: white") << false << true << QColor(0xff, 0xff, 0xff);
    // Pressed outranks enabled: the blue shows only while the button is not pressed, and a pressed
    // button is white even when it is not enabled.
    QTest::newRow("both: white") << true << true << QColor(0xff, 0xff, 0xff);
  }

  void nxButton()
  {
    QFETCH(bool, enabled);
    QFETCH(bool, pressed);
    QFETCH(QColor, colour);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) { p.drawRailNX(tile100, TileRotate::Deg0, true, enabled, pressed); });
    QCOMPARE(ops.size(), size_t(2));
    QCOMPARE(penName(ops[0].pen), QStringLiteral("reserved"));
    QCOMPARE(ops[1].kind, PaintOp::Kind::Ellipse);
    QCOMPARE(ops[1].brush.color(), colour);
  }

  // Sizes follow the shorter side of the tile, not the grid size, which is 100 in these rows. For
  // 100 x 50 the inset and the pen width are 5, leaving 90 x 40. A push button is rounded by half
  // its height, 20, and becomes a circle on a square tile; a switch is rounded by 15 percent of
  // the shorter side, 7.5 or 15.
  void buttons_data()
  {
    QTest::addColumn<bool>("isSwitch");
    QTest::addColumn<QRectF>("tile");
    QTest::addColumn<QRectF>("shape");
    QTest::addColumn<qreal>("radius");  // 0: a circle
    QTest::addColumn<qreal>("penWidth");
    QTest::addColumn<QPointF>("textCenter");

    QTest::newRow("push button square") << false << QRectF(0, 0, 100, 100) << QRectF(10, 10, 80, 80) << 0.0 << 10.0 << QPointF(50, 50);
    QTest::newRow("push button 100x50") << false << QRectF(0, 0, 100, 50) << QRectF(5, 5, 90, 40) << 20.0 << 5.0 << QPointF(50, 25);
    QTest::newRow("switch 100x50") << true << QRectF(0, 0, 100, 50) << QRectF(5, 5, 90, 40) << 7.5 << 5.0 << QPointF(50, 25);
    QTest::newRow("switch square") << true << QRectF(0, 0, 100, 100) << QRectF(10, 10, 80, 80) << 15.0 << 10.0 << QPointF(50, 50);
  }

  void buttons()
  {
    QFETCH(bool, isSwitch);
    QFETCH(QRectF, tile);
    QFETCH(QRectF, shape);
    QFETCH(qreal, radius);
    QFETCH(qreal, penWidth);
    QFETCH(QPointF, textCenter);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) {
      if(isSwitch)
        p.drawSwitch(tile, Color::Green, Color::White, QStringLiteral("On"));
      else
        p.drawPushButton(tile, Color::Green, Color::White, QStringLiteral("On"));
    });
    QCOMPARE(ops.size(), size_t(2));
    const PaintOp& button = ops[0];
    if(radius == 0)
    {
      QCOMPARE(button.kind, PaintOp::Kind::Ellipse);
      QCOMPARE(button.rect, shape);
    }
    else
    {
      QCOMPARE(button.kind, PaintOp::Kind::Path);
      // The expected outline is built with Qt's own rounded rectangle and compared as a whole
      // path, so both the rectangle and the corner radius are checked in one step.
      QPainterPath expected;
      expected.addRoundedRect(shape, radius, radius);
      QCOMPARE(button.path, expected);
    }
    QCOMPARE(button.pen.color(), QColor(0xa0, 0xa0, 0xa4));
    QCOMPARE(button.pen.widthF(), penWidth);
    QCOMPARE(button.pen.capStyle(), Qt::SquareCap);
    // Color::Green is the half-bright green (0,128,0). It must not be mistaken for Qt::green,
    // which is (0,255,0).
    QCOMPARE(button.brush.color(), QColor(0, 0x80, 0));

    const PaintOp& text = ops[1];
    QCOMPARE(text.kind, PaintOp::Kind::Text);
    QCOMPARE(text.text, QStringLiteral("On"));
    QCOMPARE(text.pen.color(), QColor(Qt::white));
    QVERIFY(near(text.textCenter(), textCenter, 1.0));
  }

  // Leaving out the colour and passing a value outside the enumeration come to the same result:
  // the shape is painted with an invalid fill colour. An empty text adds no operation, so two
  // calls give two.
  void buttonWithoutColourOrText()
  {
    const auto ops = recordTile(100, [](TilePainter& p, QPainter&) {
      p.drawPushButton(tile100, Color::None, Color::None, QString());
      p.drawSwitch(tile100, static_cast<Color>(17), Color::Black, QString());
    });
    QCOMPARE(ops.size(), size_t(2));
    QVERIFY(!ops[0].brush.color().isValid());
    QVERIFY(!ops[1].brush.color().isValid());
  }

  // The box is written in a frame whose origin is the tile's centre, so a 100 x 50 tile is
  // (-50,-25,100,50). A quarter turn either way swaps its sides to (-25,-50,50,100), because the
  // text then runs along the tile's height. Half a turn keeps it.
  void labelAlignment_data()
  {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QRectF>("tile");
    QTest::addColumn<int>("align");
    QTest::addColumn<QRectF>("box");  // text box in the turned frame

    const QRectF wide(0, 0, 100, 50);
    const QRectF upright(-50, -25, 100, 50);
    // The first nine values are the valid pairs of a horizontal and a vertical bit: 17 is 0x11,
    // top left, and 68 is 0x44, bottom right. 99 is 0x63, with two bits set in each group, and 0
    // has none; both count as top left.
    for(int align : {17, 18, 20, 33, 34, 36, 65, 66, 68, 99, 0})
      QTest::addRow("%d", align) << 0 << wide << align << upright;
    QTest::newRow("rotation 6 swaps the box") << 6 << wide << 17 << QRectF(-25, -50, 50, 100);
    QTest::newRow("rotation 2 swaps the box") << 2 << wide << 68 << QRectF(-25, -50, 50, 100);
    QTest::newRow("rotation 4 keeps it") << 4 << wide << 17 << upright;
  }

  void labelAlignment()
  {
    QFETCH(int, rotate);
    QFETCH(QRectF, tile);
    QFETCH(int, align);
    QFETCH(QRectF, box);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter&) {
      p.drawLabel(tile, rot(rotate), QStringLiteral("Label"), static_cast<TextAlign>(align), Color::None, Color::None);
    });
    QCOMPARE(ops.size(), size_t(2));
    const PaintOp& text = ops[1];
    QCOMPARE(text.kind, PaintOp::Kind::Text);
    QCOMPARE(text.pen.color(), BoardColorScheme::dark.foreground);
    // Shows that the label's frame really has its origin at the tile's centre. The checks below
    // rely on it, since they compare the text rectangle with the box without mapping either of
    // them.
    QCOMPARE(text.transform.map(QPointF(0, 0)), tile.center());

    // Bits 0-2 choose left, centre, right; bits 4-6 top, middle, bottom; anything else is top left.
    const int h = align & 0x07;
    const int v = align & 0x70;
    // The masks alone cannot tell a valid alignment from an invalid one: 99 would give 3 and 0x60
    // and run into the last branches as right and bottom. The explicit list sends such values to
    // top left instead.
    const bool known = QList<int>{17, 18, 20, 33, 34, 36, 65, 66, 68}.contains(align);
    const QRectF ink = text.rect;
    const qreal tolerance = 1.5;
    // Only the edge that the alignment fixes is compared, since the other one depends on the width
    // of the text in the font used. For 36 that is the right edge here and the vertical centre
    // below.
    if(!known || h == 1)
      QVERIFY2(near(ink.left(), box.left(), tolerance), qPrintable(rect(ink)));
    else if(h == 2)
      QVERIFY2(near(ink.center().x(), box.center().x(), tolerance), qPrintable(rect(ink)));
    else
      QVERIFY2(near(ink.right(), box.right(), tolerance), qPrintable(rect(ink)));
    if(!known || v == 0x10)
      QVERIFY2(near(ink.top(), box.top(), tolerance), qPrintable(rect(ink)));
    else if(v == 0x20)
      QVERIFY2(near(ink.center().y(), box.center().y(), tolerance), qPrintable(rect(ink)));
    else
      QVERIFY2(near(ink.bottom(), box.bottom(), tolerance), qPrintable(rect(ink)));
  }

  // Text and background fall back to the scheme separately: the last row has a background outside
  // the enumeration, which becomes invalid, while its unset text colour still turns into the
  // scheme's foreground.
  void labelColours_data()
  {
    QTest::addColumn<Color>("textColor");
    QTest::addColumn<Color>("backgroundColor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("ink");

    const auto& s = BoardColorScheme::dark;
    QTest::newRow("scheme colours") << Color::None << Color::None << "a" << s.background << s.foreground;
    QTest::newRow("own colours") << Color::Red << Color::Navy << "a" << QColor(0, 0, 0x80) << QColor(0xff, 0, 0);
    QTest::newRow("empty text: background only") << Color::Red << Color::Navy << "" << QColor(0, 0, 0x80) << QColor();
    QTest::newRow("colour out of range: invalid") << Color::None << static_cast<Color>(40) << "a" << QColor() << s.foreground;
  }

  void labelColours()
  {
    QFETCH(Color, textColor);
    QFETCH(Color, backgroundColor);
    QFETCH(QString, text);
    QFETCH(QColor, fill);
    QFETCH(QColor, ink);

    const auto ops = recordTile(100, [&](TilePainter& p, QPainter& painter) {
      // The painter can only be inspected while it is active, so the checks on its state stand
      // inside the lambda, right after the label is drawn.
      p.drawLabel(QRectF(10, 20, 100, 50), TileRotate::Deg0, text, TextAlign::Center, textColor, backgroundColor);
      // The label leaves the painter as it found it.
      QCOMPARE(painter.brush().style(), Qt::NoBrush);
      QVERIFY(painter.transform().isIdentity());
    });
    QCOMPARE(ops.size(), size_t(text.isEmpty() ? 1 : 2));
    QCOMPARE(ops[0].kind, PaintOp::Kind::Rect);
    // The background is the tile shrunk by one pixel on each side: (10,20,100,50) becomes
    // (11,21,98,48).
    QCOMPARE(ops[0].rect, QRectF(11, 21, 98, 48));
    QCOMPARE(ops[0].pen.style(), Qt::NoPen);
    QCOMPARE(ops[0].brush.color().isValid(), fill.isValid());
    if(fill.isValid())
      QCOMPARE(ops[0].brush.color(), fill);
    if(!text.isEmpty())
      QCOMPARE(ops[1].pen.color(), ink);
  }

  // One letter per operation: L line, E ellipse, R rectangle, P path, G polygon, T text and X
  // pixmap, with the pen or fill where it says something. The ids are plain numbers so that rows
  // can lie outside the range of kinds.
  void statelessDraw_data()
  {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // What the stateless picture shows beyond the track, by kind.
    QTest::newRow("4 cross: unreserved") << 4 << "L track;L track";
    QTest::newRow("12 signal: no lamp") << 12 << "L reserved;G;P";
    QTest::newRow("15 sensor: unreserved, unknown") << 15 << "L track;E #101010";
    QTest::newRow("16 block at 0: unknown body") << 16 << "L track;L track;R #666666";
    QTest::newRow("26 direction control: both") << 26 << "L reserved;E #008000;L";
    QTest::newRow("27 push button: yellow") << 27 << "E #ffff00";
    QTest::newRow("29 decoupler: deactivated") << 29 << "L reserved;R #101010";
    QTest::newRow("30 nx: gray") << 30 << "L reserved;E #808080";
    QTest::newRow("31 label: txt") << 31 << "R #101010;T txt";
    QTest::newRow("32 switch: gray") << 32 << "P #808080";
    QTest::newRow("0: nothing") << 0 << "";
    QTest::newRow("33: nothing") << 33 << "";
    QTest::newRow("4095: nothing") << 4095 << "";
    QTest::newRow("65535: nothing") << 65535 << "";
  }

  void statelessDraw()
  {
    QFETCH(int, id);
    QFETCH(QString, expected);

    const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(static_cast<TileId>(id), tile40, TileRotate::Deg0, true); });
    QStringList summary;
    for(const auto& op : ops)
    {
      switch(op.kind)
      {
        case PaintOp::Kind::Line:
          // The white bar of the direction control is a mark and not a track, so it is listed
          // without a pen name.
          summary.append(op.pen.color() == QColor(Qt::white) ? QStringLiteral("L") : QStringLiteral("L ") + penName(op.pen));
          break;
        case PaintOp::Kind::Ellipse:
          summary.append(QStringLiteral("E ") + op.brush.color().name());
          break;
        case PaintOp::Kind::Rect:
          summary.append(QStringLiteral("R ") + op.brush.color().name());
          break;
        case PaintOp::Kind::Path:
          // Only a solid fill in a colour other than black is named, such as the gray of the
          // switch. A curve without a brush and the black signal head are both written as a bare
          // P.
          summary.append(op.brush.style() == Qt::SolidPattern && op.brush.color() != QColor(Qt::black) ? QStringLiteral("P ") + op.brush.color().name() : QStringLiteral("P"));
          break;
        case PaintOp::Kind::Polygon:
          summary.append(QStringLiteral("G"));
          break;
        case PaintOp::Kind::Text:
          summary.append(QStringLiteral("T ") + op.text);
          break;
        case PaintOp::Kind::Pixmap:
          summary.append(QStringLiteral("X"));
          break;
      }
    }
    QCOMPARE(summary.join(QLatin1Char(';')), expected);
  }

  // Ids 1 to 32 are the range in which each kind has a picture; the table above expects nothing
  // for 0 and for 33. An added kind has to move this bound and that row together.
  void everyKindPaintsWithoutState()
  {
    for(int id = 1; id <= 32; ++id)
    {
      const auto ops = recordTile(40, [&](TilePainter& p, QPainter&) { p.draw(static_cast<TileId>(id), tile40, TileRotate::Deg0, false); });
      QVERIFY2(!ops.empty(), qPrintable(QString::number(id)));
    }
  }

  void followsBoardSettings()
  {
    // The settings object is shared by the whole program, so the values found here are kept and
    // put back after painting.
    auto& settings = BoardSettings::instance();
    const bool turnoutDrawState = settings.turnoutDrawState.value();
    const bool showSensors = settings.showBlockSensorStates.value();
    settings.turnoutDrawState.setValue(false);
    settings.showBlockSensorStates.setValue(false);
    QCOMPARE(TilePainter::boardSettings().turnoutDrawState, false);

    BlockTileState block;
    block.sensorStates = {SensorState::Free};
    // The device and painter are set up by hand, and the tile painter gets no settings argument.
    // That is the case under test: it then has to take its settings from the shared board
    // settings.
    RecordingPaintDevice device;
    {
      // The inner block ends the painting before the recorded operations are read, and makes sure
      // the painter is gone before its device.
      QPainter painter(&device);
      TilePainter tilePainter(painter, 40, BoardColorScheme::dark);
      tilePainter.drawTurnout(TileId::RailTurnoutLeft45, tile40, TileRotate::Deg0, TurnoutPosition::Unknown, TurnoutPosition::Unknown);
      tilePainter.drawBlock(TileId::RailBlock, QRectF(0, 0, 40, 120), TileRotate::Deg0, false, false, block);
    }
    // Restored before the comparisons that follow, because a failing QCOMPARE returns from the
    // test at once and would leave the changed values behind for later tests.
    settings.turnoutDrawState.setValue(turnoutDrawState);
    settings.showBlockSensorStates.setValue(showSensors);

    const auto& ops = device.ops();
    // The disabled pens prove that the switched-off state line setting was picked up: with it on,
    // a turnout in an unknown position is painted in the plain track pen.
    QCOMPARE(describeStrokes({ops[0], ops[1]}), (QStringList{"P(20,40)-(0,0) disabled", "L(20,40)-(20,0) disabled"}));
    // Block: two halves and the body, no sensor cell.
    QCOMPARE(ops.size(), size_t(2 + 3));
  }

  // Checks that colours come from the scheme passed in and are not tied to the dark one. The first
  // stroke is the straight in the track colour, and the last is the turnout's state line. The
  // empty braces keep the default settings and only serve to reach the scheme argument.
  void lightScheme()
  {
    const auto ops = recordTile(40, [](TilePainter& p, QPainter&) {
      p.draw(TileId::RailStraight, tile40, TileRotate::Deg0, false);
      p.drawTurnout(TileId::RailTurnoutLeft45, tile40, TileRotate::Deg0, TurnoutPosition::Unknown, TurnoutPosition::Left);
    }, {}, BoardColorScheme::light);
    QCOMPARE(ops[0].pen.color(), QColor(0, 0, 0));
    QCOMPARE(ops.back().pen.color(), QColor(0, 0xff, 0xff));
  }
};

// Supplies main() with an application object, which Qt needs for fonts and pixmaps. The class is
// defined in this source file and not in a header, so the generated meta-object code has to be
// included below, after the class is complete.
QTEST_MAIN(TilePainterTest)
#include "tst_tilepainter.moc"
