#pragma once

#include <vector>

#include <QBrush>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

// One primitive as the painter handed it to the paint engine, with the pen,
// brush and transform in force.
struct PaintOp
{
  enum class Kind
  {
    Line,
    Rect,
    Ellipse,
    Path,
    Polygon,
    Text,
    Pixmap,
  };

  Kind kind = Kind::Line;
  QLineF line;
  QRectF rect;            // Rect, Ellipse, Pixmap target, Text: the ink box (see below)
  QPainterPath path;
  QPolygonF polygon;
  QString text;
  QPointF textPosition;   // baseline start of a text item
  qreal textWidth = 0;
  qreal textAscent = 0;
  qreal textDescent = 0;
  QPen pen;
  QBrush brush;
  QTransform transform;

  // Maps a point of the op's own frame to device coordinates.
  QPointF map(const QPointF& point) const { return transform.map(point); }
  // Centre of a text item's line box in its own frame.
  QPointF textCenter() const;
};

// Paint engine that keeps every primitive instead of rasterising it.
class RecordingPaintEngine : public QPaintEngine
{
public:
  RecordingPaintEngine();

  bool begin(QPaintDevice* device) override;
  bool end() override;
  void updateState(const QPaintEngineState& state) override;
  void drawLines(const QLineF* lines, int lineCount) override;
  void drawLines(const QLine* lines, int lineCount) override;
  void drawRects(const QRectF* rects, int rectCount) override;
  void drawRects(const QRect* rects, int rectCount) override;
  void drawEllipse(const QRectF& rect) override;
  void drawEllipse(const QRect& rect) override;
  void drawPath(const QPainterPath& path) override;
  void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
  void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override;
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override;
  void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
  Type type() const override;

  std::vector<PaintOp> ops;

private:
  PaintOp makeOp(PaintOp::Kind kind) const;
};

// A paint device of a given size whose engine records; clear() between cases.
class RecordingPaintDevice : public QPaintDevice
{
public:
  explicit RecordingPaintDevice(QSize size = {400, 400});
  ~RecordingPaintDevice() override;

  QPaintEngine* paintEngine() const override;

  const std::vector<PaintOp>& ops() const { return m_engine->ops; }
  std::vector<PaintOp> ops(PaintOp::Kind kind) const;
  void clear() { m_engine->ops.clear(); }

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  QSize m_size;
  RecordingPaintEngine* m_engine;
};
