/*
 * Shows a list object as a stack whose page 0 is the list and whose later pages are object
 * editors. A click on a row goes through open, a new object through create; both wait for the
 * server's reply and then let show add the editor page. The toolbar with back, title and delete
 * follows the stack's current index, so it is visible only above an editor. m_objectId names the
 * object of the editor last shown and is what deleteShown sends. Opening and creating share
 * m_request, so a newer action withdraws the one still waiting.
 */
#include "lists/stackedobjectlistwidget.hpp"

#include <QApplication>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "editors/createwidget.hpp"
#include "editors/methodaction.hpp"
#include "editors/methodicon.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "shell/mainwindow.hpp"
#include "shell/plainmessagebox.hpp"

namespace
{
// The list's rows with a tool tip on how to open them.
class StackedObjectListProxyModel : public QIdentityProxyModel
{
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override
  {
    // The hint is the same for each row; the other roles come unchanged from the table model.
    if(role == Qt::ToolTipRole)
      return Locale::tr(QStringLiteral("stacked_object_list:click_to_edit_ctrl_click_to_open_in_a_new_window"));
    return QIdentityProxyModel::data(index, role);
  }
};
}

StackedObjectListWidget::StackedObjectListWidget(const ObjectPtr& object, QWidget* parent)
  : QWidget(parent)
  , m_object{object}
  , m_toolbar{new QToolBar(this)}
  , m_title{new QLabel(this)}
  , m_stack{new QStackedWidget(this)}
  , m_list{new QListView(this)}
{
  // The label is a child of the list and in no layout, so it floats over the rows and eventFilter
  // has to size and place it.
  m_listEmptyLabel = new QLabel(Locale::tr(QStringLiteral("stacked_object_list:list_is_empty")), m_list);
  m_toolbar->hide();

  m_toolbar->addAction(Theme::getIcon(QStringLiteral("previous_page")), Locale::tr(QStringLiteral("stacked_object_list:back")), this, &StackedObjectListWidget::back);
  // the title of an editor page is the object's name: server text
  m_title->setTextFormat(Qt::PlainText);
  m_title->setAlignment(Qt::AlignCenter);
  m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  m_toolbar->addWidget(m_title);

  if(Method* method = m_object->getMethod(QStringLiteral("delete")))
  {
    m_actionDelete = new MethodAction(Theme::getIcon(QStringLiteral("delete")), *method, [this]() { deleteShown(); }, this);
    m_toolbar->addAction(m_actionDelete);
  }

  // Index 0 is the list, so the toolbar disappears again when back removes the editor above it,
  // with no extra call there.
  connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) { m_toolbar->setVisible(index > 0); });

  if(const auto& connection = m_object->connection())
    m_request = PendingRequest(connection, connection->getTableModel(m_object,
      [this](const std::shared_ptr<TableModel>& model, std::optional<const Error> error)
      {
        if(!model)
        {
          if(error)
            showError(error->toString());
          return;
        }
        m_tableModel = model;
        m_tableModel->setRegionAll(true);
        auto* proxy = new StackedObjectListProxyModel(m_list);
        // The proxy does not own its source; m_tableModel keeps the model alive for it.
        proxy->setSourceModel(m_tableModel.get());
        m_list->setModel(proxy);
        connect(m_tableModel.get(), &QAbstractItemModel::modelReset, this, [this]() { m_listEmptyLabel->setVisible(m_tableModel->rowCount() == 0); });
      }));

  if(Method* method = m_object->getMethod(QStringLiteral("create")))
  {
    // Without an argument the icon needs nothing but the method. With one argument the user first
    // picks a class from a menu, and that class id becomes the argument. A method with more
    // arguments gets no button.
    if(method->argumentTypes().isEmpty())
      m_createButton = new MethodIcon(*method, Theme::getIcon(QStringLiteral("circle/add")), m_list);
    else if(method->argumentTypes().size() == 1)
    {
      m_createMenu = new QMenu(this);
      m_createMenu->installEventFilter(this);
      const QVariantList classes = method->getAttribute(AttributeName::ClassList, QVariant()).toList();
      for(const QVariant& entry : classes)
      {
        const QString classId = entry.toString();
        // The menu shows the translated name, while the lambda keeps the plain class id for the
        // call.
        QAction* action = m_createMenu->addAction(Locale::tr(QStringLiteral("class_id:") + classId));
        action->setData(classId);
        connect(action, &QAction::triggered, this, [this, classId]() { create(classId); });
      }
      // Opens at the button's top right corner; eventFilter then shifts the menu up and to the
      // left.
      m_createButton = new MethodIcon(*method, Theme::getIcon(QStringLiteral("circle/add")),
        [this]() { m_createMenu->popup(m_createButton->mapToGlobal(QPoint(m_createButton->width() - 1, 0))); }, m_list);
    }
    if(m_createButton)
    {
      // No layout manages the button, so it gets its size here and its position in eventFilter,
      // which uses that size.
      m_createButton->adjustSize();
      m_createButton->installEventFilter(this);
    }
  }

  m_list->installEventFilter(this);
  // A click opens the row instead of selecting it; clicked is emitted without a selection too.
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  connect(m_list, &QListView::clicked, this, &StackedObjectListWidget::open);
  m_listEmptyLabel->installEventFilter(this);
  m_listEmptyLabel->setWordWrap(true);
  m_stack->addWidget(m_list);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(m_toolbar);
  box->addWidget(m_stack);
}

