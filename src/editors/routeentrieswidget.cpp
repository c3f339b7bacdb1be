/*
 * Shows a route's entries as a painted list under a toolbar, with the form of the selected entry
 * beside it. A selection change chooses the page of the form stack by the entry's source. Forms
 * are built on first use and cached by the entry's address until the entry dies or the widget
 * goes. Removing only calls the route's method; the rows change when the model resets.
 */
#include "editors/routeentrieswidget.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QItemDelegate>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "editors/createform.hpp"
#include "editors/methodaction.hpp"
#include "editors/routeentriesmodel.hpp"
#include "foundation/theme.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "mirror/object.hpp"
#include "protocol/callmethod.hpp"

namespace
{

constexpr int emptyPage = 0;
//! Entries of this source are shown grey and can't be edited or removed.
constexpr unsigned sourceReadOnly = 2;
//! Entries of this source have a form of their own.
constexpr unsigned sourceEditable = 1;

// Paints one entry: a marker in the square at the row's left that joins the
// rows into one path (start cap, line, wait dot, end cap), then the block id.
class RouteEntriesListItemDelegate : public QItemDelegate
{
public:
  using QItemDelegate::QItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QPalette palette = QApplication::palette();
    const QColor foreground = palette.color(QPalette::Active, QPalette::Text);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);

    const QRect& rect = option.rect;
    const int left = rect.left();
    const int top = rect.top();
    const int height = rect.height();

    // The view uses one painter for its rows, so the pen, brush and font set here are restored at
    // the end.
    painter->save();
    if(option.state & QStyle::State_Selected)
      painter->fillRect(rect, palette.brush(QPalette::Highlight));

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(foreground);
    painter->setBrush(QBrush(foreground, Qt::SolidPattern));

    // The marker's sizes scale with the row height. At height 28, w is 12 and k is 6: the vertical
    // line is 28 - 24 = 4 wide, and the cross stroke is 28 - 12 = 16 wide and 4 high, starting 12
    // below the top.
    const int w = 3 * height / 7;
    const int k = 3 * height / 14;
    // strokes are filled exactly, without the pen's outline around them
    const QRect crossStroke(left + k, top + w, height - 2 * k, height - 2 * w);
    const QRect fullStroke(left + w, top, height - 2 * w, height);
    switch(index.data(RouteEntriesModel::PositionRole).toUInt())
    {
      case RouteEntriesModel::First:
        // The line starts at the cross stroke and runs to the row's bottom edge, where the next
        // row's line takes over. At height 28 it covers 12 to 28.
        painter->fillRect(QRect(left + w, top + w, height - 2 * w, height - w), foreground);
        painter->fillRect(crossStroke, foreground);
        break;

      case RouteEntriesModel::Middle:
        painter->fillRect(fullStroke, foreground);
        break;

      case RouteEntriesModel::MiddleWait:
      {
        // At height 28 the dot has radius 7, a diameter of half the row, and the line is painted
        // through it so the path stays joined.
        const qreal radius = height / 4.0;
        const qreal cx = (2 * left + height - 1) / 2;
        const qreal cy = (2 * top + height - 1) / 2;
        painter->drawEllipse(QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius));
        painter->fillRect(fullStroke, foreground);
        break;
      }
      case RouteEntriesModel::Last:
        // Mirrors the start cap: the line comes in from the top edge and stops at the lower edge
        // of the cross stroke, at 16 of 28.
        painter->fillRect(QRect(left + w, top, height - 2 * w, height - w), foreground);
        painter->fillRect(crossStroke, foreground);
        break;

      default:
        break;
    }

    // Set after the marker is painted, so a read-only entry has grey text while its part of the
    // path keeps the normal colour.
    if((index.data(RouteEntriesModel::SourceRole).toUInt() & 0xFF) == sourceReadOnly)
      painter->setPen(grey);
    // The text begins after the marker's square and a gap of an eighth of the height, 28 + 3 = 31
    // from the left at height 28, and may extend to the row's right edge.
    const int textLeft = left + height + height / 8;
    const QRect textRect(textLeft, top, (left + rect.width() - 1) - textLeft + 1, height);
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

void runBlockPicker(Method& addBlock, QWidget* parent)
{
  // the parent may go while the dialog runs, and the dialog with it
  QPointer<ObjectSelectListDialog> dialog = new ObjectSelectListDialog(addBlock, false, parent);
  dialog->exec();
  // If the parent took the dialog with it, the pointer is null by now and the delete does nothing.
  delete dialog;
}

RouteEntriesWidget::SelectBlock& selectBlockFunction()
{
  // One function shared by all widgets of this class, created on first use.
  static RouteEntriesWidget::SelectBlock function = runBlockPicker;
  return function;
}

}

void RouteEntriesWidget::setSelectBlock(SelectBlock select)
{
  // Calling an empty std::function throws, so the default picker is stored in its place.
  selectBlockFunction() = select ? std::move(select) : SelectBlock(runBlockPicker);
}

