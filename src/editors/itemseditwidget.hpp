#pragma once

#include <QMap>
#include <functional>

#include "editors/abstracteditwidget.hpp"
#include "mirror/objectptr.hpp"

class Method;
class MethodAction;
class ObjectVectorProperty;
class QListWidget;
class QStackedWidget;
class QToolBar;

// Editor of an object that owns an ordered list of sub-objects, its
// "items": their ids in a list with a toolbar of the object's create,
// delete and move methods, and beside it the editor of the selected item.
// Item editors are made once per item and survive reordering; beyond the
// first eagerEditorCount items, when the item's row first becomes current.
class ItemsEditWidget : public AbstractEditWidget
{
  Q_OBJECT

public:
  //! Makes the editor of one item, which fetches its object by id.
  using ItemEditorFactory = std::function<QWidget*(const QString& id, QWidget* parent)>;

  //! Replaces how item editors are made; an empty function restores the
  //! default.
  static void setItemEditorFactory(ItemEditorFactory factory);

  //! Builds at once.
  ItemsEditWidget(const ObjectPtr& object, QWidget* parent = nullptr);
  //! Builds when the object fetched by id arrives.
  ItemsEditWidget(const QString& id, QWidget* parent = nullptr);
  ~ItemsEditWidget() override;

  // null until built, or when the object has no items
  QToolBar* toolBar() const { return m_toolBar; }
  QListWidget* list() const { return m_list; }
  QStackedWidget* stack() const { return m_stack; }
  MethodAction* createAction() const { return m_createAction; }
  MethodAction* deleteAction() const { return m_deleteAction; }
  MethodAction* moveUpAction() const { return m_moveUpAction; }
  MethodAction* moveDownAction() const { return m_moveDownAction; }
  //! Items whose editors are made with the list.
  static constexpr qsizetype eagerEditorCount = 64;

  //! The editor of an item, or null.
  QWidget* itemEditor(const QString& id) const { return m_editors.value(id, nullptr); }

public Q_SLOTS:
  void itemsChanged();

protected:
  void buildForm() override;

private:
  void updateListItems();
  //! Calls a method of the object with the current row's id; nothing
  //! without a current row.
  void callWithCurrentItem(Method& method);
  void currentRowChanged();
  //! The item's editor, made now if it has none yet.
  QWidget* editorOf(const QString& id);

  ObjectVectorProperty* m_items = nullptr;
  MethodAction* m_createAction = nullptr;
  MethodAction* m_deleteAction = nullptr;
  MethodAction* m_moveUpAction = nullptr;
  MethodAction* m_moveDownAction = nullptr;
  QToolBar* m_toolBar = nullptr;
  QStackedWidget* m_stack = nullptr;
  QListWidget* m_list = nullptr;
  QMap<QString, QWidget*> m_editors;
};
