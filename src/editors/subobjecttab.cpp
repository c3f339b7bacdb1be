/*
 * Keeps one page of a tab widget in step with a sub-object property. The constructor adds an empty
 * page and fetches the object; the reply swaps in its editor. A change of the property puts an
 * empty page back and fetches again. The tab is looked up by its page, because a stored index
 * would go stale when other tabs are inserted or removed.
 */
#include "editors/subobjecttab.hpp"

#include <QTabWidget>

#include "editors/createwidget.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "foundation/settabwidget.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

SubObjectTab::SubObjectTab(ObjectProperty& property, QTabWidget& tabs)
  : m_property{property}
  , m_tabs{tabs}
  , m_page{new QWidget(&tabs)}
{
  const int added = m_tabs.addTab(m_page, BoundedText::line(m_property.displayName()));
  m_tabs.setTabEnabled(added, m_property.getAttributeBool(AttributeName::Enabled, true));
  m_tabs.setTabVisible(added, m_property.getAttributeBool(AttributeName::Visible, true));

  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      const int i = index();
      if(i < 0)
        return;
      switch(name)
      {
        case AttributeName::Enabled:
          m_tabs.setTabEnabled(i, value.toBool());
          break;
        case AttributeName::Visible:
          m_tabs.setTabVisible(i, value.toBool());
          break;
        case AttributeName::DisplayName:
          m_tabs.setTabText(i, BoundedText::line(Locale::tr(value.toString())));
          break;
        default:
          break;
      }
    });
  connect(&m_property, &BaseProperty::valueChanged, this,
    [this]()
    {
      // The former object's editor goes at once, so it cannot be used while the new object is
      // awaited.
      replacePage(new QWidget());
      fetch();
    });
  fetch();
}

void SubObjectTab::fetch()
{
  // only the answer for the property's current value may fill the tab
  m_request = PendingRequest(m_property.object().connection(), m_property.getObject(
    [this](const std::shared_ptr<Object>& object, std::optional<const Error> /*error*/)
    {
      if(object)
        replacePage(createWidget(object, nullptr));
    }));
}

void SubObjectTab::replacePage(QWidget* widget)
{
  const int i = index();
  if(i < 0)
  {
    // This method owns the widget it is given, which has no parent yet, so it is deleted when the
    // tab no longer exists.
    delete widget;
    return;
  }
  QWidget* old = m_page;
  setTabWidget(&m_tabs, i, widget);
  m_page = widget;
  // a tab made anew is enabled and shown; keep what the item says
  m_tabs.setTabEnabled(i, m_property.getAttributeBool(AttributeName::Enabled, true));
  m_tabs.setTabVisible(i, m_property.getAttributeBool(AttributeName::Visible, true));
  // Comes last, when m_page already names the new page that index searches for.
  delete old;
}

int SubObjectTab::index() const
{
  return m_tabs.indexOf(m_page);
}
