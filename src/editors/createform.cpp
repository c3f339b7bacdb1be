/*
 * Turns interface items into two-column forms. Each createFormLayout overload gathers its items in
 * its own way and passes them to addRow, and each createFormWidget overload hands the matching
 * layout to wrap. A layout has no parent until it is installed, so whoever calls a layout function
 * directly has to install or delete the result.
 */
#include "editors/createform.hpp"

#include <QFormLayout>
#include <QWidget>

#include "editors/createwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "mirror/object.hpp"

namespace
{

void addRow(QFormLayout& form, InterfaceItem& item, QWidget* parent)
{
  // the editor first, then its label; a null editor leaves the label alone
  QWidget* editor = createWidget(item, parent);
  auto* label = new InterfaceItemNameLabel(item, parent);
  form.addRow(label, editor);
}

QFormLayout* nullIfEmpty(QFormLayout* form)
{
  if(form->rowCount() == 0)
  {
    // Without rows the form holds no widgets, so deleting it leaves nothing behind.
    delete form;
    return nullptr;
  }
  return form;
}

QWidget* wrap(QFormLayout* form, QWidget* parent)
{
  if(!form)
    return nullptr;
  auto* widget = new QWidget(parent);
  // Installing the layout makes widget its owner and moves the row widgets from parent to widget.
  widget->setLayout(form);
  return widget;
}

}

QFormLayout* createFormLayout(Object& object, QWidget* parent)
{
  const auto items = object.interfaceItems().items();
  if(items.empty())
    return nullptr;
  auto* form = new QFormLayout();
  for(InterfaceItem* item : items)
    if(item->getAttributeBool(AttributeName::ObjectEditor, true))
      addRow(*form, *item, parent);
  return form;
}

QFormLayout* createFormLayout(Object& object, std::initializer_list<QString> names, QWidget* parent)
{
  auto* form = new QFormLayout();
  for(const QString& name : names)
    if(InterfaceItem* item = object.getInterfaceItem(name))
      addRow(*form, *item, parent);
  return nullIfEmpty(form);
}

// Null entries are skipped: three pointers with one null among them give two rows.
QFormLayout* createFormLayout(std::span<InterfaceItem*> items, QWidget* parent)
{
  auto* form = new QFormLayout();
  for(InterfaceItem* item : items)
    if(item)
      addRow(*form, *item, parent);
  return nullIfEmpty(form);
}

QWidget* createFormWidget(Object& object, QWidget* parent)
{
  return wrap(createFormLayout(object, parent), parent);
}

QWidget* createFormWidget(Object& object, std::initializer_list<QString> names, QWidget* parent)
{
  return wrap(createFormLayout(object, names, parent), parent);
}

QWidget* createFormWidget(std::span<InterfaceItem*> items, QWidget* parent)
{
  return wrap(createFormLayout(items, parent), parent);
}
