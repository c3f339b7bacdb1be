/*
 * Shows the id an object property holds and lets the user pick another object or open the current
 * one. Picking and opening go through two functions shared by all these widgets, which the static
 * setters replace. The picker sets the property itself, so the field and the open button change
 * only when valueChanged comes in. Opening takes a round trip: openObject asks the property for
 * the object and keeps the request in m_request, which the next click or the destructor cancels.
 */
#include "editors/propertyobjectedit.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QLineEdit>
#include <QToolButton>

#include "foundation/theme.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "protocol/connection.hpp"
#include "shell/mainwindow.hpp"

namespace
{
void showInMainWindow(const ObjectPtr& object)
{
  // Without a main window the object is not shown.
  if(MainWindow::instance)
    MainWindow::instance->showObject(object, SubWindowType::Object);
}

void runPicker(ObjectProperty& property, QWidget* parent)
{
  // the parent may go while the dialog runs, and the dialog with it
  QPointer<ObjectSelectListDialog> dialog = new ObjectSelectListDialog(property, parent);
  dialog->exec();
  delete dialog;
}

// A static inside the function is created at the first call, so a setter may run before any widget
// exists; the returned reference lets it replace the function in place.
PropertyObjectEdit::OpenObject& openObjectFunction()
{
  static PropertyObjectEdit::OpenObject function = showInMainWindow;
  return function;
}

PropertyObjectEdit::SelectObject& selectObjectFunction()
{
  static PropertyObjectEdit::SelectObject function = runPicker;
  return function;
}
}

void PropertyObjectEdit::setOpenObject(OpenObject open)
{
  openObjectFunction() = open ? std::move(open) : OpenObject(showInMainWindow);
}

void PropertyObjectEdit::setSelectObject(SelectObject select)
{
  selectObjectFunction() = select ? std::move(select) : SelectObject(runPicker);
}

PropertyObjectEdit::PropertyObjectEdit(ObjectProperty& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_idField{new QLineEdit(property.objectId(), this)}
{
  // Both conditions are needed; otherwise m_selectButton stays null, which the code below tests
  // before using it.
  if(contains(m_property.flags(), PropertyFlags::ReadWrite) && m_property.hasAttribute(AttributeName::ObjectList))
    m_selectButton = new QToolButton(this);
  m_openButton = new QToolButton(this);

  // Visible and Enabled reach the field and the picker only: the referenced
  // object can always be opened.
  auto applyAttribute = [this](AttributeName name, bool value)
  {
    for(QWidget* widget : {static_cast<QWidget*>(m_idField), static_cast<QWidget*>(m_selectButton)})
      if(widget && name == AttributeName::Visible)
        widget->setVisible(value);
      else if(widget && name == AttributeName::Enabled)
        widget->setEnabled(value);
  };
  // attributeChanged reports later changes only, so the present state is applied once here.
  applyAttribute(AttributeName::Enabled, m_property.getAttributeBool(AttributeName::Enabled, true));
  applyAttribute(AttributeName::Visible, m_property.getAttributeBool(AttributeName::Visible, true));
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [applyAttribute](AttributeName name, const QVariant& value) { applyAttribute(name, value.toBool()); });
  connect(&m_property, &BaseProperty::valueChanged, this,
    [this]()
    {
      // An empty id refers to nothing, so there is nothing to open.
      m_openButton->setEnabled(!m_property.objectId().isEmpty());
      m_idField->setText(m_property.objectId());
    });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_idField->setReadOnly(true);
  layout->addWidget(m_idField, 1);
  if(m_selectButton)
  {
    m_selectButton->setText(QStringLiteral("..."));
    layout->addWidget(m_selectButton, 0);
    connect(m_selectButton, &QToolButton::clicked, this,
      [this]()
      {
        // a copy: the picker may replace the function while it runs
        const SelectObject select = selectObjectFunction();
        select(m_property, this);
      });
  }
  m_openButton->setIcon(QIcon(Theme::getIconFile(QStringLiteral("edit"))));
  m_openButton->setEnabled(!m_property.objectId().isEmpty());
  layout->addWidget(m_openButton, 0);
  connect(m_openButton, &QToolButton::clicked, this, &PropertyObjectEdit::openObject);
}

PropertyObjectEdit::~PropertyObjectEdit()
{
  cancelRequest();
}

void PropertyObjectEdit::cancelRequest()
{
  m_request.cancel();
}

void PropertyObjectEdit::openObject()
{
  if(m_property.objectId().isEmpty())
    return;
  // A second click drops the request still running, so at most one reply opens a window.
  cancelRequest();
  // the request goes with this, so the reply never outlives it
  m_request = PendingRequest(m_property.object().connection(), m_property.getObject(
    [this](const ObjectPtr& object, std::optional<const Error> /*error*/)
    {
      // Without an object nothing opens, whatever the error says.
      if(object)
        openObjectFunction()(object);
    }));
}
