#pragma once

#include <QWidget>
#include <memory>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class MethodAction;
class MethodIcon;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolBar;
class TableModel;

// A server list as a plain list of entries whose editors open in place: a
// click pushes the entry's editor above the list, back returns to it, and
// Ctrl+click opens the entry in a window of its own. A round add button in
// the list's corner creates entries. The whole table is fetched.
class StackedObjectListWidget : public QWidget
{
public:
  StackedObjectListWidget(const ObjectPtr& object, QWidget* parent = nullptr);
  ~StackedObjectListWidget() override;

  //! Returns from an editor page to the page below it.
  void back();
  //! Pushes the object's editor as a new page.
  void show(const ObjectPtr& object);
  using QWidget::show;

  const ObjectPtr& object() const { return m_object; }
  const std::shared_ptr<TableModel>& tableModel() const { return m_tableModel; }
  QToolBar* toolbar() const { return m_toolbar; }
  QLabel* title() const { return m_title; }
  QStackedWidget* stack() const { return m_stack; }
  QListView* listView() const { return m_list; }
  QLabel* listEmptyLabel() const { return m_listEmptyLabel; }
  //! Null without a usable "create".
  MethodIcon* createButton() const { return m_createButton; }
  //! Null unless "create" takes a class id.
  QMenu* createMenu() const { return m_createMenu; }
  MethodAction* actionDelete() const { return m_actionDelete; }
  //! Id of the object whose editor is shown; empty on the list page.
  const QString& objectId() const { return m_objectId; }
  bool hasPendingRequest() const { return m_request.isPending(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  QLabel* m_listEmptyLabel;
  MethodIcon* m_createButton = nullptr;
  QMenu* m_createMenu = nullptr;

private:
  void open(const QModelIndex& index);
  void create(const QString& classId);
  void deleteShown();
  void showError(const QString& text);

  ObjectPtr m_object;
  std::shared_ptr<TableModel> m_tableModel;
  QToolBar* m_toolbar;
  QLabel* m_title;
  QStackedWidget* m_stack;
  QListView* m_list;
  MethodAction* m_actionDelete = nullptr;
  QString m_objectId;
  //! The one pending request: table model, clicked object or create.
  PendingRequest m_request;
};
