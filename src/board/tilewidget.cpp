/*
 * Builds an object's editor in one pass over its interface items, category by category: sub-object
 * properties become tabs of their own, and the remaining properties are gathered into one form per
 * category. The picture and the form without category share the top row, with the tabs spanning
 * both columns below.
 */
#include "board/tilewidget.hpp"

#include <QGridLayout>
#include <QLayout>
#include <QTabWidget>

#include "editors/createform.hpp"
#include "editors/createimagewidget.hpp"
#include "editors/editorsupport.hpp"
#include "editors/subobjecttab.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

TileWidget::TileWidget(std::shared_ptr<Object> object, QWidget* parent)
  : QWidget(parent)
  , m_object{std::move(object)}
  , m_tabWidget{new QTabWidget(this)}
{
  Theme::setWindowIcon(*this, m_object->classId());
  auto* grid = new QGridLayout();
  grid->setContentsMargins(2, 2, 2, 2);

  if(QWidget* image = createImageWidget(m_object, this))
    grid->addWidget(image, 0, 0);

  // The first property found wins, so "id" gives the title only when there is no "name".
  for(const char* name : {"name", "id"})
    if(AbstractProperty* property = m_object->getProperty(QLatin1String(name)))
    {
      setWindowTitle(Editor::titleText(property->toString()));
      connect(property, &AbstractProperty::valueChangedString, this, [this](const QString& value) { setWindowTitle(Editor::titleText(value)); });
      break;
    }

  const InterfaceItems& items = m_object->interfaceItems();
  for(const QString& category : items.categories())
  {
    std::vector<InterfaceItem*> formItems;
    for(InterfaceItem* item : items.items(category))
    {
      auto* property = dynamic_cast<AbstractProperty*>(item);
      // Items that are no properties are skipped; a property without the attribute counts as
      // shown.
      if(!property || !property->getAttributeBool(AttributeName::ObjectEditor, true))
        continue;
      if(auto* objectProperty = dynamic_cast<ObjectProperty*>(property); objectProperty && contains(objectProperty->flags(), PropertyFlags::SubObject))
        m_subObjectTabs.push_back(std::make_unique<SubObjectTab>(*objectProperty, *m_tabWidget));
      else
        formItems.push_back(property);
    }

    // A category holding nothing but sub-objects has no form and adds no page here.
    QWidget* form = formItems.empty() ? nullptr : createFormWidget(formItems, this);
    if(!form)
      continue;
    if(category.isEmpty())
    {
      if(QLayout* layout = form->layout())
        layout->setContentsMargins(2, 2, 2, 2);
      grid->addWidget(form, 0, 1);
    }
    else
      m_tabWidget->addTab(form, Locale::tr(category));
  }

  if(m_tabWidget->count() > 0)
    grid->addWidget(m_tabWidget, 1, 0, 1, 2);
  else
  {
    delete m_tabWidget;
    m_tabWidget = nullptr;
  }
  setLayout(grid);
}

TileWidget::~TileWidget()
{
  // Must happen here, in this order: QWidget's own destructor would delete the remaining children
  // only after m_object has been released.
  m_subObjectTabs.clear();
  // the pages go while the object they are bound to is surely held
  Editor::deleteChildren(*this);
  m_tabWidget = nullptr;
}
