/*
 * Adapts the stacked object list to interfaces: the widget sets the texts, adds a wizard entry to
 * the create menu and installs the delegate that draws the rows. The delegate keeps no data of its
 * own; it reads the row's cells from the model on each paint and derives the class icon, the state
 * text and the state icon from them.
 */
#include "lists/interfacelistwidget.hpp"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <cmath>

#include "editors/methodicon.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "shell/mainwindow.hpp"

InterfaceListWidget::InterfaceListWidget(const ObjectPtr& object, QWidget* parent)
  : StackedObjectListWidget(object, parent)
{
  // The view is given as parent because setItemDelegate() does not take ownership.
  listView()->setItemDelegate(new InterfaceListItemDelegate(listView()));
  m_listEmptyLabel->setText(Locale::tr(QStringLiteral("interface_list:list_is_empty")));
  if(m_createButton)
    m_createButton->setToolTip(Locale::tr(QStringLiteral("interface_list:create")));
  if(m_createMenu)
  {
    m_createMenu->addSeparator();
    QAction* wizard = m_createMenu->addAction(Theme::getIcon(QStringLiteral("wizard")), Locale::tr(QStringLiteral("list:setup_using_wizard")) + QStringLiteral("..."));
    connect(wizard, &QAction::triggered, this,
      []()
      {
        if(MainWindow::instance)
          MainWindow::instance->showAddInterfaceWizard();
      });
  }
}

// Lets through ASCII letters, digits and underscores only. "a_1" is looked up as
// "interface_state.a_1", while "../a" returns a null string before a path is built.
QString InterfaceListItemDelegate::stateIconFile(const QString& state)
{
  // the state comes from the server: it must not reach into another folder
  if(state.isEmpty())
    return {};
  for(const QChar c : state)
    if(!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
      return {};
  return Theme::getIconFile(QStringLiteral("interface_state.") + state);
}

QSize InterfaceListItemDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
  // The height is iconSize plus the 5 pixel margins used by paint(): 5 + 40 + 5. Change them
  // together.
  return QSize(-1, 50);
}

void InterfaceListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QAbstractItemModel* model = index.model();
  const int row = index.row();
  const auto cell = [model, row](int column) { return model->data(model->index(row, column), Qt::DisplayRole).toString(); };
  const QString id = QStringLiteral("#") + cell(0);
  const QString name = cell(1);
  const QString state = cell(2);
  const QString classId = cell(3);
  const QPalette palette = QApplication::palette();

  const QRect& r = option.rect;
  const int x1 = r.left();
  const int y1 = r.top();
  const int x2 = r.right();
  const int y2 = r.bottom();
  const int left = x1 + 5;
  const int top = y1 + 5;
  const int right = x2 - 5;
  const int bottom = y2 - 5;
  // For a row of 50 pixels starting at 0, top is 5 and bottom 44, so height is 40, mid is 25 and
  // both text lines get 20 pixels.
  const int height = bottom - top + 1;
  const int half = height / 2;
  const int mid = top + half;
  const int lowerHeight = bottom - mid + 1;
  const int upperHeight = height - half;

  painter->save();
  int x = left;
  const QIcon icon = Theme::getIconForClassId(classId);
  if(!icon.isNull())
  {
    painter->drawPixmap(left + (height - iconSize) / 2, top + (height - iconSize) / 2, icon.pixmap(iconSize, iconSize, QIcon::Normal));
    // The icon occupies a square as wide as the card is high, followed by a gap of 10; without an
    // icon the text starts at the left margin.
    x = left + height + 10;
  }

  painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
  painter->drawText(QRect(x, mid, right - x + 1, lowerHeight), Qt::AlignLeft | Qt::AlignVCenter, id);
  painter->setPen(palette.color(QPalette::Active, QPalette::Text));
  painter->drawText(QRect(x, top, right - x + 1, upperHeight), Qt::AlignLeft | Qt::AlignVCenter, name);

  // a row whose cells have not come yet has no state to name
  const QString stateText = state.isEmpty() ? QString() : Locale::tr(QStringLiteral("interface_state:") + state);
  QRectF bounds;
  // Drawn before the state icon because bounds returns the space the text really took, and the
  // icon is placed to the left of it.
  painter->drawText(QRectF(left, mid, right - left + 1, lowerHeight), Qt::AlignRight | Qt::AlignVCenter, stateText, &bounds);
  const int textWidth = static_cast<int>(std::ceil(bounds.width()));
  // The 21 pixels are the 16 of the icon and a gap of 5. The vertical term centres it in the lower
  // half: (16 - 20) / 2 = -2 puts it 2 pixels below mid.
  if(const QString file = stateIconFile(state); !file.isEmpty())
    painter->drawPixmap(right - textWidth - 21, mid - (stateIconSize - lowerHeight) / 2, QIcon(file).pixmap(stateIconSize, stateIconSize));

  painter->setPen(QColor(128, 128, 128, 48));
  painter->drawLine(x1, y2, x2, y2);
  painter->restore();
}
