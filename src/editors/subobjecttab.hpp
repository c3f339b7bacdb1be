#pragma once

#include <QObject>

#include "protocol/pendingrequest.hpp"

class ObjectProperty;
class QTabWidget;
class QWidget;

// A tab showing the object a sub-object property refers to: an empty page
// until the object arrives, rebuilt whenever the property changes, enabled,
// shown and titled by the item's attributes. Its fetch is withdrawn before a
// newer one and when the tab goes, so no reply reaches a page that is gone.
class SubObjectTab : public QObject
{
public:
  //! Adds the tab at the end of tabs and fetches the object.
  SubObjectTab(ObjectProperty& property, QTabWidget& tabs);

  QWidget* page() const { return m_page; }

private:
  void fetch();
  //! Puts widget into the tab in place of its page, which is deleted.
  void replacePage(QWidget* widget);
  int index() const;

  ObjectProperty& m_property;
  QTabWidget& m_tabs;
  QWidget* m_page;
  PendingRequest m_request;
};
