#include "shell/boardsubwindow.hpp"

#include "editors/createwidget.hpp"

BoardSubWindow* BoardSubWindow::create(const ObjectPtr& object, QWidget* parent)
{
  auto* window = new BoardSubWindow(SubWindowType::Board, parent);
  window->setObject(object);
  return window;
}

BoardSubWindow* BoardSubWindow::create(std::shared_ptr<Connection> connection, const QString& id, QWidget* parent)
{
  return new BoardSubWindow(SubWindowType::Board, std::move(connection), id, parent);
}

BoardSubWindow::~BoardSubWindow()
{
  // the BoardWidget's zoom level is written as "zoom_level" into
  // settingsGroupName() here once the board view exists
}

QWidget* BoardSubWindow::createWidget(const ObjectPtr& object)
{
  // BoardWidget on the object as a Board, with "zoom_level" restored, once
  // the board view exists; until then the board shows in its editor
  return ::createWidget(object, nullptr);
}

QSize BoardSubWindow::defaultSize() const
{
  return {800, 600};
}
