#include "board/tilewidget.hpp"

#include <QGridLayout>
#include <QLayout>
#include <QTabWidget>

#include "editors/createform.hpp"
#include "editors/createimagewidget.hpp"
#include "editors/createwidget.hpp"
#include "foundation/locale.hpp"
#include "foundation/settabwidget.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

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

  for(const char* name : {"name", "id"})
    if(AbstractProperty* property = m_object->getProperty(QLatin1String(name)))
    {
      setWindowTitle(property->toString());
      connect(property, &AbstractProperty::valueChangedString, this, &QWidget::setWindowTitle);
      break;
    }

  const InterfaceItems& items = m_object->interfaceItems();
  for(const QString& category : items.categories())
  {
    std::vector<InterfaceItem*> formItems;
    for(InterfaceItem* item : items.items(category))
    {
      auto* property = dynamic_cast<AbstractProperty*>(item);
      if(!property || !property->getAttributeBool(AttributeName::ObjectEditor, true))
        continue;
      if(auto* objectProperty = dynamic_cast<ObjectProperty*>(property); objectProperty && contains(objectProperty->flags(), PropertyFlags::SubObject))
        addSubObjectTab(*objectProperty);
      else
        formItems.push_back(property);
    }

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

  // fetched once the tabs stand, so that a reply finds its tab in place
  for(const auto& tab : m_subObjects)
    fetch(*tab);
}

TileWidget::~TileWidget()
{
  const auto& connection = m_object->connection();
  for(const auto& tab : m_subObjects)
    connection->cancelRequest(tab->requestId);
  // the pages go before the object they edit
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void TileWidget::addSubObjectTab(ObjectProperty& property)
{
  auto& tab = *m_subObjects.emplace_back(new SubObjectTab{property, new QWidget(this)});
  m_tabWidget->addTab(tab.page, property.displayName());
  setPage(tab, tab.page);

  connect(&property, &BaseProperty::valueChanged, this, [this, &tab]() { reload(tab); });
  connect(&property, &InterfaceItem::attributeChanged, this,
    [this, &tab](AttributeName name, const QVariant& value)
    {
      const int index = indexOf(tab);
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
}

void TileWidget::reload(SubObjectTab& tab)
{
  setPage(tab, new QWidget(this));
  fetch(tab);
}

void TileWidget::fetch(SubObjectTab& tab)
{
  // a reply to an older fetch must not replace a newer page
  m_object->connection()->cancelRequest(tab.requestId);
  tab.requestId = tab.property.getObject(
    [this, &tab](const ObjectPtr& object, std::optional<const Error> /*error*/)
    {
      tab.requestId = -1;
      if(object)
        setPage(tab, createWidget(object, this));
    });
}

void TileWidget::setPage(SubObjectTab& tab, QWidget* page)
{
  const int index = indexOf(tab);
  if(index < 0)
    return;
  if(page != tab.page)
  {
    QWidget* old = tab.page;
    setTabWidget(m_tabWidget, index, page);
    tab.page = page;
    old->deleteLater();
  }
  // a page put in anew starts enabled and visible
  m_tabWidget->setTabEnabled(index, tab.property.getAttributeBool(AttributeName::Enabled, true));
  m_tabWidget->setTabVisible(index, tab.property.getAttributeBool(AttributeName::Visible, true));
}

int TileWidget::indexOf(const SubObjectTab& tab) const
{
  return m_tabWidget ? m_tabWidget->indexOf(tab.page) : -1;
}
