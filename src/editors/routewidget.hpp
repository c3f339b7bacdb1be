#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "protocol/pendingrequest.hpp"

class Object;
class ObjectProperty;
class QTabWidget;

// Window content of a train route: the "Route" page with the route's
// entries, the route's properties by category and one page per sub-object.
class RouteWidget : public QWidget
{
public:
  RouteWidget(std::shared_ptr<Object> route, QWidget* parent = nullptr);
  ~RouteWidget() override;

  QTabWidget* tabWidget() const { return m_tabWidget; }

private:
  // A page showing the object a sub-object property refers to.
  struct SubObjectTab
  {
    ObjectProperty* property;
    //! The page in the tab now: a placeholder until the object arrived.
    QWidget* page;
    PendingRequest request;
  };

  void addSubObjectTab(ObjectProperty& property);
  //! Fetches the tab's object; its page becomes the object's view.
  void fetchSubObject(SubObjectTab& tab);
  //! Puts widget into the tab in place of its page, which is deleted.
  void replacePage(SubObjectTab& tab, QWidget* widget);
  void cancelRequest(SubObjectTab& tab);

  std::shared_ptr<Object> m_route;
  QTabWidget* m_tabWidget;
  std::vector<std::unique_ptr<SubObjectTab>> m_subObjectTabs;
};
