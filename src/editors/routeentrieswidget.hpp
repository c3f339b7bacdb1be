#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class Method;
class MethodAction;
class Object;
class QItemSelection;
class QListView;
class QStackedWidget;
class QToolBar;
class RouteEntriesModel;

// The "Route" page of a route editor: the route's entries as a painted path
// of blocks, a toolbar to add a block and remove the current entry, and the
// form of the selected entry beside the list.
class RouteEntriesWidget : public QWidget
{
public:
  //! Lets the user choose the block that "add_block" is called with.
  using SelectBlock = std::function<void(Method& addBlock, QWidget* parent)>;

  RouteEntriesWidget(std::shared_ptr<Object> route, QWidget* parent = nullptr);
  ~RouteEntriesWidget() override;

  //! Replaces the block picker; an empty function restores the default,
  //! the object picker on the method's candidate list.
  static void setSelectBlock(SelectBlock select);

  QListView* listView() const { return m_list; }
  RouteEntriesModel* model() const { return m_model; }
  QStackedWidget* forms() const { return m_forms; }
  QToolBar* toolBar() const { return m_toolBar; }
  //! Null when the route has no "add_block" or "remove" method.
  MethodAction* addAction() const { return m_addAction; }
  MethodAction* removeAction() const { return m_removeAction; }

private:
  void selectionChanged(const QItemSelection& selected);
  void removeCurrent();
  //! The entry's form, built on first use; null when it has none.
  QWidget* form(const std::shared_ptr<Object>& entry);
  void dropForm(Object* entry);
  void setRemoveForceDisabled(bool disabled);

  std::shared_ptr<Object> m_route;
  Method* m_addBlock;
  Method* m_remove;
  QListView* m_list;
  QStackedWidget* m_forms;
  QToolBar* m_toolBar;
  RouteEntriesModel* m_model;
  struct EntryForm
  {
    std::shared_ptr<Object> entry;
    //! Null for an entry without a form.
    QWidget* form;
  };
  std::map<Object*, EntryForm> m_entryForms;
  MethodAction* m_addAction = nullptr;
  MethodAction* m_removeAction = nullptr;
};
