/*
 * Builds a toolbar from the methods the list object has, so one class serves many kinds of list.
 * Selection changes enable or disable the row tools, and their handlers translate selected rows
 * into object ids, or into row numbers for moving, before calling the server. Replies that bring
 * an object lead to a window in the main window; creation passes through the virtual
 * objectCreated(), so a derived list can open something else. Requests whose reply uses the widget
 * are kept in members, which ties them to its lifetime.
 */
#include "lists/objectlistwidget.hpp"

#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editors/methodaction.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "foundation/serverenums.hpp"
#include "foundation/theme.hpp"
#include "foundation/trysetlocalename.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "shell/errorbox.hpp"
#include "shell/mainwindow.hpp"

namespace
{
//! An action or a widget enabled as the method is.
template<class T>
void followEnabled(T* target, Method& method)
{
  // Reads the attribute once for the starting state and then follows its changes; a method without
  // the attribute counts as enabled. Using the target as context ends the connection when the
  // target is deleted.
  target->setEnabled(method.getAttributeBool(AttributeName::Enabled, true));
  QObject::connect(&method, &InterfaceItem::attributeChanged, target,
    [target](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Enabled)
        target->setEnabled(value.toBool());
    });
}

bool takesOne(const Method& method, ValueType type)
{
  // The size test comes first because first() must not be called on an empty list.
  return method.argumentTypes().size() == 1 && method.argumentTypes().first() == type;
}

void showObject(const ObjectPtr& object)
{
  if(MainWindow::instance)
    MainWindow::instance->showObject(object, SubWindowType::Object);
}

void showObject(const QString& id)
{
  if(MainWindow::instance)
    MainWindow::instance->showObject(id, SubWindowType::Object);
}
}

ObjectListWidget::ObjectListWidget(const ObjectPtr& object, QWidget* parent)
  : ListWidget(object, parent)
{
  // The base constructor has run by now, so the table and the layout that receives the toolbar
  // exist.
  buildToolbar();
}

// every kept request is withdrawn with its handle
ObjectListWidget::~ObjectListWidget() = default;

// For the three classes named here there is no edit action, and the default double-click handler
// does nothing.
bool ObjectListWidget::hasEdit() const
{
  const QString& classId = m_object->classId();
  return classId != QLatin1String("list.decoder") && classId != QLatin1String("list.input") && classId != QLatin1String("list.output");
}

