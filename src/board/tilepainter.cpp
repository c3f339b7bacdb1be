/*
 * Paints board tiles with a QPainter, in the colours of a scheme and with line widths derived from
 * the grid size. draw() picks the method for a kind of tile and passes it neutral states, while
 * the methods for single kinds take the real ones. These choose pens and brushes and then call
 * shape helpers such as drawStraight and drawCurve45, which draw with the pen already set. What is
 * painted later covers what came before, so the order of calls decides which track lies on top.
 * Code that moves or turns the painter restores it afterwards.
 */
#include "board/tilepainter.hpp"

#include <bit>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygonF>
#include <QSvgRenderer>

#include "board/tilegeometry.hpp"
#include "foundation/boardsettings.hpp"

namespace
{
// The flat cap ends a line exactly at its end point, so a track stops at the tile's edge and
// doesn't run into the neighbour.
QPen trackStylePen(const QColor& color, qreal width)
{
  QPen pen(QBrush(color), width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
  return pen;
}

// r turned by steps; an invalid rotation stays invalid, so that it paints no
// track in any direction rather than a stray part of the tile.
TileRotate turned(TileRotate r, int steps)
{
  return isValidTileRotate(r) ? rotateBy(r, steps) : r;
}

qreal degrees(TileRotate r)
{
  return static_cast<qreal>(tileRotateDegrees(r));
}

// Legs of a standard turnout, as bits in drawing order.
constexpr unsigned LegLeft = 1u << 0;
constexpr unsigned LegStraight = 1u << 1;
constexpr unsigned LegRight = 1u << 2;

// Legs of a slip, as bits in drawing order.
constexpr unsigned LegCurveA = 1u << 0;
constexpr unsigned LegStraightA = 1u << 1;
constexpr unsigned LegStraightB = 1u << 2;
constexpr unsigned LegCurveB = 1u << 3;

// The legs a kind of turnout has, whatever its position. Other kinds give 0, which paints nothing.
unsigned standardOwnLegs(TileId id)
{
  switch(id)
  {
    case TileId::RailTurnoutLeft45:
    case TileId::RailTurnoutLeft90:
    case TileId::RailTurnoutLeftCurved:
      return LegLeft | LegStraight;
    case TileId::RailTurnoutRight45:
    case TileId::RailTurnoutRight90:
    case TileId::RailTurnoutRightCurved:
      return LegStraight | LegRight;
    // A wye has no straight leg, just the two that branch off.
    case TileId::RailTurnoutWye:
      return LegLeft | LegRight;
    case TileId::RailTurnout3Way:
      return LegLeft | LegStraight | LegRight;
    default:
      return 0;
  }
}

// The leg a position leads over. Positions not listed, such as Unknown, give 0, so no leg counts
// as set or reserved.
unsigned standardPositionLegs(TurnoutPosition position)
{
  switch(position)
  {
    case TurnoutPosition::Straight:
      return LegStraight;
    case TurnoutPosition::Left:
      return LegLeft;
    case TurnoutPosition::Right:
      return LegRight;
    default:
      return 0;
  }
}

// To be called for slips: whatever isn't a double slip is taken for a single one, which lacks the
// second curve.
unsigned slipOwnLegs(TileId id)
{
  return id == TileId::RailTurnoutDoubleSlip ? (LegCurveA | LegStraightA | LegStraightB | LegCurveB) : (LegCurveA | LegStraightA | LegStraightB);
}

// Unlike the position of a standard turnout, one of a slip can stand for two legs. Crossed gives
// both straights; Diverged gives both curves on a double slip but the single curve on the other
// kind, where Right gives nothing.
unsigned slipPositionLegs(TileId id, TurnoutPosition position)
{
  const bool doubleSlip = id == TileId::RailTurnoutDoubleSlip;
  switch(position)
  {
    case TurnoutPosition::Left:
      return LegCurveA;
    case TurnoutPosition::Right:
      return doubleSlip ? LegCurveB : 0;
    case TurnoutPosition::Crossed:
      return LegStraightA | LegStraightB;
    case TurnoutPosition::Diverged:
      return doubleSlip ? (LegCurveA | LegCurveB) : LegCurveA;
    case TurnoutPosition::DoubleSlipStraightA:
      return LegStraightA;
    case TurnoutPosition::DoubleSlipStraightB:
      return LegStraightB;
    default:
      return 0;
  }
}

// Renders the icon once for each resource and side length and then serves it from the pixmap
// cache, so that repainting a block doesn't parse the SVG again. A resource that can't be read
// gives a null pixmap, which isn't cached and which the caller has to test for.
QPixmap blockIconPixmap(const QString& resource, int side)
{
  const QString key = QStringLiteral("morvikelund/block-icon/%1/%2").arg(resource).arg(side);
  QPixmap pixmap;
  if(QPixmapCache::find(key, &pixmap))
    return pixmap;
  QSvgRenderer renderer(resource);
  if(!renderer.isValid())
    return {};
  pixmap = QPixmap(side, side);
  // A new pixmap has undefined content; without this the parts the icon leaves free would show it.
  pixmap.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the pixmap
    // is cached and returned.
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

Qt::Alignment toQtAlignment(TextAlign align)
{
  switch(align)
  {
    case TextAlign::TopLeft:
      return Qt::AlignTop | Qt::AlignLeft;
    case TextAlign::TopCenter:
      return Qt::AlignTop | Qt::AlignHCenter;
    case TextAlign::TopRight:
      return Qt::AlignTop | Qt::AlignRight;
    case TextAlign::CenterLeft:
      return Qt::AlignVCenter | Qt::AlignLeft;
    case TextAlign::Center:
      return Qt::AlignCenter;
    case TextAlign::CenterRight:
      return Qt::AlignVCenter | Qt::AlignRight;
    case TextAlign::BottomLeft:
      return Qt::AlignBottom | Qt::AlignLeft;
    case TextAlign::BottomCenter:
      return Qt::AlignBottom | Qt::AlignHCenter;
    case TextAlign::BottomRight:
      return Qt::AlignBottom | Qt::AlignRight;
  }
  return {};
}
}

// Read when a painter is constructed without explicit settings, not on each draw call.
TilePainter::Settings TilePainter::boardSettings()
{
  auto& settings = BoardSettings::instance();
  return {settings.showBlockSensorStates.value(), settings.turnoutDrawState.value()};
}

TilePainter::TilePainter(QPainter& painter, int gridSize, const BoardColorScheme& scheme)
  : TilePainter(painter, gridSize, scheme, boardSettings())
{
}

// Widths are whole pixels from integer division: a grid size of 32 gives a track of 6, a turnout
// margin of 3, an erase pen of 12 and a state pen of (6 + 1) / 2 = 3. The pens are built from
// m_trackWidth, and members are initialised in the order of their declaration, so it has to be
// declared before them.
TilePainter::TilePainter(QPainter& painter, int gridSize, const BoardColorScheme& scheme, const Settings& settings)
  : m_colorScheme{scheme}
  , m_showBlockSensorStates{settings.showBlockSensorStates}
  , m_turnoutDrawState{settings.turnoutDrawState}
  , m_trackWidth{gridSize / 5}
  , m_turnoutMargin{gridSize / 10}
  , m_blockPen{scheme.track}
  , m_trackPen{trackStylePen(scheme.track, m_trackWidth)}
  , m_trackDisabledPen{trackStylePen(scheme.trackDisabled, m_trackWidth)}
  , m_trackReservedPen{trackStylePen(scheme.trackReserved, m_trackWidth)}
  , m_trackReservedDisabledPen{trackStylePen(scheme.trackReservedDisabled, m_trackWidth)}
  , m_trackErasePen{trackStylePen(scheme.background, 2 * m_trackWidth)}
  , m_turnoutStatePen{trackStylePen(scheme.turnoutState, (m_trackWidth + 1) / 2)}
  , m_painter{painter}
{
}

// Paints a tile from its kind and rotation alone, with no live state. The reserved flag reaches
// plain tracks, signals, direction controls, decouplers and NX buttons; the other pictures are
// drawn unreserved or have no track.
void TilePainter::draw(TileId id, const QRectF& rect, TileRotate rotate, bool reserved)
{
  switch(tileKind(id).picture)
  {
    case TilePicture::Track:
      // one plain track in the shape of its kind
      switch(id)
      {
        case TileId::RailStraight:
          m_painter.setPen(trackPen(reserved));
          drawStraight(rect, rotate);
          break;
        case TileId::RailCurve45:
          m_painter.setPen(trackPen(reserved));
          drawCurve45(rect, rotate);
          break;
        case TileId::RailCurve90:
          m_painter.setPen(trackPen(reserved));
          drawCurve90(rect, rotate);
          break;
        case TileId::RailBufferStop:
          m_painter.setPen(trackPen(reserved));
          drawBufferStop(rect, rotate);
          break;
        case TileId::RailLink:
          m_painter.setPen(trackPen(reserved));
          drawLink(rect, rotate);
          break;
        // Tunnel and one-way tracks take the flag and set their own pens, as they need more than
        // one or change it; the shapes above expect the pen to be set beforehand.
        case TileId::RailTunnel:
          drawTunnel(rect, rotate, reserved);
          break;
        case TileId::RailOneWay:
          drawOneWay(rect, rotate, reserved);
          break;
        default:
          break;
      }
      break;

    case TilePicture::Cross:
      drawCross(id, rect, rotate, CrossState::Unset);
      break;

    case TilePicture::Turnout:
      // With both positions unknown no leg is set: the legs come out in the normal track pen if
      // turnout states are drawn as a separate line, otherwise in the disabled one.
      drawTurnout(id, rect, rotate, TurnoutPosition::Unknown, TurnoutPosition::Unknown);
      break;

    case TilePicture::Signal:
      // An unknown aspect leaves the lamp dark.
      drawSignal(id, rect, rotate, reserved, SignalAspect::Unknown);
      break;

    case TilePicture::Sensor:
      drawSensor(id, rect, rotate, false, SensorState::Unknown);
      break;

    case TilePicture::Block:
      drawBlock(id, rect, rotate, false, false);
      break;

    case TilePicture::Bridge:
      drawBridge(id, rect, rotate, false, false);
      break;

    case TilePicture::DirectionControl:
      drawDirectionControl(id, rect, rotate, reserved, DirectionControlState::Both);
      break;

    case TilePicture::PushButton:
      drawPushButton(rect, Color::Yellow, Color::Black, QString());
      break;

    case TilePicture::Decoupler:
      drawRailDecoupler(rect, rotate, reserved, DecouplerState::Deactivated);
      break;

    case TilePicture::NXButton:
      drawRailNX(rect, rotate, reserved, false, false);
      break;

    case TilePicture::Label:
      // Color::None makes drawLabel fall back to the scheme's foreground and background.
      drawLabel(rect, rotate, QStringLiteral("txt"), TextAlign::Center, Color::None, Color::None);
      break;

    case TilePicture::Switch:
      drawSwitch(rect, Color::Gray, Color::White, QString());
      break;

    case TilePicture::None:
      break;
  }
  // Kinds above the last known one have no picture and paint nothing.
}

void TilePainter::drawCross(TileId id, const QRectF& rect, TileRotate rotate, CrossState state)
{
  if(!isRailCross(id))
    return;
  // The second track lies one step of 45 degrees anticlockwise from the first, or two for the
  // right-angled crossing. At Deg90 that is Deg45 or Deg0.
  const TileRotate second = turned(rotate, id == TileId::RailCross45 ? -1 : -2);
  // The reserved track is drawn last so that it runs unbroken over the other one. Without a set
  // state both get the plain pen.
  switch(state)
  {
    case CrossState::Main:
      m_painter.setPen(m_trackPen);
      drawStraight(rect, second);
      m_painter.setPen(m_trackReservedPen);
      drawStraight(rect, rotate);
      break;

    case CrossState::Crossing:
      m_painter.setPen(m_trackPen);
      drawStraight(rect, rotate);
      m_painter.setPen(m_trackReservedPen);
      drawStraight(rect, second);
      break;

    default:
      m_painter.setPen(m_trackPen);
      drawStraight(rect, rotate);
      drawStraight(rect, second);
      break;
  }
}

// Draws the lower track along rotate and then the upper one across it. reservedMain colours the
// lower track, reservedSecond the upper.
void TilePainter::drawBridge(TileId id, const QRectF& rect, TileRotate rotate, bool reservedMain, bool reservedSecond)
{
  int steps = 0;
  switch(id)
  {
    case TileId::RailBridge45Left:
      // Seven steps clockwise are the same as one step back.
      steps = 7;
      break;
    case TileId::RailBridge45Right:
      steps = 1;
      break;
    case TileId::RailBridge90:
      steps = 2;
      break;
    default:
      return;
  }
  const TileRotate upper = turned(rotate, steps);
  m_painter.setPen(trackPen(reservedMain));
  drawStraight(rect, rotate);
  // The erase pen has the background colour and twice the track's width, so it cuts a gap into the
  // lower track on both sides of the upper one. With a track of 6 it clears 12, leaving 3 on
  // either side. It has to come between the two tracks.
  m_painter.setPen(m_trackErasePen);
  drawStraight(rect, upper);
  m_painter.setPen(trackPen(reservedSecond));
  drawStraight(rect, upper);
}

void TilePainter::drawTurnout(TileId id, const QRectF& rect, TileRotate rotate, TurnoutPosition reservedPosition, TurnoutPosition position)
{
  // Slips go their own way because their leg bits have other meanings: bit 0 is the left leg of a
  // standard turnout but the first curve of a slip.
  if(isRailSlip(id))
    drawTurnoutSlip(id, rect, rotate, reservedPosition, position);
  else if(isRailTurnout(id))
    drawTurnoutStandard(id, rect, rotate, reservedPosition, position);
}

// Splits the legs into sets by bit masks and paints each set with its own pen. Take
// RailTurnoutLeft45, reserved for Left but standing at Straight: own is 3, reserved 1 and actual
// 2. With the state drawn, the straight leg gets the track pen, the left one the reserved-disabled
// pen, and a thin line marks the straight leg. Without it, the left leg looks the same and the
// straight one gets the plain track pen.
void TilePainter::drawTurnoutStandard(TileId id, const QRectF& rect, TileRotate rotate, TurnoutPosition reservedPosition, TurnoutPosition position)
{
  const unsigned own = standardOwnLegs(id);
  const unsigned reserved = standardPositionLegs(reservedPosition);
  const unsigned actual = standardPositionLegs(position);
  // The state line is drawn in a smaller square, so it ends short of the tile's edge. A grid size
  // of 32 takes 3 pixels off each side.
  const QRectF inset = rect.adjusted(m_turnoutMargin, m_turnoutMargin, -m_turnoutMargin, -m_turnoutMargin);

  if(m_turnoutDrawState)
  {
    drawTurnoutLegs(id, rect, rotate, own & ~reserved, m_trackPen);
    drawTurnoutLegs(id, rect, rotate, reserved & ~actual, m_trackReservedDisabledPen);
    drawTurnoutLegs(id, rect, rotate, reserved & actual, m_trackReservedPen);
    // Last, since the thin state line has to lie on top of the wider track.
    drawTurnoutLegs(id, inset, rotate, actual, m_turnoutStatePen);
  }
  else
  {
    // Legs not in use come first so that the others cover them where they meet. Both positions
    // stand for at most one leg here, so only one of the last two calls can have something to
    // paint and their order doesn't matter.
    drawTurnoutLegs(id, rect, rotate, own & ~reserved & ~actual, m_trackDisabledPen);
    drawTurnoutLegs(id, rect, rotate, reserved & ~actual, m_trackReservedDisabledPen);
    drawTurnoutLegs(id, rect, rotate, reserved & actual, m_trackReservedPen);
    drawTurnoutLegs(id, rect, rotate, actual & ~reserved, m_trackPen);
  }
}

// Uses the same sets as drawTurnoutStandard, but a position may cover two legs that cross, so the
// order of the last two calls matters when the state isn't drawn as a line.
void TilePainter::drawTurnoutSlip(TileId id, const QRectF& rect, TileRotate rotate, TurnoutPosition reservedPosition, TurnoutPosition position)
{
  const unsigned own = slipOwnLegs(id);
  const unsigned reserved = slipPositionLegs(id, reservedPosition);
  const unsigned actual = slipPositionLegs(id, position);
  const QRectF inset = rect.adjusted(m_turnoutMargin, m_turnoutMargin, -m_turnoutMargin, -m_turnoutMargin);

  if(m_turnoutDrawState)
  {
    drawTurnoutLegs(id, rect, rotate, own & ~reserved, m_trackPen);
    drawTurnoutLegs(id, rect, rotate, reserved & ~actual, m_trackReservedDisabledPen);
    drawTurnoutLegs(id, rect, rotate, reserved & actual, m_trackReservedPen);
    drawTurnoutLegs(id, inset, rotate, actual, m_turnoutStatePen);
  }
  else
  {
    drawTurnoutLegs(id, rect, rotate, own & ~reserved & ~actual, m_trackDisabledPen);
    drawTurnoutLegs(id, rect, rotate, reserved & ~actual, m_trackReservedDisabledPen);
    // Where the two legs in use cross, the reserved one has to lie on top.
    const bool reservedOnTop = std::popcount(actual) == 2 && std::popcount(reserved) == 1 && (reserved & actual) == reserved;
    // Example: the slip stands at Crossed, legs 0b0110, and DoubleSlipStraightA, 0b0010, is
    // reserved. One of the two legs in use is reserved, so the other straight is painted first and
    // the reserved one over it.
    if(reservedOnTop)
    {
      drawTurnoutLegs(id, rect, rotate, actual & ~reserved, m_trackPen);
      drawTurnoutLegs(id, rect, rotate, reserved & actual, m_trackReservedPen);
    }
    else
    {
      // In the remaining cases at most one of these two sets holds a leg, because two positions of
      // two legs either match or share none.
      drawTurnoutLegs(id, rect, rotate, reserved & actual, m_trackReservedPen);
      drawTurnoutLegs(id, rect, rotate, actual & ~reserved, m_trackPen);
    }
  }
}

// Paints the legs of a mask from the lowest bit up, which makes the bit order the drawing order.
// For 0b101 the loop draws leg 1, skips 2, draws 4 and stops at 8. An empty mask returns before
// the painter's pen is touched.
void TilePainter::drawTurnoutLegs(TileId id, const QRectF& rect, TileRotate rotate, unsigned legs, const QPen& pen)
{
  if(legs == 0)
    return;
  m_painter.setPen(pen);
  for(unsigned leg = 1; leg <= legs; leg <<= 1)
    if(legs & leg)
      drawTurnoutLeg(id, rect, rotate, leg);
}

// Paints a single leg, so leg must have exactly one bit set; the caller has set the pen.
void TilePainter::drawTurnoutLeg(TileId id, const QRectF& rect, TileRotate rotate, unsigned leg)
{
  if(isRailSlip(id))
  {
    switch(leg)
    {
      case LegCurveA:
        drawCurve45(rect, rotate);
        break;
      case LegStraightA:
        drawStraight(rect, rotate);
        break;
      case LegStraightB:
        // Seven steps on is one step back, so the second straight crosses the first at 45 degrees.
        drawStraight(rect, turned(rotate, 7));
        break;
      case LegCurveB:
        // Four steps are half a turn: the second curve is the first one seen from the opposite
        // end.
        drawCurve45(rect, turned(rotate, 4));
        break;
    }
    return;
  }

  switch(leg)
  {
    case LegLeft:
      if(id == TileId::RailTurnoutLeft90 || id == TileId::RailTurnoutLeftCurved)
        drawCurve90(rect, rotate);
      else
        drawCurve45(rect, rotate);
      break;

    // On a curved turnout the so-called straight leg is the gentler curve, bending the same way as
    // the 90-degree leg.
    case LegStraight:
      if(id == TileId::RailTurnoutLeftCurved)
        drawCurve45(rect, rotate);
      else if(id == TileId::RailTurnoutRightCurved)
        drawCurve45(rect, turned(rotate, 5));
      else
        drawStraight(rect, rotate);
      break;

    // The right-hand curves are left-hand ones turned until they end where rotate starts. A
    // 45-degree curve ends three steps after its start and 5 + 3 = 8 is a full turn; a 90-degree
    // one ends two steps on and 6 + 2 = 8.
    case LegRight:
      if(id == TileId::RailTurnoutRight90 || id == TileId::RailTurnoutRightCurved)
        drawCurve90(rect, turned(rotate, 6));
      else
        drawCurve45(rect, turned(rotate, 5));
      break;
  }
}

// Paints the track, then the direction marker, then the head with its lamp over the track. Marker
// and head are laid out for Deg0 around the centre of the tile, with negative y pointing the way
// the signal faces, and turned by the painter.
void TilePainter::drawSignal(TileId id, const QRectF& rect, TileRotate rotate, bool reserved, SignalAspect aspect)
{
  if(!isRailSignal(id))
    return;

  const qreal w = rect.width();
  const qreal h = rect.height();

  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);

  // Direction marker beside the track, pointing the way the signal faces.
  m_painter.save();
  m_painter.translate(rect.center());
  m_painter.rotate(degrees(rotate));
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(QBrush(m_colorScheme.foreground));
  // Even rotations are upright or level, odd ones diagonal. On a square tile turned by 45 degrees
  // the corner at 0.4, 0.4 would land 0.57 widths from the centre, past the edge at 0.5. The
  // diagonal marker therefore sits beside the middle, where its farthest reach is about 0.44.
  if(static_cast<uint8_t>(rotate) % 2 == 0)
  {
    const QPointF marker[3] = {{0.4 * w, 0.4 * h}, {0.25 * w, 0.4 * h}, {0.325 * w, 0.25 * h}};
    m_painter.drawConvexPolygon(marker, 3);
  }
  else
  {
    const QPointF marker[3] = {{0.55 * w, 0.075 * h}, {0.4 * w, 0.075 * h}, {0.475 * w, -0.075 * h}};
    m_painter.drawConvexPolygon(marker, 3);
  }
  m_painter.restore();

  // Head: a capsule, longer for the three-aspect signal.
  m_painter.save();
  m_painter.translate(rect.center());
  m_painter.rotate(degrees(rotate));
  // Half the length of the straight sides. With the round ends added, a head on a square tile is
  // 0.6 of the tile long for two aspects and 0.8 for three.
  const qreal k = (id == TileId::RailSignal2Aspect ? 0.1 : 0.2) * h;
  const qreal r = 0.2 * w;
  QPainterPath head;
  head.moveTo(-r, -k);
  head.lineTo(-r, k);
  // Qt counts angles anticlockwise from the right, so this runs from the left side through the
  // bottom to the right, and the arc further down returns over the top. Both begin where the
  // previous line ended, which keeps the outline free of extra edges.
  head.arcTo(QRectF(-r, k - r, 2 * r, 2 * r), 180, 180);
  head.lineTo(r, -k);
  head.arcTo(QRectF(-r, -k - r, 2 * r, 2 * r), 0, 180);
  m_painter.setPen(QPen(QBrush(QColor(0xff, 0xff, 0xff)), 0.05 * w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  m_painter.setBrush(QBrush(QColor(0x00, 0x00, 0x00)));
  m_painter.drawPath(head);

  // Stays invalid for an aspect the signal can't show, such as an unknown one or reduced speed on
  // a two-aspect signal, and then no lamp is painted. The outer lamps sit at the centres of the
  // round ends, at the same distance k from the middle.
  QColor lamp;
  qreal lampY = 0;
  if(id == TileId::RailSignal2Aspect)
  {
    if(aspect == SignalAspect::Stop)
    {
      lamp = signalRed;
      lampY = -0.1 * h;
    }
    else if(aspect == SignalAspect::Proceed)
    {
      lamp = signalGreen;
      lampY = 0.1 * h;
    }
  }
  else
  {
    if(aspect == SignalAspect::Stop)
    {
      lamp = signalRed;
      lampY = -0.2 * h;
    }
    else if(aspect == SignalAspect::ProceedReducedSpeed)
    {
      lamp = signalYellow;
      lampY = 0;
    }
    else if(aspect == SignalAspect::Proceed)
    {
      lamp = signalGreen;
      lampY = 0.2 * h;
    }
  }
  if(lamp.isValid())
  {
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(QBrush(lamp));
    m_painter.drawEllipse(QPointF(0, lampY), 0.1 * w, 0.1 * w);
  }
  m_painter.restore();
}

void TilePainter::drawSensor(TileId id, const QRectF& rect, TileRotate rotate, bool reserved, SensorState state)
{
  if(id != TileId::RailSensor)
    return;
  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);
  // A quarter off each side leaves a lamp half as wide as the tile: 16 on a tile of 32.
  const qreal inset = rect.width() / 4;
  drawLED(rect.adjusted(inset, inset, -inset, -inset), sensorStateToColor(state), m_colorScheme.track);
}

void TilePainter::drawBlock(TileId id, const QRectF& rect, TileRotate rotate, bool reservedA, bool reservedB, const BlockTileState& block)
{
  if(id != TileId::RailBlock)
    return;
  drawRailBlock(rect, rotate, reservedA, reservedB, block);
}

// Paints the track, the body over it, then sensor cells, power icon and text. A block is vertical
// at Deg0 and horizontal at Deg90; other rotations paint nothing. The box in body shrinks by the
// strip of sensor cells, and the later steps use what is left.
void TilePainter::drawRailBlock(const QRectF& rect, TileRotate rotate, bool reservedA, bool reservedB, const BlockTileState& block)
{
  const bool vertical = rotate == TileRotate::Deg0;
  if(!vertical && rotate != TileRotate::Deg90)
    return;

  const QPointF center = rect.center();

  // Track halves: B then A for a vertical block, A then B for a horizontal one.
  if(vertical)
  {
    // The halves meet in the middle, but the body painted next covers all but the short ends,
    // which show the reservation of each side.
    m_painter.setPen(trackPen(reservedB));
    m_painter.drawLine(QPointF(center.x(), rect.top()), center);
    m_painter.setPen(trackPen(reservedA));
    m_painter.drawLine(center, QPointF(center.x(), rect.top() + rect.height()));
  }
  else
  {
    m_painter.setPen(trackPen(reservedA));
    m_painter.drawLine(QPointF(rect.left(), center.y()), center);
    m_painter.setPen(trackPen(reservedB));
    m_painter.drawLine(center, QPointF(rect.left() + rect.width(), center.y()));
  }

  // Body.
  setBlockStateBrush(block.state);
  m_painter.setPen(m_blockPen);
  // The margin is a tenth of the short side in whole pixels, and the half pixel puts the thin
  // outline on pixel centres. A 64 by 32 block at the origin has a margin of 3 and a body from
  // 3.5, 3.5 that is 57 wide and 25 high.
  const int m = static_cast<int>((vertical ? rect.width() : rect.height()) / 10);
  QRectF body(rect.x() + m + 0.5, rect.y() + m + 0.5, rect.width() - 2 * m - 1, rect.height() - 2 * m - 1);
  m_painter.drawRect(body);

  // Sensor cells, element 0 at the A end.
  const auto& sensors = block.sensorStates;
  if(m_showBlockSensorStates && !sensors.empty())
  {
    const auto n = sensors.size();
    if(vertical)
    {
      const int c = qRound(body.width() / 5);
      const qreal step = body.height() / static_cast<qreal>(n);
      qreal position = body.top();
      int from = qRound(position);
      for(std::size_t k = 0; k < n; ++k)
      {
        // The running position is rounded, not the cell size, so neighbouring cells share an edge
        // and the rounding errors don't add up along the block.
        position += step;
        const int to = qRound(position);
        // Cells are painted from the top down but A is at the bottom, so the states are taken from
        // the last to the first.
        m_painter.setBrush(QBrush(sensorStateToColor(sensors[n - 1 - k])));
        m_painter.drawRect(QRectF(body.left(), from - 0.5, c, to - from));
        from = to;
      }
      // Moves the left edge and keeps the right one, so the text box loses the strip of cells.
      body.setLeft(body.left() + c);
    }
    else
    {
      const int c = qRound(body.height() / 5);
      const qreal step = body.width() / static_cast<qreal>(n);
      const qreal top = body.top() + body.height() - c;
      qreal position = body.left();
      int from = qRound(position);
      for(std::size_t k = 0; k < n; ++k)
      {
        position += step;
        // With a 57 wide body at 3.5 and two sensors the step is 28.5, and the bounds round to 4,
        // 32 and 61. The cells are 28 and 29 wide and end at 60.5, exactly the right edge of the
        // body.
        const int to = qRound(position);
        m_painter.setBrush(QBrush(sensorStateToColor(sensors[k])));
        m_painter.drawRect(QRectF(from - 0.5, top, to - from, c));
        from = to;
      }
      body.setHeight(body.height() - c);
    }
  }

  // Power state of a horizontal block; the text keeps its whole box.
  if(!vertical && (!block.powered || block.shortCircuit))
  {
    // The height left after the sensor strip, so the square icon doesn't cover the cells: 25 for
    // the body above, or 20 once a strip of 5 is taken off.
    const int side = qRound(body.height());
    if(side > 0)
    {
      // A short circuit wins over missing power when both hold.
      const QPixmap icon = blockIconPixmap(block.shortCircuit ? QStringLiteral(":/light/block_short_circuit.svg") : QStringLiteral(":/light/block_no_power.svg"), side);
      if(!icon.isNull())
        m_painter.drawPixmap(body.topLeft(), icon);
    }
  }

  if(!block.text.isEmpty())
  {
    m_painter.setPen(m_colorScheme.blockText);
    if(vertical)
    {
      m_painter.save();
      m_painter.translate(center);
      m_painter.rotate(90);
      // The painter is turned by a quarter, so width and height swap places, and the text reads
      // from top to bottom. The box is centred on the tile, not on the body narrowed by the cells.
      m_painter.drawText(QRectF(-body.height() / 2, -body.width() / 2, body.height(), body.width()), Qt::AlignCenter, block.text);
      m_painter.restore();
    }
    else
      m_painter.drawText(body, Qt::AlignCenter, block.text);
  }
}

// Paints the track, a disc over it in the colour of the state, and a white symbol on top: a bar
// across the track for None, a bar along it for Both and a triangle for a single direction.
void TilePainter::drawDirectionControl(TileId id, const QRectF& rect, TileRotate rotate, bool reserved, DirectionControlState state)
{
  if(id != TileId::RailDirectionControl)
    return;

  const qreal w = rect.width();

  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);

  // A copy, so that the new width and colour don't reach the shared track pen.
  QPen circlePen = m_trackPen;
  const int halfWidth = m_trackWidth / 2;
  circlePen.setWidth(halfWidth);
  switch(state)
  {
    case DirectionControlState::None:
      circlePen.setColor(QColor(0xff, 0x00, 0x00));
      break;
    case DirectionControlState::AToB:
    case DirectionControlState::BToA:
      circlePen.setColor(QColor(0x00, 0x00, 0xff));
      break;
    case DirectionControlState::Both:
      circlePen.setColor(QColor(0x00, 0x80, 0x00));
      break;
  }
  m_painter.setPen(circlePen);
  m_painter.setBrush(QBrush(circlePen.color()));
  // Half of the outline lies outside the ellipse; the inset of a whole outline width keeps it
  // within the tile.
  m_painter.drawEllipse(rect.adjusted(halfWidth, halfWidth, -halfWidth, -halfWidth));

  m_painter.save();
  m_painter.translate(rect.center());
  // B to A is the same triangle turned by half a circle.
  m_painter.rotate(degrees(state == DirectionControlState::BToA ? turned(rotate, -4) : rotate));
  QPen symbolPen = m_trackPen;
  symbolPen.setColor(QColor(0xff, 0xff, 0xff));
  symbolPen.setCapStyle(Qt::RoundCap);
  symbolPen.setJoinStyle(Qt::RoundJoin);
  m_painter.setPen(symbolPen);
  // The painter's origin is now the centre of the tile, so the box is moved there as well. For a
  // tile 30 wide at 60, 90 it goes from 70, 100 to -5, -5 and stays 10 wide.
  const QRectF box = rect.adjusted(w / 3, w / 3, -w / 3, -w / 3).translated(-rect.center());
  switch(state)
  {
    case DirectionControlState::None:
      m_painter.drawLine(QPointF(-w / 6, 0), QPointF(w / 6, 0));
      break;
    case DirectionControlState::AToB:
    case DirectionControlState::BToA:
      drawTriangle(box);
      break;
    case DirectionControlState::Both:
      m_painter.drawLine(QPointF(0, -w / 6), QPointF(0, w / 6));
      break;
  }
  m_painter.restore();
}

void TilePainter::drawRailDecoupler(const QRectF& rect, TileRotate rotate, bool reserved, DecouplerState state)
{
  const qreal w = rect.width();
  const qreal h = rect.height();

  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);

