/*
 * Creates throttle windows from a ready object or from an id still to be fetched.
 */
#include "shell/throttlesubwindow.hpp"

#include "throttle/throttlewidget.hpp"

ThrottleSubWindow* ThrottleSubWindow::create(const ObjectPtr& object, QWidget* parent)
{
  auto* window = new ThrottleSubWindow(SubWindowType::Throttle, parent);
  // setObject() calls the virtual createWidget(), so it runs only after the window is fully
  // constructed.
  window->setObject(object);
  return window;
}

ThrottleSubWindow* ThrottleSubWindow::create(std::shared_ptr<Connection> connection, const QString& id, QWidget* parent)
{
  return new ThrottleSubWindow(SubWindowType::Throttle, std::move(connection), id, parent);
}

QWidget* ThrottleSubWindow::createWidget(const ObjectPtr& object)
{
  return new ThrottleWidget(object, this);
}
