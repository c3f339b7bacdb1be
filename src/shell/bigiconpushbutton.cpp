/*
 * Lets the style paint an empty button, then draws the icon near the top and the text near the
 * bottom, both inset by the same margin.
 */
#include "shell/bigiconpushbutton.hpp"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

BigIconPushButton::BigIconPushButton(const QIcon& icon, const QString& text, QWidget* parent)
  : QPushButton(icon, text, parent)
{
  setMinimumSize(120, 120);
}

void BigIconPushButton::paintEvent(QPaintEvent* /*event*/)
{
  constexpr int iconSize = 64;
  // An eighth of the height: at the minimum of 120 the margin is 15, so the icon spans 15 to 79.
  const int margin = height() / 8;

  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  // the style draws frame, bevel, hover and focus; label and icon are ours
  QStyleOptionButton option;
  initStyleOption(&option);
  // Cleared only in this local copy; the button's own text() and icon() are still drawn below.
  option.text.clear();
  option.icon = QIcon();
  style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);

  const QPixmap pixmap = icon().pixmap(iconSize, iconSize, QIcon::Normal, QIcon::Off);
  painter.drawPixmap((width() - iconSize) / 2, margin, pixmap);

  QRect textRect = option.rect;
  textRect.setBottom(textRect.bottom() - margin);
  painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom, text());
}
