/*
 * Shows a board in a BoardWidget and carries its zoom level between windows through QSettings.
 * createWidget() reads the value and the destructor writes it, both under the group from
 * settingsGroupName(), so group and key must stay the same in the two places.
 */
#include "shell/boardsubwindow.hpp"

#include <QSettings>

#include "board/boardareawidget.hpp"
#include "board/boardwidget.hpp"
#include "editors/createwidget.hpp"
#include "mirror/board.hpp"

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
  // The cast gives null when there is no content widget or it is another editor, and then no zoom
  // level is written.
  if(auto* board = qobject_cast<BoardWidget*>(widget()))
  {
    QSettings settings;
    settings.beginGroup(settingsGroupName());
    settings.setValue(QStringLiteral("zoom_level"), board->boardArea()->zoomLevel());
  }
}

QWidget* BoardSubWindow::createWidget(const ObjectPtr& object)
{
  auto board = std::dynamic_pointer_cast<Board>(object);
  // anything else shows in its editor
  if(!board)
    return ::createWidget(object, nullptr);
  auto* widget = new BoardWidget(board);
  QSettings settings;
  settings.beginGroup(settingsGroupName());
  // Without a stored value the widget's own current zoom level is the fallback, so it stays
  // unchanged.
  widget->boardArea()->setZoomLevel(settings.value(QStringLiteral("zoom_level"), widget->boardArea()->zoomLevel()).toInt());
  return widget;
}

QSize BoardSubWindow::defaultSize() const
{
  return {800, 600};
}
