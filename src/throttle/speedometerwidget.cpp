/*
 * Paints a round speedometer: a ring of ticks coloured by speed and limit, the speed as a number,
 * the unit below it and an ESTOP badge above. The setters only store a value and schedule a
 * repaint when it differs. Values off the scale or not finite are dealt with while painting, where
 * tickIndex() turns speeds into tick numbers and gives -1 for a speed that has no tick.
 */
#include "throttle/speedometerwidget.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "throttle/throttlestyle.hpp"

namespace
{
const QColor scaleColor{0xFF, 0xFF, 0xFF};
const QColor belowSpeedColor{0x00, 0xFF, 0xFF};
const QColor aboveSpeedColor{0x00, 0x40, 0x40};
const QColor aboveLimitColor{0x80, 0x00, 0x00};
const QColor overLimitColor{0xFF, 0x00, 0x00};
const QColor targetColor{0xFF, 0xFF, 0xFF};

//! Not equal, or either side NaN, so that NaN set again repaints again.
bool differs(double a, double b)
{
  return a != b || std::isnan(a) || std::isnan(b);
}

//! The speed rounded half away from zero, as text; nothing for a speed
//! that is not finite.
QString speedText(double speed)
{
  if(!std::isfinite(speed))
    return {};
  // Adding 0.0 turns a negative zero into a plain one, so -0.3 reads "0" and not "-0".
  return QString::number(std::round(speed) + 0.0, 'f', 0);
}

//! A pixel size of at least 1, which QFont requires.
int pixelSize(double size)
{
  return std::max(1, static_cast<int>(size));
}
}

SpeedoMeterWidget::SpeedoMeterWidget(QWidget* parent)
  : QWidget(parent)
{
}

int SpeedoMeterWidget::tickIndex(double value, double maximum)
{
  // Zero is the first tick and the maximum the last. A maximum of 0 divides to an infinity or NaN,
  // which the range test below rejects.
  const double tick = std::round(value / maximum * (tickCount - 1));
  // never converted when off the scale: NaN and infinities stay doubles
  if(!(tick >= 0.0 && tick <= tickCount - 1))
    return -1;
  return static_cast<int>(tick);
}

QSize SpeedoMeterWidget::minimumSizeHint() const
{
  return {150, 150};
}

int SpeedoMeterWidget::heightForWidth(int width) const
{
  // Asks layouts for a square, which they only do because hasHeightForWidth() returns true.
  return width;
}

bool SpeedoMeterWidget::hasHeightForWidth() const
{
  return true;
}

void SpeedoMeterWidget::setEStop(bool value)
{
  if(m_eStop == value)
    return;
  m_eStop = value;
  update();
}

void SpeedoMeterWidget::setSpeed(double value)
{
  if(!differs(m_speed, value))
    return;
  // Stored without clamping: a speed of 200 on a scale to 100 is still shown as a number, though
  // it has no tick.
  m_speed = value;
  update();
}

void SpeedoMeterWidget::setSpeedMax(double value)
{
  if(!differs(m_speedMax, value))
    return;
  m_speedMax = value;
  update();
}

void SpeedoMeterWidget::setSpeedLimit(double value)
{
  if(!differs(m_speedLimit, value))
    return;
  m_speedLimit = value;
  update();
}

void SpeedoMeterWidget::setSpeedTarget(double value)
{
  if(!differs(m_speedTarget, value))
    return;
  m_speedTarget = value;
  update();
}

void SpeedoMeterWidget::setUnit(QString value)
{
  if(m_unit == value)
    return;
  m_unit = std::move(value);
  update();
}

