/*
 * Draws a property's value as two circles and turns clicks and keys into requests for a new one.
 * The widget holds no copy of the value: value() reads the property at each paint and toggle, and
 * setValue only sends a request, so the circles change when valueChanged triggers a repaint. Mouse
 * input takes two steps, the press storing its position and the release deciding whether it was a
 * click.
 */
#include "editors/propertypairoutputaction.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "editors/editorsupport.hpp"
#include "mirror/property.hpp"

PropertyPairOutputAction::PropertyPairOutputAction(Property& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_writer{*this, property}
{
  setFocusPolicy(Qt::StrongFocus);
  Editor::applyItemState(*this, m_property);

  connect(&m_property, &BaseProperty::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setEnabled(value.toBool());
    });
}

PropertyPairOutputAction::~PropertyPairOutputAction() = default;

PairOutputAction PropertyPairOutputAction::value() const
{
  // The inner cast keeps the low 8 bits, so 257 would read as 1.
  return static_cast<PairOutputAction>(static_cast<uint8_t>(m_property.toInt64()));
}

std::pair<QRect, QRect> PropertyPairOutputAction::outputRects() const
{
  // With width 100 and height 20, half is 50: the first square covers x 29 to 48, the second 51 to
  // 70.
  const int h = height();
  const int half = width() / 2;
  return {QRect(half - h - 1, 0, h, h), QRect(half + 1, 0, h, h)};
}

void PropertyPairOutputAction::mousePressEvent(QMouseEvent* event)
{
  if(event->button() == Qt::LeftButton)
  {
    m_pressPosition = event->position().toPoint();
    m_pressPending = true;
  }
}

void PropertyPairOutputAction::mouseReleaseEvent(QMouseEvent* event)
{
  // A release counts only after a left press on this widget, and clearing the flag makes each
  // press count once.
  if(event->button() != Qt::LeftButton || !m_pressPending)
    return;
  m_pressPending = false;
  // a press that wanders off its circle is no click
  const QPoint release = event->position().toPoint();
  const auto [first, second] = outputRects();
  if(first.contains(m_pressPosition) && first.contains(release))
    toggleValue(PairOutputAction::First);
  else if(second.contains(m_pressPosition) && second.contains(release))
    toggleValue(PairOutputAction::Second);
}

void PropertyPairOutputAction::keyPressEvent(QKeyEvent* event)
{
  switch(event->key())
  {
    case Qt::Key_Space:
    case Qt::Key_Enter:
      toggleValue();
      break;
    case Qt::Key_1:
    case Qt::Key_R:
      toggleValue(PairOutputAction::First);
      break;
    case Qt::Key_2:
    case Qt::Key_G:
      toggleValue(PairOutputAction::Second);
      break;
    default:
      QWidget::keyPressEvent(event);
      break;
  }
}

void PropertyPairOutputAction::paintEvent(QPaintEvent* /*event*/)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const QColor textColor = palette().color(QPalette::Active, QPalette::WindowText);
  const QColor offColor = palette().color(QPalette::Disabled, QPalette::WindowText);
  const PairOutputAction current = value();
  const auto [first, second] = outputRects();

  QPen pen = painter.pen();
  pen.setWidth(2);
  painter.setBrush(Qt::NoBrush);
  auto drawOutput = [&](const QRect& square, PairOutputAction output, const QColor& color, const QString& letter)
  {
    // The value is compared with one output at a time, so at most one circle is lit and None
    // lights neither.
    const bool on = current == output;
    pen.setColor(on ? color : offColor);
    painter.setPen(pen);
    // Moved in by 2 pixels so that the 2-pixel pen stays inside the square.
    painter.drawEllipse(square.adjusted(2, 2, -2, -2));
    painter.setPen(on ? textColor : offColor);
    painter.drawText(square, Qt::AlignCenter, letter);
  };
  drawOutput(first, PairOutputAction::First, Qt::red, QStringLiteral("R"));
  drawOutput(second, PairOutputAction::Second, Qt::green, QStringLiteral("G"));
}

void PropertyPairOutputAction::setValue(PairOutputAction value)
{
  m_writer.writeInt64(static_cast<int64_t>(value));
}

void PropertyPairOutputAction::toggleValue()
{
  switch(value())
  {
    case PairOutputAction::None:
      setValue(PairOutputAction::First);
      break;
    case PairOutputAction::First:
      setValue(PairOutputAction::Second);
      break;
    // Second ends the cycle here, and a value outside the three also goes back to None.
    default:
      setValue(PairOutputAction::None);
      break;
  }
}

void PropertyPairOutputAction::toggleValue(PairOutputAction value)
{
  // With First set, asking for First writes None and asking for Second writes Second. The this->
  // is needed because the parameter hides the method.
  setValue(this->value() == value ? PairOutputAction::None : value);
}
