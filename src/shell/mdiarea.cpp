/*
 * Paints an emblem in the area's background and keeps a row of buttons centred near its top. Each
 * button is paired with the action it triggers, and the row is laid out again when a button is
 * added or removed or the width changes.
 */
#include "shell/mdiarea.hpp"

#include <QAction>
#include <QPainter>
#include <QResizeEvent>
#include <QSvgRenderer>
#include <algorithm>

#include "shell/bigiconpushbutton.hpp"

namespace
{
constexpr int buttonSpacing = 20;
constexpr int buttonTop = 20;
constexpr qreal emblemMinimumSide = 64.0;
}

MdiArea::MdiArea(QWidget* parent)
  : QMdiArea(parent)
  , m_backgroundRenderer{new QSvgRenderer(QStringLiteral(":/backgroundimage.svg"), this)}
{
}

void MdiArea::addBackgroundAction(QAction* action)
{
  auto* button = new BigIconPushButton(action->icon(), action->text(), this);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // A child created after its parent became visible stays hidden until it is shown explicitly.
  button->show();
  m_backgroundActions.append({action, button});
  updateButtonPositions();
}

void MdiArea::removeBackgroundAction(QAction* action)
{
  auto it = std::find_if(m_backgroundActions.begin(), m_backgroundActions.end(),
    [action](const auto& entry) { return entry.first == action; });
  if(it == m_backgroundActions.end())
    return;
  // Deleting the button also takes it out of the area's children; the action belongs to others and
  // stays.
  delete it->second;
  m_backgroundActions.erase(it);
  updateButtonPositions();
}

void MdiArea::updateButtonPositions()
{
  if(m_backgroundActions.isEmpty())
    return;

  // Three buttons 100 wide take 2 * 20 + 300 = 340, so in an area 1000 wide they start at x 330,
  // 450 and 570. A row wider than the area starts at a negative x and sticks out on both sides.
  int total = buttonSpacing * (static_cast<int>(m_backgroundActions.size()) - 1);
  for(const auto& entry : m_backgroundActions)
    total += entry.second->width();

  int x = (width() - total) / 2;
  for(const auto& entry : m_backgroundActions)
  {
    entry.second->move(x, buttonTop);
    x += entry.second->width() + buttonSpacing;
  }
}

QList<BigIconPushButton*> MdiArea::backgroundButtons() const
{
  QList<BigIconPushButton*> buttons;
  for(const auto& entry : m_backgroundActions)
    buttons.append(entry.second);
  return buttons;
}

void MdiArea::paintEvent(QPaintEvent* event)
{
  QMdiArea::paintEvent(event);

  // A scroll area's content is drawn on its viewport, not on the widget itself. The base class
  // goes first, as its background would cover the emblem.
  QPainter painter(viewport());
  m_backgroundRenderer->render(&painter, emblemRect(viewport()->size()));
}

QRectF MdiArea::emblemRect(const QSize& viewport)
{
  const qreal w = viewport.width();
  const qreal h = viewport.height();
  // For 900 x 600 the side is 600 / 1.5 = 400, placed at (250, 100). Below the minimum the square
  // may exceed the viewport, with a negative origin.
  const qreal side = std::max(std::min(w, h) / 1.5, emblemMinimumSide);
  return QRectF((w - side) * 0.5, (h - side) * 0.5, side, side);
}

void MdiArea::resizeEvent(QResizeEvent* event)
{
  QMdiArea::resizeEvent(event);
  // The buttons' top is fixed, so a change of height alone moves nothing.
  if(event->size().width() != event->oldSize().width())
    updateButtonPositions();
}
