/*
 * Draws a turning ring of spokes from a timer and can block its parent meanwhile. start()
 * positions, shows and raises the widget, disables the parent if asked to and runs the timer; each
 * tick moves m_currentSpoke on and repaints. stop() and the destructor both end in
 * restoreParent(), which acts only if m_parentDisabled says this spinner did the disabling.
 */
#include "editors/waitingspinnerwidget.hpp"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace
{
constexpr int spokeCount = 12;
constexpr int innerRadius = 8;
constexpr int spokeLength = 8;
constexpr int spokeWidth = 3;
constexpr int spinnerSize = 2 * (innerRadius + spokeLength + spokeWidth);
//! One turn a second.
constexpr int stepInterval = 1000 / spokeCount;
//! Share of the ring behind the brightest spoke that fades out.
constexpr double trail = 0.7;
constexpr double minimumOpacity = 0.15;
}

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget* parent, bool centerOnParent, bool disableParentWhenSpinning)
  : QWidget(parent)
  , m_centerOnParent{centerOnParent}
  , m_disableParentWhenSpinning{disableParentWhenSpinning}
{
  setFixedSize(spinnerSize, spinnerSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  m_timer.setInterval(stepInterval);
  connect(&m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::advance);
  if(parent)
    parent->installEventFilter(this);
  // An explicit hide keeps the spinner hidden when its parent is shown later; without it a child
  // appears along with its parent.
  hide();
}

WaitingSpinnerWidget::~WaitingSpinnerWidget()
{
  m_timer.stop();
  restoreParent();
}

void WaitingSpinnerWidget::start()
{
  updatePosition();
  show();
  raise();
  // A parent that is already disabled is left alone and not recorded, so stop() won't enable a
  // widget that something else had disabled. A second start() while spinning skips this too.
  if(m_disableParentWhenSpinning && !m_parentDisabled && parentWidget() && !parentWidget()->testAttribute(Qt::WA_Disabled))
  {
    parentWidget()->setEnabled(false);
    m_parentDisabled = true;
  }
  if(!m_timer.isActive())
  {
    m_currentSpoke = 0;
    m_timer.start();
  }
}

void WaitingSpinnerWidget::stop()
{
  m_timer.stop();
  hide();
  restoreParent();
}

void WaitingSpinnerWidget::restoreParent()
{
  if(!m_parentDisabled)
    return;
  m_parentDisabled = false;
  QWidget* parent = parentWidget();
  // while a dying parent deletes its children, its child list no longer holds
  // this one; such a parent is not touched
  if(parent && parent->children().contains(this))
    parent->setEnabled(true);
}

void WaitingSpinnerWidget::advance()
{
  m_currentSpoke = (m_currentSpoke + 1) % spokeCount;
  update();
}

void WaitingSpinnerWidget::updatePosition()
{
  if(m_centerOnParent && parentWidget())
    move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
}

bool WaitingSpinnerWidget::eventFilter(QObject* watched, QEvent* event)
{
  if(watched == parentWidget() && event->type() == QEvent::Resize)
    updatePosition();
  return QWidget::eventFilter(watched, event);
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent* /*event*/)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);

  // the active colours, as the spinner is disabled along with its parent
  const QColor color = palette().color(QPalette::Active, QPalette::WindowText);
  for(int i = 0; i < spokeCount; ++i)
  {
    // distance behind the brightest spoke, in spokes
    const int behind = (m_currentSpoke - i + spokeCount) % spokeCount;
    // With 12 spokes the divisor is 8.4: the brightest spoke has opacity 1, the one 4 behind about
    // 0.52, and from 8 behind on the minimum of 0.15 holds.
    const double fade = behind / (spokeCount * trail);
    QColor spokeColor = color;
    spokeColor.setAlphaF(static_cast<float>(std::max(minimumOpacity, 1.0 - fade)));

    // Each spoke is drawn along the x axis and turned into place, spoke 3 by 90 degrees; save and
    // restore keep the rotations from adding up.
    painter.save();
    painter.rotate(360.0 * i / spokeCount);
    painter.setPen(Qt::NoPen);
    painter.setBrush(spokeColor);
    painter.drawRoundedRect(QRectF(innerRadius, -spokeWidth / 2.0, spokeLength, spokeWidth), spokeWidth / 2.0, spokeWidth / 2.0);
    painter.restore();
  }
}