RouteEntriesWidget::RouteEntriesWidget(std::shared_ptr<Object> route, QWidget* parent)
  : QWidget(parent)
  , m_route{std::move(route)}
  , m_addBlock{m_route->getMethod(QStringLiteral("add_block"))}
  , m_remove{m_route->getMethod(QStringLiteral("remove"))}
  , m_list{new QListView(this)}
  , m_forms{new QStackedWidget(this)}
  , m_toolBar{new QToolBar(this)}
  , m_model{nullptr}
{
  if(m_addBlock)
  {
    m_addAction = new MethodAction(Theme::getIcon(QStringLiteral("add")), *m_addBlock,
      [this]()
      {
        // a copy: the picker may replace the function while it runs
        const SelectBlock select = selectBlockFunction();
        select(*m_addBlock, this);
      },
      this);
    m_toolBar->addAction(m_addAction);
  }
  if(m_remove)
  {
    m_removeAction = new MethodAction(Theme::getIcon(QStringLiteral("remove")), *m_remove, [this]() { removeCurrent(); }, this);
    // Nothing is selected yet; selectionChanged lifts this once an entry that may be removed is
    // chosen.
    m_removeAction->setForceDisabled(true);
    m_toolBar->addAction(m_removeAction);
  }

  m_list->setItemDelegate(new RouteEntriesListItemDelegate(m_list));
  m_model = new RouteEntriesModel(m_route, m_list);
  m_list->setModel(m_model);

  // Has to be the first page added, because emptyPage refers to index 0.
  m_forms->addWidget(new QWidget(m_forms));

  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
    [this](const QItemSelection& selected, const QItemSelection& /*deselected*/) { selectionChanged(selected); });
  // A model reset clears the selection without emitting selectionChanged, so a list that became
  // empty must disable the remove action here.
  connect(m_model, &QAbstractItemModel::modelReset, this,
    [this]()
    {
      if(m_model->rowCount() == 0)
        setRemoveForceDisabled(true);
    });

  auto* listLayout = new QVBoxLayout();
  listLayout->addWidget(m_toolBar);
  listLayout->addWidget(m_list);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(listLayout);
  layout->addWidget(m_forms);
}

// Left to the base class, the stack would be deleted only after the members, and the held entries
// with them, were destroyed.
RouteEntriesWidget::~RouteEntriesWidget()
{
  // the forms are bound to items of the entries held below; they go first
  delete m_forms;
  m_forms = nullptr;
  m_entryForms.clear();
}

void RouteEntriesWidget::setRemoveForceDisabled(bool disabled)
{
  if(m_removeAction)
    m_removeAction->setForceDisabled(disabled);
}

void RouteEntriesWidget::removeCurrent()
{
  const QModelIndex current = m_list->currentIndex();
  if(!current.isValid() || !m_remove)
    return;
  if(const std::shared_ptr<Object> entry = m_model->getObject(current.row()))
    callMethod(*m_remove, nullptr, entry);
}

void RouteEntriesWidget::selectionChanged(const QItemSelection& selected)
{
  // The argument is the change, not the whole selection. In the list's default single selection
  // mode it is empty when the row was deselected and no other took its place.
  if(selected.indexes().isEmpty())
  {
    m_forms->setCurrentIndex(emptyPage);
    setRemoveForceDisabled(true);
    return;
  }

  const QModelIndex index = selected.indexes().first();
  const unsigned source = index.data(RouteEntriesModel::SourceRole).toUInt();
  if(source == sourceEditable)
  {
    QWidget* entryForm = nullptr;
    if(const std::shared_ptr<Object> entry = m_model->getObject(index.row()))
      entryForm = form(entry);
    if(entryForm)
      m_forms->setCurrentWidget(entryForm);
    else
      m_forms->setCurrentIndex(emptyPage);
    setRemoveForceDisabled(m_model->rowCount() == 0);
  }
  else if(source == sourceReadOnly)
  {
    m_forms->setCurrentIndex(emptyPage);
    setRemoveForceDisabled(true);
  }
  else
  {
    // Any other source, 0 included, has no form here, but its entry may still be removed.
    m_forms->setCurrentIndex(emptyPage);
    setRemoveForceDisabled(m_model->rowCount() == 0);
  }
}

QWidget* RouteEntriesWidget::form(const std::shared_ptr<Object>& entry)
{
  // A null form is cached as well, so createFormWidget is asked once for an entry that has none.
  if(auto it = m_entryForms.find(entry.get()); it != m_entryForms.end())
    return it->second.form;

  QWidget* entryForm = createFormWidget(*entry, this);
  if(entryForm)
  {
    // The lambda holds the plain address: a shared pointer in it would be stored in the entry's
    // own connection and keep the entry alive.
    Object* key = entry.get();
    connect(entry.get(), &Object::dead, this, [this, key]() { dropForm(key); });
    m_forms->addWidget(entryForm);
  }
  // The entry stays held with its form: a form must never outlive the items
  // it edits, and its key must not be taken by a new object at that address.
  m_entryForms.emplace(entry.get(), EntryForm{entry, entryForm});
  return entryForm;
}

void RouteEntriesWidget::dropForm(Object* entry)
{
  auto it = m_entryForms.find(entry);
  if(it == m_entryForms.end())
    return;
  QWidget* entryForm = it->second.form;
  // the entry is released only after its form is gone
  const std::shared_ptr<Object> keep = std::move(it->second.entry);
  // Erased before the form is deleted, so the map never holds a pointer to a deleted form.
  m_entryForms.erase(it);
  if(entryForm)
  {
    // Without this the stack would pick another page by itself and could show the form of an entry
    // that is not selected.
    if(m_forms->currentWidget() == entryForm)
      m_forms->setCurrentIndex(emptyPage);
    delete entryForm;
  }
}