  m_painter.save();
  m_painter.translate(rect.center());
  m_painter.rotate(degrees(rotate));
  m_painter.setPen(QPen(QBrush(m_colorScheme.track), w / 12, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
  m_painter.setBrush(QBrush(state == DecouplerState::Activated ? m_colorScheme.decouplerActivated : m_colorScheme.decouplerDeactivated));
  // The long side of the box lies along the track, because the painter has been turned with it.
  m_painter.drawRect(QRectF(-0.15 * w, -0.3 * h, 0.3 * w, 0.6 * h));
  m_painter.restore();
}

void TilePainter::drawRailNX(const QRectF& rect, TileRotate rotate, bool reserved, bool enabled, bool pressed)
{
  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);
  // Pressed takes precedence over enabled, so a pressed button is white even when it isn't
  // enabled.
  drawPushButton(rect, pressed ? Color::White : (enabled ? Color::Blue : Color::Gray), Color::Black, QString());
}

void TilePainter::drawPushButton(const QRectF& rect, Color color, Color textColor, const QString& text)
{
  const qreal s = qMin(rect.width(), rect.height());
  // A square tile gets a round button. On others the short side of the body is 0.8 s, so a corner
  // radius of 0.4 s makes its ends half circles.
  drawButton(rect, color, textColor, text, rect.width() == rect.height(), 0.4 * s);
}

void TilePainter::drawSwitch(const QRectF& rect, Color color, Color textColor, const QString& text)
{
  const qreal s = qMin(rect.width(), rect.height());
  drawButton(rect, color, textColor, text, false, 0.15 * s);
}

// Shared body of push buttons and switches; radius has no effect when circle is set. The outline
// is s / 10 wide around a shape reaching 0.4 s from the centre, so it stays within 0.45 s, inside
// the tile.
void TilePainter::drawButton(const QRectF& rect, Color color, Color textColor, const QString& text, bool circle, qreal radius)
{
  const qreal s = qMin(rect.width(), rect.height());
  m_painter.setPen(QPen(QBrush(QColor(Qt::gray)), s / 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  m_painter.setBrush(QBrush(toQColor(color)));
  if(circle)
    m_painter.drawEllipse(rect.center(), 0.4 * s, 0.4 * s);
  else
    m_painter.drawRoundedRect(rect.adjusted(0.1 * s, 0.1 * s, -0.1 * s, -0.1 * s), radius, radius);

  if(!text.isEmpty())
  {
    m_painter.setPen(toQColor(textColor));
    m_painter.drawText(rect.adjusted(0.2 * s, 0.2 * s, -0.2 * s, -0.2 * s), Qt::AlignCenter, text);
  }
}

// Fills the background before the painter is turned, so the area stays upright while the text
// turns with rotate. The alignment is meant in the direction of the text, not of the tile.
void TilePainter::drawLabel(const QRectF& rect, TileRotate rotate, const QString& text, TextAlign align, Color textColor, Color backgroundColor)
{
  m_painter.save();
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(QBrush(backgroundColor == Color::None ? m_colorScheme.background : toQColor(backgroundColor)));
  m_painter.drawRect(rect.adjusted(1, 1, -1, -1));

  if(!text.isEmpty())
  {
    m_painter.translate(rect.center());
    m_painter.rotate(degrees(rotate));
    m_painter.setPen(textColor == Color::None ? m_colorScheme.foreground : toQColor(textColor));
    // On its side the text needs a box with the sides swapped. For a 64 by 32 tile at Deg90 the
    // box is 32 by 64, and the turn makes it cover the tile again.
    const bool across = rotate == TileRotate::Deg90 || rotate == TileRotate::Deg270;
    const QSizeF size = across ? QSizeF(rect.height(), rect.width()) : rect.size();
    const QRectF box(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    m_painter.drawText(box, static_cast<int>(toQtAlignment(align)), text);
  }
  m_painter.restore();
}

// A value that is none of the listed states gives an invalid colour.
QColor TilePainter::sensorStateToColor(SensorState state) const
{
  switch(state)
  {
    case SensorState::Unknown:
      return m_colorScheme.sensorUnknown;
    case SensorState::Occupied:
      return m_colorScheme.sensorOccupied;
    case SensorState::Free:
      return m_colorScheme.sensorFree;
    case SensorState::Idle:
      return m_colorScheme.sensorIdle;
    case SensorState::Triggered:
      return m_colorScheme.sensorTriggered;
  }
  return QColor();
}

void TilePainter::setBlockStateBrush(BlockState state)
{
  switch(state)
  {
    case BlockState::Unknown:
      m_painter.setBrush(QBrush(m_colorScheme.blockUnknown));
      break;
    case BlockState::Occupied:
      m_painter.setBrush(QBrush(m_colorScheme.blockOccupied));
      break;
    case BlockState::Free:
      m_painter.setBrush(QBrush(m_colorScheme.blockFree));
      break;
    case BlockState::Reserved:
      m_painter.setBrush(QBrush(m_colorScheme.blockReserved));
      break;
  }
}

// Half a turn gives the same line, so opposite rotations share a case. An invalid rotation matches
// none and paints nothing, which turned() relies on.
void TilePainter::drawStraight(const QRectF& rect, TileRotate rotate)
{
  switch(rotate)
  {
    case TileRotate::Deg0:
    case TileRotate::Deg180:
      m_painter.drawLine(tilePortPoint(rect, TilePort::S), tilePortPoint(rect, TilePort::N));
      break;
    case TileRotate::Deg45:
    case TileRotate::Deg225:
      m_painter.drawLine(tilePortPoint(rect, TilePort::SW), tilePortPoint(rect, TilePort::NE));
      break;
    case TileRotate::Deg90:
    case TileRotate::Deg270:
      m_painter.drawLine(tilePortPoint(rect, TilePort::W), tilePortPoint(rect, TilePort::E));
      break;
    case TileRotate::Deg135:
    case TileRotate::Deg315:
      m_painter.drawLine(tilePortPoint(rect, TilePort::SE), tilePortPoint(rect, TilePort::NW));
      break;
  }
}

void TilePainter::drawCurve45(const QRectF& rect, TileRotate rotate)
{
  if(!isValidTileRotate(rotate))
    return;
  // From the start port to the port three steps further clockwise, bent round the centre.
  QPainterPath path(tilePortPoint(rect, startPort(rotate)));
  // With the centre as control point the curve leaves both ports heading for the centre, so it
  // joins a straight track in the next tile without a kink.
  path.quadTo(rect.center(), tilePortPoint(rect, startPort(rotateBy(rotate, 3))));
  m_painter.drawPath(path);
}

// Paints a quarter circle given by its centre, radius and start angle. The tile is taken as
// square, since only its width is used. At Deg0 the centre is the bottom left corner, and the arc
// runs from the middle of the bottom edge to the middle of the left one.
void TilePainter::drawCurve90(QRectF rect, TileRotate rotate)
{
  const qreal x = rect.x();
  const qreal y = rect.y();
  const qreal w = rect.width();
  // Odd rotations run corner to corner: the radius grows by tan 22.5 degrees on each side.
  const qreal diagonalRadius = w / 2 * (1 + 0.41421356237309515);

  QPointF center;
  qreal radius = w / 2;
  int startAngle = 0;
  switch(rotate)
  {
    case TileRotate::Deg0:
      center = {x, y + w};
      startAngle = 0;
      break;
    case TileRotate::Deg90:
      center = {x, y};
      startAngle = 270;
      break;
    case TileRotate::Deg180:
      center = {x + w, y};
      startAngle = 180;
      break;
    case TileRotate::Deg270:
      center = {x + w, y + w};
      startAngle = 90;
      break;
    // The centre lies half a width outside the tile. With a width of 32 the radius is 22.6, and at
    // 45 degrees above and below the level that is 16 across and 16 up or down: exactly the two
    // left corners.
    case TileRotate::Deg45:
      center = {x - w / 2, y + w / 2};
      radius = diagonalRadius;
      startAngle = 315;
      break;
    case TileRotate::Deg135:
      center = {x + w / 2, y - w / 2};
      radius = diagonalRadius;
      startAngle = 225;
      break;
    case TileRotate::Deg225:
      center = {x + 3 * w / 2, y + w / 2};
      radius = diagonalRadius;
      startAngle = 135;
      break;
    case TileRotate::Deg315:
      center = {x + w / 2, y + 3 * w / 2};
      radius = diagonalRadius;
      startAngle = 45;
      break;
    // An invalid rotation has set no centre, so it must not reach the drawing below.
    default:
      return;
  }
  // drawArc counts in sixteenths of a degree, anticlockwise from the right.
  m_painter.drawArc(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), startAngle * 16, 90 * 16);
}

void TilePainter::drawBufferStop(const QRectF& rect, TileRotate rotate)
{
  if(!isValidTileRotate(rotate))
    return;
  const QPointF center = rect.center();
  const qreal cx = center.x();
  const qreal cy = center.y();
  // Half the length of the crossbar, which stands at right angles to the track in the centre. A
  // width of 32 gives 8.5. Its share on each axis for a diagonal bar is 8.5 / 1.414, about 6, so
  // the bar is as long in any rotation.
  const qreal l = qRound(rect.width() / 4) + 0.5;
  const qreal d = l / std::sqrt(2.0);

  m_painter.drawLine(tilePortPoint(rect, startPort(rotate)), center);
  switch(rotate)
  {
    case TileRotate::Deg0:
    case TileRotate::Deg180:
      m_painter.drawLine(QPointF(cx - l, cy), QPointF(cx + l, cy));
      break;
    case TileRotate::Deg90:
    case TileRotate::Deg270:
      m_painter.drawLine(QPointF(cx, cy - l), QPointF(cx, cy + l));
      break;
    case TileRotate::Deg45:
    case TileRotate::Deg225:
      m_painter.drawLine(QPointF(cx - d, cy - d), QPointF(cx + d, cy + d));
      break;
    case TileRotate::Deg135:
    case TileRotate::Deg315:
      m_painter.drawLine(QPointF(cx - d, cy + d), QPointF(cx + d, cy - d));
      break;
  }
}

void TilePainter::drawLink(const QRectF& rect, TileRotate rotate)
{
  const QPointF center = rect.center();
  if(isValidTileRotate(rotate))
    m_painter.drawLine(tilePortPoint(rect, startPort(rotate)), center);
  // The dot takes its colour from the pen, so it follows the reserved state of the track. With an
  // invalid rotation it is painted without a track.
  m_painter.setBrush(QBrush(m_painter.pen().color()));
  const qreal radius = rect.width() / 6;
  m_painter.drawEllipse(center, radius, radius);
}

// The tip is at the middle of the top edge, so it points along the rotation once the caller has
// turned the painter.
void TilePainter::drawTriangle(const QRectF& rect)
{
  const QPointF points[3] = {
    {rect.x() + rect.width() / 2, rect.y()},
    {rect.x() + rect.width(), rect.y() + rect.height()},
    {rect.x(), rect.y() + rect.height()},
  };
  m_painter.drawConvexPolygon(points, 3);
}

void TilePainter::drawLED(const QRectF& rect, const QColor& fill, const QColor& outline)
{
  // An invalid outline colour means no outline.
  if(outline.isValid())
    m_painter.setPen(QPen(outline));
  else
    m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(QBrush(fill));
  m_painter.drawEllipse(rect);
}

void TilePainter::drawTunnel(const QRectF& rect, TileRotate rotate, bool reserved)
{
  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);

  // The portal: an arc open towards the start port, cut out of the track first.
  const qreal inset = rect.width() / 5;
  const QRectF circle = rect.adjusted(inset, inset, -inset, -inset);
  // One step of 45 degrees is 720 sixteenths, negated because Qt's angles run anticlockwise and
  // rotations clockwise. At Deg0 the arc goes from -22.5 over the top to 202.5 degrees, leaving an
  // opening of 135 degrees centred on the bottom.
  const int startAngle = -(720 * static_cast<int>(rotate) + 360);
  constexpr int spanAngle = 225 * 16;
  // The same arc is painted twice, first in the background colour at full track width and then at
  // half of it. With a track of 6 the line is 3 wide, with a gap of 1.5 on both sides where it
  // crosses the track.
  m_painter.setPen(trackStylePen(m_colorScheme.background, m_trackWidth));
  m_painter.drawArc(circle, startAngle, spanAngle);
  m_painter.setPen(trackStylePen(m_colorScheme.track, m_trackWidth * 0.5));
  m_painter.drawArc(circle, startAngle, spanAngle);
}

void TilePainter::drawOneWay(const QRectF& rect, TileRotate rotate, bool reserved)
{
  const qreal w = rect.width();
  const qreal h = rect.height();
  m_painter.setPen(trackPen(reserved));
  drawStraight(rect, rotate);
  // Taken from the track pen, so the arrow is filled in the colour of the track, reserved or not.
  m_painter.setBrush(QBrush(m_painter.pen().color()));
  m_painter.save();
  m_painter.translate(rect.center());
  m_painter.rotate(degrees(rotate));
  QPen pen = m_painter.pen();
  pen.setJoinStyle(Qt::RoundJoin);
  m_painter.setPen(pen);
  // On a square tile both sides are half the width: 16 by 16 for a tile of 32.
  const QSizeF size(w / 2, h - w / 2);
  drawTriangle(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
  m_painter.restore();
}
