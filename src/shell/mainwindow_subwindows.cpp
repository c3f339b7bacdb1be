// The main window's sub-windows of server objects and the per-world
// workspace: opening, finding, re-keying and forgetting windows, and storing
// and reopening the windows of each world.

#include <QMdiSubWindow>

#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/boardsubwindow.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/objectsubwindow.hpp"
#include "shell/throttlesubwindow.hpp"
#include "shell/workspace.hpp"

namespace
{

struct WellKnownTitle
{
  const char* id;
  const char* key;
};

constexpr WellKnownTitle wellKnownTitles[] = {
  {"world", "qtapp.mainmenu:world_properties"},
  {"world.interfaces", "world:interfaces"},
  {"world.decoders", "world:decoders"},
  {"world.inputs", "world:inputs"},
  {"world.outputs", "world:outputs"},
  {"world.identifications", "hardware:identifications"},
  {"world.boosters", "hardware:boosters"},
  {"world.boards", "world:boards"},
  {"world.zones", "world:zones"},
  {"world.clock", "world:clock"},
  {"world.lua_scripts", "world:lua_scripts"},
  {"world.train_routes", "world:routes"},
  {"morvikelund.settings", "qtapp.mainmenu:server_settings"},
};

SubWindow* createSubWindow(SubWindowType type, const ObjectPtr& object)
{
  switch(type)
  {
    case SubWindowType::Object:
      return ObjectSubWindow::create(object);
    case SubWindowType::Board:
      return BoardSubWindow::create(object);
    case SubWindowType::Throttle:
      return ThrottleSubWindow::create(object);
  }
  return nullptr;
}

SubWindow* createSubWindow(SubWindowType type, const std::shared_ptr<Connection>& connection, const QString& id)
{
  switch(type)
  {
    case SubWindowType::Object:
      return ObjectSubWindow::create(connection, id);
    case SubWindowType::Board:
      return BoardSubWindow::create(connection, id);
    case SubWindowType::Throttle:
      return ThrottleSubWindow::create(connection, id);
  }
  return nullptr;
}

}

void MainWindow::showObject(const ObjectPtr& object, SubWindowType flags)
{
  if(!object)
    return;

  QString key;
  if(const AbstractProperty* id = object->getProperty(QStringLiteral("id")))
    key = Workspace::subWindowKey(flags, id->toString());

  if(!key.isEmpty())
  {
    if(SubWindow* window = m_subWindows.value(key))
    {
      m_mdiArea->setActiveSubWindow(window);
      return;
    }
  }
  // without an id the window is new on every call and never found again
  addSubWindow(key, createSubWindow(flags, object));
}

void MainWindow::showObject(const QString& id, SubWindowType flags)
{
  const QString key = Workspace::subWindowKey(flags, id);
  if(SubWindow* window = m_subWindows.value(key))
  {
    m_mdiArea->setActiveSubWindow(window);
    return;
  }

  SubWindow* window = createSubWindow(flags, m_connection, id);
  if(!window)
    return;
  for(const auto& entry : wellKnownTitles)
  {
    if(id == QLatin1String(entry.id))
    {
      // shown while fetching; the content's own title replaces it
      if(const QString title = Locale::tr(QString::fromLatin1(entry.key)); !title.isEmpty())
        window->setWindowTitle(title);
      break;
    }
  }
  addSubWindow(key, window);
}

void MainWindow::addSubWindow(const QString& key, SubWindow* window)
{
  if(!window)
    return;

  m_mdiArea->addSubWindow(window);
  window->setAttribute(Qt::WA_DeleteOnClose);

  if(!key.isEmpty())
  {
    m_subWindows.insert(key, window);
    connect(window, &QObject::destroyed, this, [this, window]() { forgetSubWindow(window); });
    // A closed window is only deleted later: it must not be found (and
    // activated instead of a new one) in the meantime, as when a world
    // switch closes the old world's windows and reopens the new world's.
    connect(window, &SubWindow::closing, this, &MainWindow::forgetSubWindow);
    connect(window, &SubWindow::objectIdChanged, this, &MainWindow::rekeySubWindow);
  }

  window->show();
}

void MainWindow::forgetSubWindow(SubWindow* window)
{
  // A forgotten window has nothing more to tell; a closed one is deleted
  // later, maybe while the main window itself is being destroyed.
  disconnect(window, nullptr, this, nullptr);
  // compared by address only: on destroyed() the window is no longer a SubWindow
  for(auto it = m_subWindows.begin(); it != m_subWindows.end(); ++it)
  {
    if(it.value() == window)
    {
      m_subWindows.erase(it);
      return;
    }
  }
}

void MainWindow::rekeySubWindow(SubWindow* window, const QString& id)
{
  for(auto it = m_subWindows.begin(); it != m_subWindows.end(); ++it)
  {
    if(it.value() == window)
    {
      m_subWindows.erase(it);
      m_subWindows.insert(Workspace::subWindowKey(window->type(), id), window);
      return;
    }
  }
}

void MainWindow::disconnectSubWindows()
{
  // every window of the area, also those that left the map (closing, or
  // displaced by a re-keyed one)
  for(SubWindow* window : m_mdiArea->findChildren<SubWindow*>())
    disconnect(window, nullptr, this, nullptr);
  m_subWindows.clear();
}

void MainWindow::saveWorldWorkspace()
{
  if(!m_world)
    return;
  Workspace::save(m_world->getPropertyValueString(QStringLiteral("uuid"), QString()), m_subWindows.keys());
}

void MainWindow::restoreWorldWorkspace()
{
  if(!m_world)
    return;
  const QStringList keys = Workspace::read(m_world->getPropertyValueString(QStringLiteral("uuid"), QString()));
  for(const QString& key : keys)
    if(const auto entry = Workspace::parseKey(key))
      showObject(entry->id, entry->type);
}