StackedObjectListWidget::~StackedObjectListWidget()
{
  // Withdrawn first, because its callback could still add a page to the stack that is being
  // emptied below. Page 0, the list, is left to the normal destruction of child widgets.
  m_request.cancel();
  // the pages and tools use the list's items: gone before the list is let go
  while(m_stack->count() > 1)
    delete m_stack->widget(m_stack->count() - 1);
  delete m_createButton;
  delete m_actionDelete;
}

void StackedObjectListWidget::back()
{
  if(m_stack->currentIndex() <= 0)
    return;
  // Cleared along with the page, so that deleteShown has no id left to act on once the editor is
  // gone.
  m_objectId.clear();
  // Deleting a page also takes it out of the stack, which then makes another page current and
  // emits currentChanged.
  delete m_stack->currentWidget();
}

void StackedObjectListWidget::show(const ObjectPtr& object)
{
  QWidget* widget = createWidget(object, this);
  // Without a widget for the object the present page, title and m_objectId stay as they are.
  if(!widget)
    return;
  m_objectId = object->getPropertyValueString(QStringLiteral("id"), QString());
  connect(widget, &QWidget::windowTitleChanged, m_title, [this](const QString& title) { m_title->setText(BoundedText::line(title)); });
  // The signal reports only later changes, so the title the widget already has is copied by hand.
  m_title->setText(BoundedText::line(widget->windowTitle()));
  m_stack->addWidget(widget);
  m_stack->setCurrentWidget(widget);
}

void StackedObjectListWidget::showError(const QString& text)
{
  // window-modal and not waited for: the list may go while the box is up
  openPlainMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text, this);
}

void StackedObjectListWidget::open(const QModelIndex& index)
{
  if(!m_tableModel)
    return;
  // Read at the moment of the click: the reply comes later, when the key may already be released.
  const bool ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
  m_request.cancel();
  // The index belongs to the proxy, but an identity proxy keeps row numbers, so the row can be
  // used on the table model directly.
  m_request = PendingRequest(m_object->connection(), m_object->connection()->getObject(m_tableModel->getRowObjectId(index.row()),
    [this, ctrl](const ObjectPtr& object, std::optional<const Error> error)
    {
      if(!object)
      {
        if(error)
          showError(error->toString());
        return;
      }
      // With Ctrl the object goes to a window of the main window and this stack stays on the list;
      // if there is no main window, nothing opens.
      if(!ctrl)
        show(object);
      else if(MainWindow::instance)
        MainWindow::instance->showObject(object, SubWindowType::Object);
    }));
}

void StackedObjectListWidget::create(const QString& classId)
{
  Method* method = m_object->getMethod(QStringLiteral("create"));
  if(!method)
    return;
  m_request.cancel();
  m_request = PendingRequest(m_object->connection(), method->call(classId,
    [this](const ObjectPtr& object, std::optional<const Error> error)
    {
      // A created object opens in its editor at once, just like a clicked one.
      if(object)
        show(object);
      else if(error)
        showError(error->toString());
    }));
}

void StackedObjectListWidget::deleteShown()
{
  if(m_objectId.isEmpty())
    return;
  // The id has to be sent before back, which clears it.
  callMethod(m_actionDelete->method(), nullptr, m_objectId);
  back();
}

bool StackedObjectListWidget::eventFilter(QObject* watched, QEvent* event)
{
  const auto type = event->type();
  // Resizes are ignored while the label is hidden, so its Show event makes up for them.
  if(m_listEmptyLabel->isVisible() && ((watched == m_list && type == QEvent::Resize) || (watched == m_listEmptyLabel && type == QEvent::Show)))
  {
    // The label may take 90% of the width, and its height follows from the wrapped text. At a
    // width of 400 the limit is 360, and a label 200 wide is placed at x = 100.
    m_listEmptyLabel->setMaximumWidth(static_cast<int>(std::lround(0.9 * width())));
    m_listEmptyLabel->adjustSize();
    m_listEmptyLabel->setFixedHeight(m_listEmptyLabel->heightForWidth(m_listEmptyLabel->maximumWidth()));
    m_listEmptyLabel->move(static_cast<int>(std::lround((width() - m_listEmptyLabel->width()) / 2.0)),
      static_cast<int>(std::lround((height() - m_listEmptyLabel->height()) / 2.0)));
  }
  if(m_createButton && ((watched == m_list && type == QEvent::Resize) || (watched == m_createButton && type == QEvent::Show)))
  {
    const int w = m_createButton->width();
    const int h = m_createButton->height();
    // Keeps the button in the lower right corner with a gap of about a third of its size: a button
    // 40 wide leaves 13, so in a list 400 wide it stands at x = 347.
    m_createButton->move(m_list->width() - w - static_cast<int>(std::lround((w - 1) / 3.0)), m_list->height() - h - static_cast<int>(std::lround((h - 1) / 3.0)));
  }
  if(m_createMenu && watched == m_createMenu && type == QEvent::Show)
  {
    // Done on Show, when the menu has its final size. A menu of 150 by 80 placed at (600, 500)
    // moves to (450, 420), so its lower right corner meets the point it was opened at.
    m_createMenu->move(m_createMenu->pos() - QPoint(m_createMenu->width(), m_createMenu->height()));
    return true;
  }
  // The resize and show events handled above go on to their widgets as usual; only the menu's Show
  // event is held back.
  return QWidget::eventFilter(watched, event);
}
