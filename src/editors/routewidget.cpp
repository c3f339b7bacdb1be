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
#include "foundation/locale.hpp"
#include "foundation/settabwidget.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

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
    for(InterfaceItem* item : m_route->interfaceItems().items(category))
      if(item->getAttributeBool(AttributeName::ObjectEditor, true) && dynamic_cast<AbstractProperty*>(item))
        items.push_back(item);

    std::erase_if(items,
      [this](InterfaceItem* item)
      {
        auto* property = dynamic_cast<ObjectProperty*>(item);
        if(!property || !contains(property->flags(), PropertyFlags::SubObject))
          return false;
        addSubObjectTab(*property);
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
  for(auto& tab : m_subObjectTabs)
    cancelRequest(*tab);
  // The forms are bound to the route's items; they go while the route is
  // surely held.
  Editor::deleteChildren(*this);
  m_tabWidget = nullptr;
}

void RouteWidget::cancelRequest(SubObjectTab& tab)
{
  tab.request.cancel();
}

void RouteWidget::addSubObjectTab(ObjectProperty& property)
{
  auto& tab = *m_subObjectTabs.emplace_back(std::make_unique<SubObjectTab>(SubObjectTab{&property, new QWidget(m_tabWidget)}));
  const int index = m_tabWidget->addTab(tab.page, property.displayName());
  m_tabWidget->setTabEnabled(index, property.getAttributeBool(AttributeName::Enabled, true));
  m_tabWidget->setTabVisible(index, property.getAttributeBool(AttributeName::Visible, true));
  fetchSubObject(tab);

  connect(&property, &InterfaceItem::attributeChanged, this,
    [this, &tab](AttributeName name, const QVariant& value)
    {
      const int index = m_tabWidget->indexOf(tab.page);
      if(index < 0)
        return;
      switch(name)
      {
        case AttributeName::Enabled:
          m_tabWidget->setTabEnabled(index, value.toBool());
          break;
        case AttributeName::Visible:
          m_tabWidget->setTabVisible(index, value.toBool());
          break;
        case AttributeName::DisplayName:
          m_tabWidget->setTabText(index, Locale::tr(value.toString()));
          break;
        default:
          break;
      }
    });
  connect(&property, &BaseProperty::valueChanged, this,
    [this, &tab]()
    {
      replacePage(tab, new QWidget());
      fetchSubObject(tab);
    });
}

void RouteWidget::fetchSubObject(SubObjectTab& tab)
{
  // only the answer for the property's current value may fill the tab
  cancelRequest(tab);
  tab.request = PendingRequest(m_route->connection(),
    tab.property->getObject(
      [this, &tab](const std::shared_ptr<Object>& object, std::optional<const Error> /*error*/)
      {
        if(!object)
          return;
        replacePage(tab, createWidget(object, nullptr));
      }));
}

void RouteWidget::replacePage(SubObjectTab& tab, QWidget* widget)
{
  const int index = m_tabWidget->indexOf(tab.page);
  if(index < 0)
  {
    delete widget;
    return;
  }
  QWidget* old = tab.page;
  setTabWidget(m_tabWidget, index, widget);
  tab.page = widget;
  // a tab made anew is enabled and shown; keep what the item says
  m_tabWidget->setTabEnabled(index, tab.property->getAttributeBool(AttributeName::Enabled, true));
  m_tabWidget->setTabVisible(index, tab.property->getAttributeBool(AttributeName::Visible, true));
  delete old;
}
