/*
 * Runs a painter pass against a recording device and turns the primitives it left behind into
 * short strings that a test can compare. recordTile() gives the ops in drawing order, onlyKind()
 * narrows them to one kind, and describeStrokes() writes each as text through the number, point
 * and pen helpers. Coordinates are mapped by the transform stored in the op, so a rotated tile is
 * described where it lands on the device.
 */
#pragma once

#include <functional>

#include <QPainter>
#include <QStringList>

#include "board/boardcolorscheme.hpp"
#include "board/tilepainter.hpp"
#include "recordingpaintdevice.hpp"

// Runs one painter pass on a recording device and hands back what was drawn.
inline std::vector<PaintOp> recordTile(int gridSize, const std::function<void(TilePainter&, QPainter&)>& paint,
                                       TilePainter::Settings settings = {}, const BoardColorScheme& scheme = BoardColorScheme::dark)
{
  RecordingPaintDevice device;
  {
    // The inner scope ends the painter before the ops are read and before the device goes, as a
    // QPainter has to finish while its device still exists.
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    TilePainter tilePainter(painter, gridSize, scheme, settings);
    paint(tilePainter, painter);
  }
  return device.ops();
}

inline std::vector<PaintOp> onlyKind(const std::vector<PaintOp>& ops, PaintOp::Kind kind)
{
  std::vector<PaintOp> result;
  for(const auto& op : ops)
    if(op.kind == kind)
      result.push_back(op);
  return result;
}

inline QString number(qreal value)
{
  // Rounds to hundredths, so that float noise does not break a string comparison: 2.347 becomes
  // 235 / 100 and prints as 2.35, while 12.001 prints as 12.
  const qreal rounded = qRound(value * 100) / 100.0;
  return QString::number(rounded == 0 ? 0.0 : rounded);
}

inline QString point(const QPointF& p)
{
  return QStringLiteral("(%1,%2)").arg(number(p.x()), number(p.y()));
}

inline QString rect(const QRectF& r)
{
  return QStringLiteral("(%1,%2,%3,%4)").arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

// Name of a pen of the dark scheme by its colour; anything else by its colour name.
inline QString penName(const QPen& pen)
{
  const auto& s = BoardColorScheme::dark;
  // Asked first because a pen without a style still carries a colour, which could match a role
  // below.
  if(pen.style() == Qt::NoPen)
    return QStringLiteral("nopen");
  const QColor c = pen.color();
  // The first match wins, so where two roles of the scheme share a colour the earlier name is
  // given.
  if(c == s.track)
    return QStringLiteral("track");
  if(c == s.trackDisabled)
    return QStringLiteral("disabled");
  if(c == s.trackReserved)
    return QStringLiteral("reserved");
  if(c == s.trackReservedDisabled)
    return QStringLiteral("reservedDisabled");
  if(c == s.background)
    return QStringLiteral("erase");
  if(c == s.turnoutState)
    return QStringLiteral("state");
  return c.name();
}

// A line or path as "L(start)-(end) pen" or "P(start)-(end) pen", in device coordinates.
inline QString describeStroke(const PaintOp& op)
{
  switch(op.kind)
  {
    case PaintOp::Kind::Line:
      return QStringLiteral("L%1-%2 %3").arg(point(op.map(op.line.p1())), point(op.map(op.line.p2())), penName(op.pen));
    case PaintOp::Kind::Path:
    {
      const auto& path = op.path;
      // Needs a path of at least one element. The last element of a curve is its end point, so a
      // curve is described by its two ends alone.
      const QPointF first(path.elementAt(0).x, path.elementAt(0).y);
      const QPointF last(path.elementAt(path.elementCount() - 1).x, path.elementAt(path.elementCount() - 1).y);
      return QStringLiteral("P%1-%2 %3").arg(point(op.map(first)), point(op.map(last)), penName(op.pen));
    }
    default:
      return QStringLiteral("?");
  }
}

// Keeps one string per op, with "?" for kinds other than lines and paths, so indexes match those
// of the ops.
inline QStringList describeStrokes(const std::vector<PaintOp>& ops)
{
  QStringList result;
  for(const auto& op : ops)
    result.append(describeStroke(op));
  return result;
}