void ObjectListWidget::buildToolbar()
{
  // Made without a parent: at the end it is either adopted and put into the layout, or deleted if
  // it stayed empty.
  m_toolbar = new QToolBar();

  // The signature decides the control: no argument gives a plain action, one string gives a button
  // with a menu of classes, and other signatures give nothing.
  if(Method* method = m_object->getMethod(QStringLiteral("create")); method && method->resultType() == ValueType::Object)
  {
    if(method->argumentTypes().isEmpty())
    {
      m_actionCreate = m_toolbar->addAction(Theme::getIcon(QStringLiteral("add")), method->displayName(), this, [this]() { create(nullptr); });
      followEnabled(m_actionCreate, *method);
    }
    else if(takesOne(*method, ValueType::String))
    {
      m_buttonCreate = new QToolButton(m_toolbar);
      m_buttonCreate->setIcon(Theme::getIcon(QStringLiteral("add")));
      m_buttonCreate->setText(method->displayName());
      m_buttonCreate->setPopupMode(QToolButton::InstantPopup);
      auto* menu = new QMenu(m_buttonCreate);
      // A missing attribute converts to an empty list, which leaves the menu without class
      // entries.
      const QVariantList classes = method->getAttribute(AttributeName::ClassList, QVariant()).toList();
      for(const QVariant& entry : classes)
      {
        const QString classId = entry.toString();
        QAction* action = menu->addAction(Locale::tr(QStringLiteral("class_id:") + classId));
        action->setData(classId);
        // The lambda keeps its own copy of classId, since the loop variable is gone by the time
        // the entry is clicked. The pointer refers to that copy and is read during create().
        connect(action, &QAction::triggered, this, [this, classId]() { create(&classId); });
      }
      if(m_object->classId() == QLatin1String("list.interface"))
      {
        menu->addSeparator();
        QAction* wizard = menu->addAction(Theme::getIcon(QStringLiteral("wizard")), Locale::tr(QStringLiteral("list:setup_using_wizard")) + QStringLiteral("..."));
        connect(wizard, &QAction::triggered, this,
          []()
          {
            if(MainWindow::instance)
              MainWindow::instance->showAddInterfaceWizard();
          });
      }
      m_buttonCreate->setMenu(menu);
      m_toolbar->addWidget(m_buttonCreate);
      followEnabled(m_buttonCreate, *method);
    }
  }

  // The button is offered only for an "add" that takes a single object and returns nothing, the
  // form the selection dialog is opened for.
  if(Method* method = m_object->getMethod(QStringLiteral("add"));
     method && takesOne(*method, ValueType::Object) && method->resultType() == ValueType::Invalid)
  {
    m_actionAdd = m_toolbar->addAction(Theme::getIcon(QStringLiteral("add")), method->displayName(), this, &ObjectListWidget::addObjects);
    followEnabled(m_actionAdd, *method);
  }

  if(hasEdit())
  {
    m_actionEdit = m_toolbar->addAction(Theme::getIcon(QStringLiteral("edit")), Locale::tr(QStringLiteral("list:edit")), this, &ObjectListWidget::editSelected);
    // No row can be selected yet; tableSelectionChanged() turns the action on later.
    m_actionEdit->setEnabled(false);
  }

  if(Method* method = m_object->getMethod(QStringLiteral("remove")))
  {
    // A handler is passed because one click may stand for several rows, and each of them needs its
    // own call with its id.
    m_actionRemove = new MethodAction(Theme::getIcon(QStringLiteral("remove")), *method, [this]() { removeSelected(); }, this);
    m_actionRemove->setForceDisabled(true);
    m_toolbar->addAction(m_actionRemove);
  }

  if(Method* method = m_object->getMethod(QStringLiteral("delete")))
  {
    m_actionDelete = new MethodAction(Theme::getIcon(QStringLiteral("delete")), *method, [this]() { deleteSelected(); }, this);
    // Forced off until a row is selected, separately from the method's own state.
    m_actionDelete->setForceDisabled(true);
    m_toolbar->addAction(m_actionDelete);
  }

  if(Method* method = m_object->getMethod(QStringLiteral("move")))
  {
    m_toolbar->addSeparator();
    // Both move actions wrap the same method and differ in the sign of the step. They are created
    // together, so move() can take the method from either one.
    m_actionMoveUp = new MethodAction(Theme::getIcon(QStringLiteral("up")), *method, [this]() { move(-1); }, this);
    m_actionMoveUp->setText(Locale::tr(QStringLiteral("list:move_up")));
    m_actionMoveUp->setForceDisabled(true);
    m_toolbar->addAction(m_actionMoveUp);
    m_actionMoveDown = new MethodAction(Theme::getIcon(QStringLiteral("down")), *method, [this]() { move(+1); }, this);
    m_actionMoveDown->setText(Locale::tr(QStringLiteral("list:move_down")));
    m_actionMoveDown->setForceDisabled(true);
    m_toolbar->addAction(m_actionMoveDown);
  }

  if(Method* method = m_object->getMethod(QStringLiteral("reverse")))
  {
    m_toolbar->addSeparator();
    m_actionReverse = new MethodAction(Theme::getIcon(QStringLiteral("reverse")), *method, this);
    m_toolbar->addAction(m_actionReverse);
  }

  // Set once the first monitor action is added, so input and output share one separator. An empty
  // toolbar gets none, which avoids a separator at its start.
  bool monitorSeparator = false;
  for(const bool input : {true, false})
  {
    Method* method = m_object->getMethod(input ? QStringLiteral("input_monitor") : QStringLiteral("output_keyboard"));
    if(!method)
      continue;
    const QVariantList values = method->getAttribute(AttributeName::Values, QVariant()).toList();
    // The values are the channels to choose from; with no channel there is nothing to open and the
    // action is left out.
    if(values.isEmpty())
      continue;
    if(!monitorSeparator && !m_toolbar->actions().isEmpty())
      m_toolbar->addSeparator();
    monitorSeparator = true;
    const QString icon = input ? QStringLiteral("input_monitor") : QStringLiteral("output_keyboard");
    MethodAction* action;
    // Several channels become a menu with one entry each. A single channel needs no choice, so the
    // action opens its monitor directly.
    if(values.size() > 1)
    {
      action = new MethodAction(Theme::getIcon(icon), *method, this);
      auto* menu = new QMenu(this);
      for(const QVariant& value : values)
      {
        const unsigned int channel = value.toUInt();
        menu->addAction(translateEnum(input ? QStringLiteral("input_channel") : QStringLiteral("output_channel"), channel), this,
          [this, input, channel]() { openMonitor(input, channel); });
      }
      action->setMenu(menu);
    }
    else
    {
      const unsigned int channel = values.first().toUInt();
      action = new MethodAction(Theme::getIcon(icon), *method, [this, input, channel]() { openMonitor(input, channel); }, this);
    }
    m_toolbar->addAction(action);
    // A button with a menu would otherwise open it only from its arrow or a long press; this makes
    // a plain click open it too. For the single-channel action showMenu() does nothing, as no menu
    // is set.
    if(auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(action)))
      connect(action, &QAction::triggered, button, &QToolButton::showMenu);
    (input ? m_actionInputMonitor : m_actionOutputKeyboard) = action;
  }

  Method* startAll = m_object->getMethod(QStringLiteral("start_all"));
  Method* stopAll = m_object->getMethod(QStringLiteral("stop_all"));
  if(startAll || stopAll)
    m_toolbar->addSeparator();
  if(startAll)
    m_toolbar->addAction(new MethodAction(Theme::getIcon(QStringLiteral("run")), *startAll, this));
  if(stopAll)
    m_toolbar->addAction(new MethodAction(Theme::getIcon(QStringLiteral("stop")), *stopAll, this));

  if(Method* method = m_object->getMethod(QStringLiteral("clear_persistent_variables")))
  {
    // Takes up the free width, which sets the clearing action apart at the far end of the toolbar.
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->show();
    m_toolbar->addWidget(spacer);
    m_toolbar->addAction(new MethodAction(Theme::getIcon(QStringLiteral("clear_persistent_variables")), *method, this));
  }

  // Separators alone do not justify a toolbar. When no real action was added, m_toolbar becomes
  // null, so its users must expect that.
  bool hasAction = false;
  for(QAction* action : m_toolbar->actions())
    if(!action->isSeparator())
      hasAction = true;
  if(hasAction)
  {
    m_toolbar->setParent(this);
    boxLayout()->insertWidget(0, m_toolbar);
  }
  else
  {
    delete m_toolbar;
    m_toolbar = nullptr;
  }
}

