/*
 * Paints a rounded button with a centred text or SVG image and turns mouse presses and releases
 * into signals. The setters ignore an unchanged value, otherwise they schedule a repaint, and
 * those that affect the size hint also call updateGeometry. Painting and the size hint both ask
 * hasImage, so they agree on what is shown.
 */
#include "throttle/throttlebutton.hpp"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "throttle/throttlestyle.hpp"

ThrottleButton::ThrottleButton(QWidget* parent)
  : QWidget(parent)
  , m_color{ThrottleStyle::buttonColor}
{
  setMinimumHeight(32);
}

ThrottleButton::ThrottleButton(const QString& text, QWidget* parent)
  : ThrottleButton(parent)
{
  m_text = text;
}

ThrottleButton::~ThrottleButton() = default;

void ThrottleButton::setColor(const QColor& value)
{
  if(m_color == value)
    return;
  m_color = value;
  update();
}

void ThrottleButton::setText(const QString& value)
{
  if(m_text == value)
    return;
  m_text = value;
  updateGeometry();
  update();
}

void ThrottleButton::setResource(const QString& value)
{
  if(m_resource == value)
    return;
  m_resource = value;
  // The old image goes first, so a path that is missing or holds no valid SVG falls back to the
  // text.
  m_image.reset();
  if(!m_resource.isEmpty() && QFile::exists(m_resource))
    if(auto image = std::make_unique<QSvgRenderer>(m_resource); image->isValid())
      m_image = std::move(image);
  updateGeometry();
  update();
}

QSize ThrottleButton::minimumSizeHint() const
{
  const int m = minimumHeight();
  if(hasImage())
    return {m, m};
  // Half the height is added as padding and the width never drops below the height: with m = 32 a
  // text of 40 pixels gives 56, one of 10 pixels gives 32.
  return {std::max(m / 2 + fontMetrics().boundingRect(m_text).width(), m), m};
}

void ThrottleButton::mousePressEvent(QMouseEvent* event)
{
  m_mousePressPos = event->position().toPoint();
  Q_EMIT pressed();
}

void ThrottleButton::mouseReleaseEvent(QMouseEvent* event)
{
  Q_EMIT released();
  const QPoint d = m_mousePressPos - event->position().toPoint();
  // A move by (1, 1) has length 2 and still clicks, one by (2, 1) has length 3 and does not;
  // released has been emitted in both cases.
  if(d.manhattanLength() < 3)
    Q_EMIT clicked();
}

void ThrottleButton::paintEvent(QPaintEvent* /*event*/)
{
  const int w = width();
  const int h = height();

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const QColor face = isEnabled() ? m_color : ThrottleStyle::buttonDisabledColor;
  painter.setPen(face);
  painter.setBrush(face);
  painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 0.3 * h, 0.3 * h);

  if(hasImage())
  {
    // The margin grows with the corner radius: w = 40 and h = 32 give ceil(9.6) = 10 and an image
    // of 22 by 22 pixels.
    const int s = std::min(w, h) - static_cast<int>(std::ceil(0.3 * h));
    m_image->render(&painter, QRectF((w - s) / 2.0, (h - s) / 2.0, s, s));
  }
  else
  {
    painter.setPen(ThrottleStyle::buttonTextColor);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
  }
}
