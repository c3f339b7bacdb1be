/*
 * Adds a throttle action to the list's toolbar and redirects double clicks to the throttle while
 * the world's "edit" property is false. The action starts disabled and follows the selection state
 * passed to tableSelectionChanged(). Both paths end in MainWindow::showObject() and open nothing
 * without a main window.
 */
#include "lists/throttleobjectlistwidget.hpp"

#include <QToolBar>

#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/mainwindow.hpp"

ThrottleObjectListWidget::ThrottleObjectListWidget(const ObjectPtr& object, QWidget* parent)
  : ObjectListWidget(object, parent)
{
  if(!m_toolbar)
    return;
  m_toolbar->addSeparator();
  m_actionThrottle = m_toolbar->addAction(Locale::tr(QStringLiteral("throttle_object_list:throttle")), this,
    [this]()
    {
      if(!MainWindow::instance)
        return;
      for(const QString& id : getSelectedObjectIds())
        MainWindow::instance->showObject(id, SubWindowType::Throttle);
    });
  m_actionThrottle->setEnabled(false);
}

void ThrottleObjectListWidget::tableSelectionChanged(bool hasSelection)
{
  ObjectListWidget::tableSelectionChanged(hasSelection);
  if(m_actionThrottle)
    m_actionThrottle->setEnabled(hasSelection);
}

void ThrottleObjectListWidget::objectDoubleClicked(const QString& id)
{
  const auto& connection = m_object->connection();
  const ObjectPtr world = connection ? connection->world() : nullptr;
  // Only an "edit" property that exists and is false opens the throttle; without a connection,
  // world or property the base class handles the double click.
  const AbstractProperty* edit = world ? world->getProperty(QStringLiteral("edit")) : nullptr;
  if(edit && !edit->toBool())
  {
    if(MainWindow::instance)
      MainWindow::instance->showObject(id, SubWindowType::Throttle);
    return;
  }
  ObjectListWidget::objectDoubleClicked(id);
}
