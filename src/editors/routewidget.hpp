#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class Object;
class SubObjectTab;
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
  std::shared_ptr<Object> m_route;
  QTabWidget* m_tabWidget;
  std::vector<std::unique_ptr<SubObjectTab>> m_subObjectTabs;
};