void ObjectListWidget::tableSelectionChanged()
{
  const QItemSelectionModel* selection = m_tableWidget->selectionModel();
  // The selection model is null while the table has no model; that counts as no selection.
  tableSelectionChanged(selection && selection->hasSelection());
}

void ObjectListWidget::tableSelectionChanged(bool hasSelection)
{
  if(m_actionEdit)
    m_actionEdit->setEnabled(hasSelection);
  if(m_actionRemove)
    m_actionRemove->setForceDisabled(!hasSelection);
  if(m_actionDelete)
    m_actionDelete->setForceDisabled(!hasSelection);
  if(!m_actionMoveUp && !m_actionMoveDown)
    return;

  // Stays -1 unless exactly one row is selected. With 5 rows, row 0 turns off moving up, and row 4
  // turns off moving down because 4 + 1 == 5. With several rows selected, -1 matches neither end.
  int row = -1;
  if(const QItemSelectionModel* selection = m_tableWidget->selectionModel())
    if(const QModelIndexList rows = selection->selectedRows(); rows.size() == 1)
      row = rows.first().row();
  const int rowCount = m_tableWidget->tableModel() ? m_tableWidget->tableModel()->rowCount() : 0;
  if(m_actionMoveUp)
    m_actionMoveUp->setForceDisabled(!hasSelection || row == 0);
  if(m_actionMoveDown)
    m_actionMoveDown->setForceDisabled(!hasSelection || row + 1 == rowCount);
}

void ObjectListWidget::tableDoubleClicked(const QModelIndex& index)
{
  const QString id = m_tableWidget->getRowObjectId(index.row());
  // An empty id means the row names no object to open, so the double-click is dropped.
  if(!id.isEmpty())
    objectDoubleClicked(id);
}

void ObjectListWidget::objectDoubleClicked(const QString& id)
{
  if(hasEdit())
    showObject(id);
}

void ObjectListWidget::objectCreated(const ObjectPtr& object)
{
  // The default for new objects; BoardListWidget overrides it to use a board window and the
  // wizard.
  showObject(object);
}

