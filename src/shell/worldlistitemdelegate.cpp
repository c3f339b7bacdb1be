/*
 * Draws a world's row and makes two areas of it act as buttons without creating widgets for them.
 * actionIconRect() alone decides where the icons are: paint() draws there, and actionAt() tests
 * points against it for clicks, cursor and tooltips, so picture and hit area stay together. The
 * delegate works from the option and index it is handed, and reports a click by signal, leaving
 * the action itself to the receiver.
 */
#include "shell/worldlistitemdelegate.hpp"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QToolTip>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"

namespace
{
// The row height is the world icon plus a margin above and below: 40 + 2 * 5 = 50. Change the
// three together, or the icon is no longer centred without an offset.
constexpr int rowHeight = 50;
constexpr int margin = 5;
constexpr int iconSize = 40;
constexpr int actionIconSize = 24;
constexpr int actionIconStep = actionIconSize + margin;
constexpr int textGap = 10;
// An alpha of 48 out of 255 lets the row's background, highlighted or not, show through the line.
const QColor separatorColor(128, 128, 128, 48);
}

WorldListItemDelegate::WorldListItemDelegate(QListView* parent)
  : QItemDelegate(parent)
{
}

void WorldListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  // the row reads both columns of its model row; the view shows only column 0
  const auto* view = qobject_cast<const QListView*>(parent());
  // Without a list view as parent the index's own model serves; both know the same row number.
  const QAbstractItemModel* model = view ? view->model() : index.model();
  if(!model)
    return;
  const QString name = model->index(index.row(), 0).data(Qt::DisplayRole).toString();
  const QString uuid = model->index(index.row(), 1).data(Qt::DisplayRole).toString();

  const QRect& r = option.rect;
  const int left = r.left() + margin;
  const int top = r.top() + margin;
  const int right = r.right() - margin;
  const int bottom = r.bottom() - margin;
  // QRect::bottom() is the last pixel inside, hence the + 1. A row from 0 to 49 gives top 5,
  // bottom 44 and h 40.
  const int h = bottom - top + 1;

  // The view uses one painter for many rows, so pen changes must not leak into the next one.
  painter->save();

  const QPalette palette = QGuiApplication::palette();
  if(option.state & QStyle::State_Selected)
    painter->fillRect(r, palette.brush(palette.currentColorGroup(), QPalette::Highlight));

  QTextOption textOption;
  textOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  const int offset = (h - iconSize) / 2;
  const QPixmap world = QIcon(Theme::getIconFile(QStringLiteral("world"))).pixmap(iconSize, iconSize, QIcon::Normal, QIcon::Off);
  painter->drawPixmap(left + offset, top + offset, world);

  const int x = left + h + textGap;
  const int width = right - x + 1;
  // The name takes the upper half and the uuid the rest; subtracting instead of halving twice
  // keeps the odd pixel when h is odd.
  const int half = h / 2;
  const int textHeight = h - half;

  painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
  painter->drawText(QRectF(x, top + half, width, textHeight), uuid, textOption);
  painter->setPen(palette.color(QPalette::Active, QPalette::Text));
  painter->drawText(QRectF(x, top, width, textHeight), name, textOption);

  painter->setPen(QPen(separatorColor, 1));
  painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

  for(Action action : actions)
  {
    const QPixmap pixmap = actionIcon(action).pixmap(actionIconSize, actionIconSize, QIcon::Normal, QIcon::Off);
    painter->drawPixmap(QRectF(actionIconRect(action, option)), pixmap, QRectF(pixmap.rect()));
  }

  painter->restore();
}

QSize WorldListItemDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
  return {-1, rowHeight};
}

QRect WorldListItemDelegate::actionIconRect(Action action, const QStyleOptionViewItem& option) const
{
  // The enum values serve as positions counted from the right, so they must start at 1 and have no
  // gaps. In a row spanning x 0 to 399, Delete starts at 400 - 29 = 371 and ends at 394, five
  // pixels before the edge; Duplicate starts at 342. With a height of 50, y is (49 - 23) / 2 = 13.
  const QRect& r = option.rect;
  const int x = r.right() + 1 - actionIconStep * static_cast<int>(action);
  const int y = r.top() + (r.bottom() - r.top() - (actionIconSize - 1)) / 2;
  return {x, y, actionIconSize, actionIconSize};
}

QString WorldListItemDelegate::actionToolTip(Action action) const
{
  switch(action)
  {
    case Action::Delete:
      return Locale::tr(QStringLiteral("qtapp.world_list_dialog:delete_world"));
    case Action::Duplicate:
      return Locale::tr(QStringLiteral("qtapp.world_list_dialog:duplicate_world"));
  }
  // Reached only with a value outside the enum. As the switch has no default, compilers can warn
  // when a new Action is not handled.
  return {};
}

QIcon WorldListItemDelegate::actionIcon(Action action) const
{
  switch(action)
  {
    case Action::Delete:
      return QIcon(Theme::getIconFile(QStringLiteral("delete")));
    case Action::Duplicate:
      return QIcon(Theme::getIconFile(QStringLiteral("world_duplicate")));
  }
  return {};
}

std::optional<WorldListItemDelegate::Action> WorldListItemDelegate::actionAt(const QPoint& point, const QStyleOptionViewItem& option) const
{
  // Point and option.rect are both in viewport coordinates, so no mapping is needed.
  for(Action action : actions)
    if(actionIconRect(action, option).contains(point))
      return action;
  return std::nullopt;
}

bool WorldListItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
  switch(event->type())
  {
    case QEvent::MouseMove:
    {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      // The cursor belongs to the whole view, so it has to be unset again as soon as the pointer
      // leaves an icon.
      if(auto* widget = const_cast<QWidget*>(option.widget))
      {
        if(actionAt(pos, option))
          widget->setCursor(Qt::PointingHandCursor);
        else
          widget->unsetCursor();
      }
      return QItemDelegate::editorEvent(event, model, option, index);
    }
    case QEvent::MouseButtonRelease:
    {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      if(auto action = actionAt(pos, option))
      {
        if(*action == Action::Delete)
          Q_EMIT deleteClicked(index);
        else
          Q_EMIT duplicateClicked(index);
        // Reports the release as handled, so the base class does not process it too.
        return true;
      }
      return QItemDelegate::editorEvent(event, model, option, index);
    }
    default:
      return QItemDelegate::editorEvent(event, model, option, index);
  }
}

bool WorldListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
  if(auto action = actionAt(event->pos(), option))
  {
    QToolTip::showText(event->globalPos(), actionToolTip(*action));
    return true;
  }
  // Off the icons the usual tooltip handling applies, which shows the model's tooltip text if it
  // has one.
  return QAbstractItemDelegate::helpEvent(event, view, option, index);
}
