/*
 * Creates windows for an object at hand, or for an id to be looked up over a connection.
 */
#include "shell/objectsubwindow.hpp"

#include "editors/createwidget.hpp"

ObjectSubWindow* ObjectSubWindow::create(const ObjectPtr& object, QWidget* parent)
{
  auto* window = new ObjectSubWindow(SubWindowType::Object, parent);
  window->setObject(object);
  return window;
}

ObjectSubWindow* ObjectSubWindow::create(std::shared_ptr<Connection> connection, const QString& id, QWidget* parent)
{
  return new ObjectSubWindow(SubWindowType::Object, std::move(connection), id, parent);
}

QWidget* ObjectSubWindow::createWidget(const ObjectPtr& object)
{
  // The leading :: reaches the free function, which this member's name hides.
  return ::createWidget(object, nullptr);
}