void SpeedoMeterWidget::paintEvent(QPaintEvent* /*event*/)
{
  // For a widget of 200 by 200, D is 190 and the margin e 4.75, which leaves room for the half of
  // the 1.9 wide pen that falls outside the circle.
  const double D = 0.95 * std::min(width(), height());
  const double e = 0.025 * D;
  const QRectF square(e, e, D, D);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(scaleColor, D / 100, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

  painter.setPen(pen);
  // Arc angles are in sixteenths of a degree: 5760 / 16 = 360, a full circle.
  painter.drawArc(square, 0, 5760);
  painter.save();

  const int speedTick = tickIndex(m_speed, m_speedMax);
  // Each start is the tick from which a colour applies until the next start; -1 matches no tick.
  // On a scale to 100, speed 80 with limit 50 gives cyan up to 50, red up to 80 and maroon beyond.
  // Speed 50 with limit 80 gives cyan, then dim up to 80, then maroon.
  int redStart = -1;
  int maroonStart = -1;
  int dimStart = -1;
  if(!std::isfinite(m_speedLimit))
    dimStart = speedTick;
  else if(m_speedLimit < m_speed)
  {
    redStart = tickIndex(m_speedLimit, m_speedMax);
    maroonStart = speedTick;
  }
  else if(m_speedLimit > m_speed)
  {
    maroonStart = tickIndex(m_speedLimit, m_speedMax);
    dimStart = speedTick;
  }
  else if(m_speedLimit == m_speed)
    maroonStart = tickIndex(m_speedLimit, m_speedMax);
  const int targetTick = std::isfinite(m_speedTarget) ? tickIndex(m_speedTarget, m_speedMax) : -1;

  painter.translate(e + D / 2, e + D / 2);
  // Moves the origin to the centre and turns to the lower left, so that each tick is the same line
  // near the top, rotated.
  painter.rotate(-135);
  pen.setColor(belowSpeedColor);
  painter.setPen(pen);
  const QLineF tick(0, -D / 2 + D / 50, 0, -D / 2 + D / 20);
  for(int i = 0; i < tickCount; ++i)
  {
    if(i == redStart)
      pen.setColor(overLimitColor);
    else if(i == maroonStart)
      pen.setColor(aboveLimitColor);
    else if(i == dimStart)
      pen.setColor(aboveSpeedColor);
    painter.setPen(pen);

    if(i == targetTick)
    {
      // Only this tick is white; restoring brings back the running colour for the next ones. The
      // rotation comes after the restore, as it would be undone otherwise.
      painter.save();
      QPen white = pen;
      white.setColor(targetColor);
      painter.setPen(white);
    }
    painter.drawLine(tick);
    if(i == targetTick)
      painter.restore();
    painter.rotate(2.5);
  }
  // Back to widget coordinates and the white pen of the arc, which the texts below are drawn with.
  painter.restore();

  QFont font = painter.font();
  font.setPixelSize(pixelSize(0.25 * D));
  painter.setFont(font);
  painter.drawText(square, Qt::AlignCenter, speedText(m_speed));

  if(!m_unit.isEmpty())
  {
    font.setPixelSize(pixelSize(0.125 * D));
    painter.setFont(font);
    painter.drawText(QRectF(e, e + D / 2, D, D / 2), Qt::AlignCenter, m_unit);
  }

  if(m_eStop)
  {
    static const QString text = QStringLiteral("ESTOP");
    const int size = pixelSize(D / 12);
    font.setPixelSize(size);
    painter.setFont(font);
    QRect r = painter.fontMetrics().boundingRect(text).adjusted(-2, 0, 2, 0);
    // Centres the badge in the upper half of the circle. The padding g is then added equally on
    // all sides, so the centre stays: with D = 190 the text is 15 pixels high and g is 2.
    r.moveTo(static_cast<int>(e + (D - r.width()) / 2), static_cast<int>(e + (D / 2 - r.height()) / 2));
    const int g = size / 6;
    r.adjust(-g, -g, g, g);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThrottleStyle::buttonEStopColor);
    const double radius = 0.25 * r.height();
    painter.drawRoundedRect(r, radius, radius);
    painter.setPen(ThrottleStyle::buttonTextColor);
    painter.drawText(r, Qt::AlignCenter, text);
  }
}
