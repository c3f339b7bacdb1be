/*
 * Lays out a route's window: the image and the properties without a category on top, the tabs
 * below. The constructor walks the route's items once, category by category, and turns them into
 * sub-object tabs or forms. The destructor takes these apart in a fixed order, as they refer to
 * the route's items and to the tab widget.
 */
#include "editors/routewidget.hpp"

#include <QFormLayout>
#include <QGridLayout>
#include <QTabWidget>
#include <vector>

#include "editors/createform.hpp"
#include "editors/createimagewidget.hpp"
#include "editors/createwidget.hpp"
#include "editors/editorsupport.hpp"
#include "editors/routeentrieswidget.hpp"
#include "editors/subobjecttab.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

RouteWidget::RouteWidget(std::shared_ptr<Object> route, QWidget* parent)
  : QWidget(parent)
  , m_route{std::move(route)}
  , m_tabWidget{new QTabWidget(this)}
{
  Theme::setWindowIcon(*this, m_route->classId());

  auto* grid = new QGridLayout();
  grid->setContentsMargins(2, 2, 2, 2);
  if(QWidget* image = createImageWidget(m_route, this))
    grid->addWidget(image, 0, 0);

  if(auto* name = m_route->getProperty(QStringLiteral("name")))
  {
    setWindowTitle(Editor::titleText(name->toString()));
    connect(name, &AbstractProperty::valueChangedString, this, [this](const QString& text) { setWindowTitle(Editor::titleText(text)); });
  }

  m_tabWidget->addTab(new RouteEntriesWidget(m_route, m_tabWidget), QStringLiteral("Route"));

  for(const QString& category : m_route->interfaceItems().categories())
  {
    std::vector<InterfaceItem*> items;
    // An item without the ObjectEditor attribute counts as wanted; items that are not properties
    // are left out.
    for(InterfaceItem* item : m_route->interfaceItems().items(category))
      if(item->getAttributeBool(AttributeName::ObjectEditor, true) && dynamic_cast<AbstractProperty*>(item))
        items.push_back(item);

    // The predicate does two jobs: it opens a tab for a sub-object and takes it off the list, so
    // the form does not show it again. These tabs therefore come before the category's own page.
    std::erase_if(items,
      [this](InterfaceItem* item)
      {
        auto* property = dynamic_cast<ObjectProperty*>(item);
        if(!property || !contains(property->flags(), PropertyFlags::SubObject))
          return false;
        m_subObjectTabs.push_back(std::make_unique<SubObjectTab>(*property, *m_tabWidget));
        return true;
      });

    QWidget* form = createFormWidget(std::span<InterfaceItem*>(items), this);
    if(!form)
      continue;
    if(!category.isEmpty())
      m_tabWidget->addTab(form, Locale::tr(category));
    else
    {
      form->layout()->setContentsMargins(2, 2, 2, 2);
      grid->addWidget(form, 0, 1);
    }
  }

  grid->addWidget(m_tabWidget, 1, 0, 1, 2);
  setLayout(grid);
}

RouteWidget::~RouteWidget()
{
  // Each of these objects refers to the tab widget, so they must be gone before the children are
  // deleted.
  m_subObjectTabs.clear();
  // The forms are bound to the route's items; they go while the route is
  // surely held.
  Editor::deleteChildren(*this);
  m_tabWidget = nullptr;
}
