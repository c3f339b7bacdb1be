/*
 * Paints a one-line message in a rounded, coloured box. The setters store the type and the bounded
 * text and repaint only when something changed; setColors turns the type into the three colours
 * that paintEvent reads.
 */
#include "editors/alertwidget.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "foundation/boundedtext.hpp"

AlertWidget::AlertWidget(QWidget* parent)
  : QWidget(parent)
{
  setMinimumWidth(100);
  setMinimumHeight(static_cast<int>(std::lround(1.25 * fontMetrics().height())));
  // error() sets the type that is already the default, so setType returns early there and the
  // colours come from this call.
  setColors();
}

AlertWidget* AlertWidget::error(const QString& text, QWidget* parent)
{
  auto* alert = new AlertWidget(parent);
  alert->setType(Type::Error);
  alert->setText(text);
  return alert;
}

void AlertWidget::setType(Type type)
{
  if(m_type == type)
    return;
  m_type = type;
  setColors();
  repaint();
}

void AlertWidget::setText(const QString& text)
{
  const QString shown = BoundedText::line(text);
  if(m_text == shown)
    return;
  m_text = shown;
  repaint();
}

void AlertWidget::setColors()
{
  switch(m_type)
  {
    case Type::Error:
      m_fillColor = Qt::gray;
      m_borderColor = Qt::red;
      m_textColor = Qt::red;
      break;
  }
}

void AlertWidget::paintEvent(QPaintEvent* /*event*/)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, width(), height()), 7, 7, Qt::AbsoluteSize);
  painter.fillPath(path, QBrush(m_fillColor));
  painter.setPen(m_borderColor);
  painter.drawPath(path);

  // drawn by the painter, so server text is never read as markup; a long
  // text is clipped at the right margin
  painter.setPen(m_textColor);
  // Five pixels stay free on each side: a width of 100 leaves 90 for the text.
  painter.drawText(QRect(5, 0, width() - 10, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
