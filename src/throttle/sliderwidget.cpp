/*
 * Turns presses, drags and wheel turns into a float within a range and draws it as a handle on a
 * groove. User input goes through setValue(), which clamps it, drops negligible changes and emits
 * the signal. setSliderValueFromPosition() maps pixels to a value and paintEvent() maps the value
 * back, so the two must stay inverses for the handle to sit under the pointer.
 */
#include "throttle/sliderwidget.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace
{
// Distance from the widget's end to the handle's centre at either extreme. paintEvent() has it
// built into its literals 6, 12 and 24, which must change with it.
constexpr int deadZone = 12;
const QColor grooveColor{0x21, 0x21, 0x21};
const QColor handleDisabledColor{0xB4, 0xB4, 0xB4};

//! The inverse of qFuzzyCompare for floats, which also holds near zero.
bool differs(float a, float b)
{
  // With 100 and 100.0005 the left side is about 50, not above 100, so they count as equal.
  // Against 0 the right side is 0, and the smallest visible difference counts.
  return std::abs(a - b) * 100000.f > std::min(std::abs(a), std::abs(b));
}
}

SliderWidget::SliderWidget(QWidget* parent)
  : QWidget(parent)
{
  setMinimumSize(40, 0);
  setAttribute(Qt::WA_MouseTracking);
}

SliderWidget::SliderWidget(Qt::Orientation orientation, QWidget* parent)
  : SliderWidget(parent)
{
  m_orientation = orientation;
  if(m_orientation == Qt::Horizontal)
    setMinimumSize(0, 40);
}

void SliderWidget::setMinimum(float value)
{
  // The new bound wins and pushes the others: with range 0 to 1 and value 0.5, a minimum of 2
  // makes all three 2.
  m_minimum = value;
  if(value > m_maximum)
    m_maximum = value;
  if(value > m_value)
    m_value = value;
  update();
}

void SliderWidget::setMaximum(float value)
{
  m_maximum = value;
  if(value < m_minimum)
    m_minimum = value;
  if(value < m_value)
    m_value = value;
  update();
}

void SliderWidget::setRange(float minimum, float maximum)
{
  m_minimum = minimum;
  m_maximum = maximum;
  if(m_value < minimum)
    m_value = minimum;
  else if(m_value > maximum)
    m_value = maximum;
  update();
}

void SliderWidget::setValue(float value)
{
  // NaN fails every comparison, so it would slip through the clamping below.
  if(std::isnan(value))
    return;
  // as std::clamp, without its precondition minimum <= maximum
  if(value < m_minimum)
    value = m_minimum;
  else if(value > m_maximum)
    value = m_maximum;
  if(!differs(m_value, value))
    return;
  m_value = value;
  update();
  // Emitted after the value is stored, so a slot that sets the same value again stops at
  // differs().
  Q_EMIT valueChanged(m_value);
}

void SliderWidget::mousePressEvent(QMouseEvent* event)
{
  if(event->button() != Qt::LeftButton)
    return;
  setSliderValueFromPosition(event->position().toPoint());
  m_mouseDown = true;
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* event)
{
  if(event->button() == Qt::LeftButton)
    m_mouseDown = false;
}

void SliderWidget::mouseMoveEvent(QMouseEvent* event)
{
  // Mouse tracking delivers moves without a button too; the flag tells a drag from hovering.
  if(m_mouseDown)
    setSliderValueFromPosition(event->position().toPoint());
}

void SliderWidget::wheelEvent(QWheelEvent* event)
{
  const float step = (m_maximum - m_minimum) * 0.01f;
  setValue(event->angleDelta().y() > 0 ? m_value + step : m_value - step);
  event->accept();
}

void SliderWidget::setSliderValueFromPosition(const QPoint& position)
{
  // a slider no longer than its dead zones has no track to point at
  const int length = (m_orientation == Qt::Vertical ? height() : width()) - 2 * deadZone;
  if(length <= 0)
    return;
  // y grows downwards while the value grows upwards, hence the 1.0 minus. At height 124 the track
  // is 100 long, and y = 37 gives 1 - 25 / 100 = 0.75.
  const double f = m_orientation == Qt::Vertical
    ? 1.0 - static_cast<double>(position.y() - deadZone) / length
    : static_cast<double>(position.x() - deadZone) / length;
  setValue(static_cast<float>(m_minimum + std::clamp(f, 0.0, 1.0) * (m_maximum - m_minimum)));
}

double SliderWidget::fraction() const
{
  // The subtraction is done in double, as the span of two large floats can overflow. Equal bounds
  // give 0 / 0, which becomes 0 below.
  const double f = (static_cast<double>(m_value) - m_minimum) / (static_cast<double>(m_maximum) - m_minimum);
  return std::isfinite(f) ? f : 0.0;
}

void SliderWidget::paintEvent(QPaintEvent* /*event*/)
{
  const double w = width();
  const double h = height();
  const double f = fraction();

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);

  painter.setBrush(grooveColor);
  if(m_orientation == Qt::Vertical)
    painter.drawRoundedRect(QRectF((w - 6) / 2, 6, 9, h - 12), 3, 3);
  else
    painter.drawRoundedRect(QRectF(6, (h - 6) / 2, w - 12, 9), 3, 3);

  // The handle is 12 thick and travels the length less 24, as in setSliderValueFromPosition(): at
  // height 124 and fraction 0.75 it starts at 31, centred on 37.
  painter.setBrush(isEnabled() ? QColor(Qt::white) : handleDisabledColor);
  if(m_orientation == Qt::Vertical)
    painter.drawRoundedRect(QRectF(1, 6 + (h - 24) * (1 - f), w - 2, 12), 6.5, 6.5);
  else
    painter.drawRoundedRect(QRectF(6 + (w - 24) * f, 1, 12, h - 2), 6.5, 6.5);
}