QStringList ObjectListWidget::getSelectedObjectIds() const
{
  QStringList ids;
  const QItemSelectionModel* selection = m_tableWidget->selectionModel();
  if(!selection)
    return ids;
  // Rows without an id are skipped, so the result may be shorter than the selection. Callers get a
  // list of their own and can loop over it even if the selection changes meanwhile.
  for(const QModelIndex& index : selection->selectedRows())
    if(QString id = m_tableWidget->getRowObjectId(index.row()); !id.isEmpty())
      ids.append(id);
  return ids;
}

void ObjectListWidget::create(const QString* classId)
{
  Method* method = m_object->getMethod(QStringLiteral("create"));
  if(!method)
    return;
  // Gives up the reply of an earlier creation, so only the latest one opens a window from here.
  m_requestCreate.cancel();
  auto reply = [this](const ObjectPtr& object, std::optional<const Error> /*error*/)
  {
    if(object)
    {
      // The name is set before the object is shown, so the window is asked for after the default
      // name has been assigned.
      trySetLocaleName(*object);
      objectCreated(object);
    }
  };
  // A null classId selects the form without arguments, matching the two kinds of create control in
  // the toolbar.
  m_requestCreate = PendingRequest(m_object->connection(), classId ? method->call(*classId, reply) : method->call(reply));
}

void ObjectListWidget::addObjects()
{
  Method* method = m_object->getMethod(QStringLiteral("add"));
  if(!method)
    return;
  // the window may be closed while the dialog runs, and the dialog with it
  QPointer<ObjectSelectListDialog> dialog = new ObjectSelectListDialog(*method, m_object->classId() == QLatin1String("list.train_vehicle"), this);
  dialog->exec();
  delete dialog;
}

void ObjectListWidget::editSelected()
{
  // Asks for one window per selected object, so ten selected rows lead to ten requests.
  for(const QString& id : getSelectedObjectIds())
    showObject(id);
}

void ObjectListWidget::removeSelected()
{
  // The action cannot be null here, because this method is the action's own handler.
  Method& method = m_actionRemove->method();
  // Sent one id at a time with no reply handler, so a refusal is not reported from here.
  for(const QString& id : getSelectedObjectIds())
    callMethod(method, nullptr, id);
}

void ObjectListWidget::deleteSelected()
{
  Method& method = m_actionDelete->method();
  for(const QString& id : getSelectedObjectIds())
  {
    const int requestId = callMethod(method,
      std::function<void(std::optional<const Error>)>(
        [this](std::optional<const Error> error)
        {
          // Each deletion is answered on its own: if one of three is refused, a single error box
          // appears and the other two are unaffected.
          if(error)
            showErrorBox(*error, this);
        }),
      id);
    // The reply uses this as the parent of the error box, so the request is kept for withdrawal
    // when the widget goes. A set is needed because several deletions can be pending at once.
    m_requestsDelete.add(*m_object->connection(), requestId);
  }
}

void ObjectListWidget::move(int delta)
{
  // With several rows selected only the first one moves.
  const int row = m_tableWidget->firstSelectedRow();
  if(row < 0)
    return;
  const int to = row + delta;
  // several selected rows leave both tools enabled; never move past an end
  if(to < 0 || to >= m_tableWidget->tableModel()->rowCount())
    return;
  // Sends the old and new row numbers: moving row 3 up sends 3 and 2.
  callMethod(m_actionMoveUp->method(), nullptr, row, to);
  // Lets the selection follow the moved row, so repeated clicks keep moving the same object.
  m_tableWidget->selectRow(to);
}

void ObjectListWidget::openMonitor(bool input, unsigned int channel)
{
  Method* method = m_object->getMethod(input ? QStringLiteral("input_monitor") : QStringLiteral("output_keyboard"));
  if(!method)
    return;
  // Input and output have a handle each, so opening one monitor does not cancel a pending request
  // for the other. A second request of the same kind replaces the first.
  PendingRequest& request = input ? m_requestInputMonitor : m_requestOutputKeyboard;
  request.cancel();
  // Captures nothing from the widget; the free showObject() it calls checks for the main window
  // itself.
  const std::function<void(const ObjectPtr&, std::optional<const Error>)> reply = [](const ObjectPtr& object, std::optional<const Error> /*error*/)
  {
    if(object)
      showObject(object);
  };
  // The channel travels through the menu as a plain number and gets its enum type back here, a
  // different one for each direction.
  const int requestId = input ? callMethodR<ObjectPtr>(*method, reply, static_cast<InputChannel>(channel))
                              : callMethodR<ObjectPtr>(*method, reply, static_cast<OutputChannel>(channel));
  request = PendingRequest(m_object->connection(), requestId);
}
