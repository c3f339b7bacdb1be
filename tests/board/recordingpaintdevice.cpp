/*
 * Takes the place of a raster backend: QPainter calls the engine for each primitive, and the
 * engine appends a PaintOp to its list instead of drawing. The draw functions start from makeOp(),
 * which copies pen, brush and transform from the active painter, and then add their own geometry.
 * The device owns the engine, answers the size and resolution questions QPainter asks, and gives
 * access to the list.
 */
#include "recordingpaintdevice.hpp"

#include <QPainter>
#include <QTextItem>

// The text position is on the baseline, so the centre lies half of descent minus ascent below it.
// With y 20, ascent 10 and descent 2 the box spans 10 to 22 and the centre is 20 + (2 - 10) / 2 =
// 16.
QPointF PaintOp::textCenter() const
{
  return {textPosition.x() + textWidth / 2, textPosition.y() + (textDescent - textAscent) / 2};
}

// Claiming all features keeps QPainter from emulating what an engine lacks, which would change the
// primitives that arrive here.
RecordingPaintEngine::RecordingPaintEngine()
  : QPaintEngine(QPaintEngine::AllFeatures)
{
}

bool RecordingPaintEngine::begin(QPaintDevice*)
{
  // A false here would make QPainter::begin() fail, and nothing would be recorded.
  return true;
}

bool RecordingPaintEngine::end()
{
  return true;
}

void RecordingPaintEngine::updateState(const QPaintEngineState&)
{
  // The painter's own state is read when a primitive arrives.
}

// Usable only while a painter is active on the engine, since painter() is the source of the state.
// The combined transform includes the window and viewport mapping besides the world transform.
PaintOp RecordingPaintEngine::makeOp(PaintOp::Kind kind) const
{
  PaintOp op;
  op.kind = kind;
  op.pen = painter()->pen();
  op.brush = painter()->brush();
  op.transform = painter()->combinedTransform();
  return op;
}

void RecordingPaintEngine::drawLines(const QLineF* lines, int lineCount)
{
  for(int i = 0; i < lineCount; ++i)
  {
    PaintOp op = makeOp(PaintOp::Kind::Line);
    op.line = lines[i];
    ops.push_back(op);
  }
}

// Converts to floating point and goes through the other overload line by line, so integer and
// floating calls leave the same kind of op.
void RecordingPaintEngine::drawLines(const QLine* lines, int lineCount)
{
  for(int i = 0; i < lineCount; ++i)
  {
    const QLineF line(lines[i]);
    drawLines(&line, 1);
  }
}

void RecordingPaintEngine::drawRects(const QRectF* rects, int rectCount)
{
  for(int i = 0; i < rectCount; ++i)
  {
    PaintOp op = makeOp(PaintOp::Kind::Rect);
    op.rect = rects[i];
    ops.push_back(op);
  }
}

void RecordingPaintEngine::drawRects(const QRect* rects, int rectCount)
{
  for(int i = 0; i < rectCount; ++i)
  {
    const QRectF rect(rects[i]);
    drawRects(&rect, 1);
  }
}

void RecordingPaintEngine::drawEllipse(const QRectF& rect)
{
  PaintOp op = makeOp(PaintOp::Kind::Ellipse);
  op.rect = rect;
  ops.push_back(op);
}

void RecordingPaintEngine::drawEllipse(const QRect& rect)
{
  drawEllipse(QRectF(rect));
}

void RecordingPaintEngine::drawPath(const QPainterPath& path)
{
  PaintOp op = makeOp(PaintOp::Kind::Path);
  op.path = path;
  // The bounding box is in the path's own frame, like the path, and leaves out the pen width.
  op.rect = path.boundingRect();
  ops.push_back(op);
}

// The mode is not kept, so an open polyline and a closed polygon are recorded alike.
void RecordingPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode)
{
  PaintOp op = makeOp(PaintOp::Kind::Polygon);
  for(int i = 0; i < pointCount; ++i)
    op.polygon.append(points[i]);
  ops.push_back(op);
}

void RecordingPaintEngine::drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode)
{
  QPolygonF polygon;
  for(int i = 0; i < pointCount; ++i)
    polygon.append(QPointF(points[i]));
  drawPolygon(polygon.constData(), int(polygon.size()), mode);
}

void RecordingPaintEngine::drawPixmap(const QRectF& r, const QPixmap&, const QRectF&)
{
  PaintOp op = makeOp(PaintOp::Kind::Pixmap);
  op.rect = r;
  ops.push_back(op);
}

// Images share the Pixmap kind, and just the target rectangle is kept, neither the content nor the
// source part.
void RecordingPaintEngine::drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags)
{
  PaintOp op = makeOp(PaintOp::Kind::Pixmap);
  op.rect = r;
  ops.push_back(op);
}

void RecordingPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
  PaintOp op = makeOp(PaintOp::Kind::Text);
  op.text = textItem.text();
  op.textPosition = p;
  op.textWidth = textItem.width();
  op.textAscent = textItem.ascent();
  op.textDescent = textItem.descent();
  // The box starts an ascent above the baseline: y 20 with ascent 10 and descent 2 gives a top of
  // 10 and a height of 12.
  op.rect = QRectF(p.x(), p.y() - op.textAscent, op.textWidth, op.textAscent + op.textDescent);
  ops.push_back(op);
}

QPaintEngine::Type RecordingPaintEngine::type() const
{
  return QPaintEngine::User;
}

RecordingPaintDevice::RecordingPaintDevice(QSize size)
  : m_size{size}
  , m_engine{new RecordingPaintEngine}
{
}

// The raw engine pointer is owned here, so a painter on this device has to end first.
RecordingPaintDevice::~RecordingPaintDevice()
{
  delete m_engine;
}

QPaintEngine* RecordingPaintDevice::paintEngine() const
{
  return m_engine;
}

std::vector<PaintOp> RecordingPaintDevice::ops(PaintOp::Kind kind) const
{
  std::vector<PaintOp> result;
  for(const auto& op : m_engine->ops)
    if(op.kind == kind)
      result.push_back(op);
  return result;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
  switch(metric)
  {
    case PdmWidth:
      return m_size.width();
    case PdmHeight:
      return m_size.height();
    case PdmWidthMM:
      // Pixels to millimetres at 96 dpi, with 25.4 mm per inch scaled by ten to stay in integers:
      // 400 * 254 / 960 = 105.
      return m_size.width() * 254 / 960;
    case PdmHeightMM:
      return m_size.height() * 254 / 960;
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}
