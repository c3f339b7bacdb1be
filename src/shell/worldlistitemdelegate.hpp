#pragma once

#include <QIcon>
#include <QItemDelegate>
#include <QRect>
#include <array>
#include <optional>

class QListView;

// Paints one stored world of the world list (icon, name, uuid) with its
// delete and duplicate icons, and turns clicks on those icons into signals.
class WorldListItemDelegate : public QItemDelegate
{
  Q_OBJECT

public:
  enum class Action
  {
    Delete = 1,
    Duplicate = 2,
  };

  //! Painted and hit-tested in this order, from the right end of the row.
  static constexpr std::array<Action, 2> actions{Action::Delete, Action::Duplicate};

  explicit WorldListItemDelegate(QListView* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  QRect actionIconRect(Action action, const QStyleOptionViewItem& option) const;
  QString actionToolTip(Action action) const;
  QIcon actionIcon(Action action) const;

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

Q_SIGNALS:
  void deleteClicked(const QModelIndex& index);
  void duplicateClicked(const QModelIndex& index);

private:
  //! The action whose icon contains the point, if any.
  std::optional<Action> actionAt(const QPoint& point, const QStyleOptionViewItem& option) const;
};
