/*
 * Shows an object's ordered items as a list of ids beside a stack holding one editor per distinct
 * id. A change of the items property runs itemsChanged, which first makes and deletes editors and
 * then has updateListItems rebuild the rows. Selecting a row runs currentRowChanged, which raises
 * that item's editor and adjusts the move actions. The toolbar only calls the object's methods;
 * the list follows when the property changes.
 */
#include "editors/itemseditwidget.hpp"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "editors/methodaction.hpp"
#include "editors/objecteditwidget.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

namespace
{
QWidget* objectEditor(const QString& id, QWidget* parent)
{
  return new ObjectEditWidget(id, parent);
}

ItemsEditWidget::ItemEditorFactory& itemEditorFactory()
{
  // Built on first use and shared by all widgets of this class, so it can be replaced before one
  // exists; editors already made stay as they are.
  static ItemsEditWidget::ItemEditorFactory factory = objectEditor;
  return factory;
}

QString rowId(const QListWidgetItem& row)
{
  return row.data(Qt::UserRole).toString();
}
}

void ItemsEditWidget::setItemEditorFactory(ItemEditorFactory factory)
{
  itemEditorFactory() = factory ? std::move(factory) : ItemEditorFactory(objectEditor);
}

ItemsEditWidget::ItemsEditWidget(const ObjectPtr& object, QWidget* parent)
  : AbstractEditWidget(object, parent)
{
  buildForm();
}

ItemsEditWidget::ItemsEditWidget(const QString& id, QWidget* parent)
  : AbstractEditWidget(id, parent)
{
}

ItemsEditWidget::~ItemsEditWidget() = default;

void ItemsEditWidget::buildForm()
{
  setObjectWindowTitle();
  Theme::setWindowIcon(*this, m_object->classId());

  m_items = m_object->getObjectVectorProperty(QStringLiteral("items"));
  if(!m_items)
    return;
  Method* create = m_object->getMethod(QStringLiteral("create"));
  Method* remove = m_object->getMethod(QStringLiteral("delete"));
  Method* moveUp = m_object->getMethod(QStringLiteral("move_up"));
  Method* moveDown = m_object->getMethod(QStringLiteral("move_down"));

  m_toolBar = new QToolBar(this);
  m_list = new QListWidget(this);
  // rows of one line each: the view need not measure every one of them
  m_list->setUniformItemSizes(true);
  m_stack = new QStackedWidget(this);

  auto icon = [](const char* name) { return QIcon(Theme::getIconFile(QLatin1String(name))); };
  auto itemAction = [this, &icon](Method* method, const char* iconName)
  {
    // The object may lack the method; the null returned here is why later code tests the action
    // pointers.
    if(!method)
      return static_cast<MethodAction*>(nullptr);
    // These methods take the item's id, which a plain MethodAction would not pass, so the function
    // looks up the current row when triggered.
    auto* action = new MethodAction(icon(iconName), *method, [this, method]() { callWithCurrentItem(*method); }, this);
    m_toolBar->addAction(action);
    return action;
  };
  if(create)
  {
    m_createAction = new MethodAction(icon("add"), *create, this);
    m_toolBar->addAction(m_createAction);
  }
  m_deleteAction = itemAction(remove, "delete");
  m_moveUpAction = itemAction(moveUp, "up");
  m_moveDownAction = itemAction(moveDown, "down");

  auto* left = new QVBoxLayout();
  left->addWidget(m_toolBar);
  left->addWidget(m_list);
  auto* layout = new QHBoxLayout();
  layout->addLayout(left);
  layout->addWidget(m_stack);
  setLayout(layout);

  connect(m_items, &BaseProperty::valueChanged, this, &ItemsEditWidget::itemsChanged);
  itemsChanged();
  connect(m_list, &QListWidget::currentItemChanged, this, &ItemsEditWidget::currentRowChanged);
  // the first build made a row current before the list was followed
  currentRowChanged();
}

void ItemsEditWidget::itemsChanged()
{
  // a server may list any number of items: the first ones get their editor
  // now, the others when their row becomes current
  const QStringList ids = m_items->objectIds();
  QSet<QString> listed;
  listed.reserve(ids.size());
  for(const QString& id : ids)
  {
    // Distinct ids are counted after insertion: the 64th still gets its editor, the 65th waits,
    // and a repeated id uses up no place.
    listed.insert(id);
    if(listed.size() <= eagerEditorCount)
      editorOf(id);
  }
  // keys() returns a copy, so taking entries out does not disturb the loop. Deleting the shown
  // editor makes the stack move on to another one.
  for(const QString& id : m_editors.keys())
    if(!listed.contains(id))
      delete m_editors.take(id);
  updateListItems();
}

void ItemsEditWidget::updateListItems()
{
  m_list->clear();
  // one insertion for all rows: a row at a time costs the view a pass each
  const QStringList ids = m_items->objectIds();
  QStringList texts;
  texts.reserve(ids.size());
  for(const QString& id : ids)
    texts.append(BoundedText::line(id));
  m_list->addItems(texts);
  {
    // rows the view has not laid out yet: it reads their data when it paints
    const QSignalBlocker quiet(m_list->model());
    // The visible text went through BoundedText::line, so the exact id is kept apart for rowId to
    // return.
    for(qsizetype i = 0; i < ids.size(); ++i)
      m_list->item(static_cast<int>(i))->setData(Qt::UserRole, ids[i]);
  }

  // The shown editor carries the selection across the rebuild: if b is shown and a, b, c becomes
  // b, a, c, the current row goes from 1 to 0. Of several rows with the same id the first is
  // taken.
  if(QWidget* shown = m_stack->currentWidget())
  {
    const QString id = m_editors.key(shown);
    for(int i = 0; i < m_list->count(); ++i)
      if(rowId(*m_list->item(i)) == id)
      {
        m_list->setCurrentRow(i);
        break;
      }
  }

  if(m_deleteAction)
    m_deleteAction->setForceDisabled(m_list->count() == 0);
}

QWidget* ItemsEditWidget::editorOf(const QString& id)
{
  // an id listed twice shares its editor
  if(QWidget* editor = m_editors.value(id, nullptr))
    return editor;
  QWidget* editor = itemEditorFactory()(id, m_stack);
  m_stack->addWidget(editor);
  m_editors.insert(id, editor);
  return editor;
}

void ItemsEditWidget::callWithCurrentItem(Method& method)
{
  if(const QListWidgetItem* row = m_list->currentItem())
    method.call(rowId(*row));
}

void ItemsEditWidget::currentRowChanged()
{
  const QListWidgetItem* current = m_list->currentItem();
  // Also reached while updateListItems clears the list. The stack must keep its widget here, since
  // the rebuild reads it afterwards to find the row to select.
  if(!current)
  {
    if(m_moveUpAction)
      m_moveUpAction->setForceDisabled(true);
    if(m_moveDownAction)
      m_moveDownAction->setForceDisabled(true);
    return;
  }
  m_stack->setCurrentWidget(editorOf(rowId(*current)));
  const int row = m_list->row(current);
  // With 3 rows, row 0 loses move up and row 2 (3 - 1) loses move down; a single row loses both.
  if(m_moveUpAction)
    m_moveUpAction->setForceDisabled(row == 0);
  if(m_moveDownAction)
    m_moveDownAction->setForceDisabled(row == m_list->count() - 1);
}
