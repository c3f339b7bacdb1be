/*
 * Keeps an hour and a minute and draws them as hands on the largest circle that fits the widget.
 * The setters request a repaint only when they store something, and paintEvent() derives all its
 * geometry from the current size, so nothing needs recomputing on a resize.
 */
#include "shell/analogclock.hpp"

#include <QPainter>
#include <algorithm>

namespace
{
// -1 passes as well, so a set hour can be returned to unset.
constexpr bool validHour(int hour)
{
  return hour >= -1 && hour <= 23;
}

constexpr bool validMinute(int minute)
{
  return minute >= -1 && minute <= 59;
}
}

AnalogClock::AnalogClock(QWidget* parent)
  : QWidget(parent)
{
  setMinimumSize(100, 100);
}

void AnalogClock::setTime(int hour, int minute)
{
  if((validHour(hour) && hour != m_hour) || (validMinute(minute) && minute != m_minute))
  {
    m_hour = hour;
    m_minute = minute;
    update();
  }
}

void AnalogClock::setHour(int hour)
{
  if(validHour(hour) && hour != m_hour)
  {
    m_hour = hour;
    update();
  }
}

void AnalogClock::setMinute(int minute)
{
  if(validMinute(minute) && minute != m_minute)
  {
    m_minute = minute;
    update();
  }
}

void AnalogClock::paintEvent(QPaintEvent* /*event*/)
{
  const QColor color = palette().color(QPalette::Window).lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);

  const int w = width();
  const int h = height();
  const int s = std::min(w, h);
  // Centres the dial along the longer side: a 200 by 100 widget gives s = 100 and a top left of
  // (50, 0).
  const QPointF topLeft = w > h ? QPointF((w - s) * 0.5, 0) : QPointF(0, (h - s) * 0.5);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);

  painter.setPen(QPen(color, 1, Qt::SolidLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(topLeft, QSizeF(s, s)));

  painter.setPen(QPen(QBrush(color), static_cast<int>(s / 25.0), Qt::SolidLine, Qt::RoundCap));
  // With the origin at the dial's centre, each rotation turns a hand about that point.
  painter.translate(topLeft + QPointF(s * 0.5, s * 0.5));

  // % keeps the sign, so an unset hour stays -1
  const int h12 = m_hour % 12;
  // 30 degrees per hour, with the minutes as a fraction: 15:30 gives (3 + 0.5) * 30 = 105 degrees.
  const qreal hourAngle = (h12 + m_minute / 60.0) * 30.0;
  painter.rotate(hourAngle);
  painter.drawLine(0, 0, 0, -static_cast<int>(0.33 * s));
  // Undone because rotations accumulate; the minute hand would otherwise start from the hour
  // hand's angle.
  painter.rotate(-hourAngle);

  const qreal minuteAngle = m_minute * 6.0;
  painter.rotate(minuteAngle);
  painter.drawLine(0, 0, 0, -static_cast<int>(0.44 * s));
  painter.rotate(-minuteAngle);
}
