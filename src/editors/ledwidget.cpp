/*
 * Paints a lamp with a caption and turns a left press and release on it into clicked(). The
 * setters store a value and schedule a repaint if it changed; paintEvent then derives the geometry
 * from the widget's size relative to the minimum size set in the constructor.
 */
#include "editors/ledwidget.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// The order is undefined, off, on, border; the four sets differ only in the last two.
const LEDWidget::Colors LEDWidget::colors{QColor(), QColor(0x20, 0x20, 0x20), QColor(0x00, 0xbf, 0xff), QColor(Qt::black)};
const LEDWidget::Colors LEDWidget::colorsPurple{QColor(), QColor(0x20, 0x20, 0x20), QColor(0xae, 0x37, 0xff), QColor(0x3c, 0x00, 0x64)};
const LEDWidget::Colors LEDWidget::colorsRed{QColor(), QColor(0x20, 0x20, 0x20), QColor(0xff, 0x20, 0x20), QColor(0x80, 0x20, 0x20)};
const LEDWidget::Colors LEDWidget::colorsGreen{QColor(), QColor(0x20, 0x20, 0x20), QColor(0x20, 0xff, 0x20), QColor(0x20, 0x80, 0x20)};

// The parameter hides the static set of the same name.
LEDWidget::LEDWidget(const Colors& colors, QWidget* parent)
  : QWidget(parent)
  , m_colors{colors}
{
  const QFontMetrics metrics = fontMetrics();
  setMinimumSize(4 * metrics.averageCharWidth(), (3 * metrics.height()) / 2);
}

void LEDWidget::setEnabled(bool value)
{
  if(m_enabled == value)
    return;
  m_enabled = value;
  update();
}

void LEDWidget::setState(State value)
{
  if(m_state == value)
    return;
  m_state = value;
  update();
}

void LEDWidget::setText(const QString& value)
{
  if(m_text == value)
    return;
  m_text = value;
  update();
}

void LEDWidget::paintEvent(QPaintEvent* /*event*/)
{
  const int w = width();
  const int h = height();
  const int mw = minimumWidth();
  const int mh = minimumHeight();
  const int averageCharWidth = fontMetrics().averageCharWidth();

  // The smaller ratio wins and never drops below 1. With a character width of 7 and a minimum of
  // 28 by 24, a widget of 56 by 72 gives min(2, 3) = 2, so yOffset is 12 and the lamp is 42 by 16
  // at x = 7.
  const double scale = std::max(1.0, std::min(static_cast<double>(w) / mw, static_cast<double>(h) / mh));
  const int yOffset = static_cast<int>((h - mh * scale) * 0.5);
  const int lampWidth = static_cast<int>(averageCharWidth * scale * 3.0);
  const int lampHeight = static_cast<int>(mh * scale / 3.0);
  const int x = (w - lampWidth) / 2;
  const int radius = lampHeight / 2;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  if(!m_text.isEmpty())
  {
    painter.setPen(palette().color(m_enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QFont font = painter.font();
    if(font.pointSize() > 0)
      font.setPointSize(std::max(1, static_cast<int>(font.pointSize() * scale)));
    else // a font sized in pixels has no point size to scale
      font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, yOffset + mh / 2), QPoint(w - 1, h - 1 - yOffset)), Qt::AlignCenter | Qt::TextSingleLine, m_text);
  }

  // One pixel down leaves room for the outer half of the border pen, which is 2 wide.
  const QRect lamp(x, yOffset + 1, lampWidth, lampHeight);
  switch(m_state)
  {
    case State::Off:
    case State::On:
    {
      QPainterPath path;
      path.addRoundedRect(lamp, radius, radius, Qt::AbsoluteSize);
      painter.fillPath(path, m_state == State::On ? m_colors.on : m_colors.off);
      break;
    }
    case State::Undefined:
      break;
  }
  // Drawn after the fill so that the outline lies on top of it.
  painter.setPen(QPen(m_colors.border, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(lamp, radius, radius, Qt::AbsoluteSize);
}

void LEDWidget::mousePressEvent(QMouseEvent* event)
{
  if(event->button() == Qt::LeftButton)
    m_mouseLeftButtonPressed = true;
}

void LEDWidget::mouseReleaseEvent(QMouseEvent* event)
{
  if(event->button() != Qt::LeftButton || !m_mouseLeftButtonPressed)
    return;
  // Reset before the position test: a release outside, which Qt still delivers to the pressed
  // widget, cancels the click.
  m_mouseLeftButtonPressed = false;
  if(rect().contains(event->position().toPoint()))
    Q_EMIT clicked();
}
