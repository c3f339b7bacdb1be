#pragma once

#include <QList>
#include <QStringList>

#include "lists/listwidget.hpp"

class MethodAction;
class QAction;
class QToolBar;
class QToolButton;

// Window of a server list object: its table with a toolbar built once from
// the methods the list offers (create, add, edit, remove, delete, move,
// reverse, monitors, start and stop all, clearing persistent variables).
// Derived windows change what a double click, a creation or a selection
// does and append tools of their own.
class ObjectListWidget : public ListWidget
{
  Q_OBJECT

public:
  ObjectListWidget(const ObjectPtr& object, QWidget* parent = nullptr);
  //! Every kept request is withdrawn, pending deletes included.
  ~ObjectListWidget() override;

  //! False for the decoder, input and output lists.
  bool hasEdit() const;

  //! Null when the list offers no tool at all.
  QToolBar* toolbar() const { return m_toolbar; }
  QToolButton* buttonCreate() const { return m_buttonCreate; }
  QAction* actionCreate() const { return m_actionCreate; }
  QAction* actionAdd() const { return m_actionAdd; }
  QAction* actionEdit() const { return m_actionEdit; }
  MethodAction* actionRemove() const { return m_actionRemove; }
  MethodAction* actionDelete() const { return m_actionDelete; }
  MethodAction* actionMoveUp() const { return m_actionMoveUp; }
  MethodAction* actionMoveDown() const { return m_actionMoveDown; }
  MethodAction* actionReverse() const { return m_actionReverse; }
  MethodAction* actionInputMonitor() const { return m_actionInputMonitor; }
  MethodAction* actionOutputKeyboard() const { return m_actionOutputKeyboard; }

protected:
  void tableSelectionChanged() override;
  void tableDoubleClicked(const QModelIndex& index) override;
  //! Overrides call this base version.
  virtual void tableSelectionChanged(bool hasSelection);
  virtual void objectDoubleClicked(const QString& id);
  virtual void objectCreated(const ObjectPtr& object);

  //! Ids of the selected rows in selection order, rows not loaded left out.
  QStringList getSelectedObjectIds() const;

  QToolBar* m_toolbar = nullptr;

private:
  void buildToolbar();
  void create(const QString* classId);
  void addObjects();
  void editSelected();
  void removeSelected();
  void deleteSelected();
  void move(int delta);
  void openMonitor(bool input, unsigned int channel);

  PendingRequest m_requestCreate;
  PendingRequest m_requestInputMonitor;
  PendingRequest m_requestOutputKeyboard;
  //! Delete requests still waiting for their reply.
  PendingRequests m_requestsDelete;
  QToolButton* m_buttonCreate = nullptr;
  QAction* m_actionCreate = nullptr;
  QAction* m_actionAdd = nullptr;
  QAction* m_actionEdit = nullptr;
  MethodAction* m_actionRemove = nullptr;
  MethodAction* m_actionDelete = nullptr;
  MethodAction* m_actionMoveUp = nullptr;
  MethodAction* m_actionMoveDown = nullptr;
  MethodAction* m_actionReverse = nullptr;
  MethodAction* m_actionInputMonitor = nullptr;
  MethodAction* m_actionOutputKeyboard = nullptr;
};
