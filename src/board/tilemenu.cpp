/*
 * Builds two kinds of context menu from the properties and methods a tile object has at the moment
 * of the call. getTileMenu makes a titled menu with a submenu per known train and a properties
 * entry; getBlockRailTileMenu makes a plain one for working a block. The entries capture raw
 * Method pointers, so the object owning a method is tied to the menu with keep() before an entry
 * uses it. A method that wants an object either opens the picker or is called with a train already
 * at hand.
 */
#include "board/tilemenu.hpp"

#include <QMenu>
#include <QPointer>
#include <vector>

#include "board/tileid.hpp"
#include "editors/methodaction.hpp"
#include "editors/propertyaction.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "lists/objectselectlistdialog.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/object.hpp"
#include "mirror/trainblockstatus.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/error.hpp"
#include "shell/errorbox.hpp"
#include "shell/mainwindow.hpp"

namespace
{
// Keeps an object whose methods and properties the entries are bound to alive
// as long as the menu, should the server drop it while the menu is open: the
// connection, and the copy it holds, go with the menu.
void keep(QMenu* menu, const ObjectPtr& object)
{
  QObject::connect(menu, &QObject::destroyed, [object]() {});
}

void addTitle(QMenu& menu, const QString& text)
{
  QAction* title = menu.addAction(BoundedText::line(text));
  title->setEnabled(false);
  QFont font = title->font();
  font.setWeight(QFont::Bold);
  title->setFont(font);
  menu.addSeparator();
}

// Read once while the menu is built: a disabled method gets no entry at all instead of a greyed
// one.
bool enabledNow(const Method& method)
{
  return method.getAttributeBool(AttributeName::Enabled, true);
}

//! Opens the picker of the method's object argument; the picker calls it on Ok.
void pickAndCall(Method& method, QWidget* parent)
{
  auto* dialog = new ObjectSelectListDialog(method, false, parent);
  // exec() runs a nested event loop in which the dialog can be destroyed, for instance along with
  // its parent. The guard is then null and the delete does nothing, where deleting the raw pointer
  // would free it twice.
  QPointer<ObjectSelectListDialog> guard(dialog);
  dialog->exec();
  delete guard.data();
}

//! Calls the method with the train; a server error is shown.
void callWithTrain(Method& method, const ObjectPtr& train)
{
  // The callback captures nothing, so it does not depend on the menu still existing when the reply
  // comes.
  callMethod(method, std::function<void(std::optional<const Error>)>([](std::optional<const Error> error) {
    if(error)
      showErrorBox(*error, nullptr);
  }), train);
}

void showObject(const ObjectPtr& object)
{
  if(MainWindow::instance)
    MainWindow::instance->showObject(object, SubWindowType::Object);
}

void addPropertiesEntry(QMenu& menu, const ObjectPtr& object)
{
  QObject::connect(menu.addAction(Locale::tr(QStringLiteral("tile_menu:properties"))), &QAction::triggered, &menu, [object]() { showObject(object); });
}

// The train must not be null. The block's methods are captured as raw pointers too, so the caller
// has to keep the block alive with the same menu.
void addTrainMenu(QMenu& menu, BlockRailTile& block, const ObjectPtr& train, QWidget* parent)
{
  keep(&menu, train);
  QMenu* trainMenu = menu.addMenu(Locale::tr(QStringLiteral("class_id:") + train->classId()));
  if(const QString name = train->getPropertyValueString(QStringLiteral("name"), {}); !name.isEmpty())
    addTitle(*trainMenu, name);

  ObjectProperty* route = train->getObjectProperty(QStringLiteral("route"));
  // A train with a route gets a submenu to cancel or inspect it; without one, the entry to assign
  // a route takes its place.
  if(route && !route->objectId().isEmpty())
  {
    QMenu* routeMenu = trainMenu->addMenu(route->displayName());
    if(Method* cancel = train->getMethod(QStringLiteral("cancel_route")))
      routeMenu->addAction(new MethodAction(*cancel, routeMenu));
    // The id is copied, so the entry opens the route shown when the menu was built even if the
    // train's route changes meanwhile.
    const QString routeId = route->objectId();
    QObject::connect(routeMenu->addAction(Locale::tr(QStringLiteral("tile_menu:properties"))), &QAction::triggered, routeMenu,
      [routeId]()
      {
        if(MainWindow::instance)
          MainWindow::instance->showObject(routeId, SubWindowType::Object);
      });
  }
  else if(Method* assign = train->getMethod(QStringLiteral("assign_route")))
    trainMenu->addAction(new MethodAction(*assign, [assign, parent]() { pickAndCall(*assign, parent); }, trainMenu));

  if(AbstractProperty* automatic = train->getProperty(QStringLiteral("automatic")))
    trainMenu->addAction(new PropertyAction(*automatic, trainMenu));
  trainMenu->addSeparator();

  if(Method* flip = block.getMethod(QStringLiteral("flip_train")); flip && enabledNow(*flip))
    trainMenu->addAction(new MethodAction(*flip, trainMenu));
  // The method belongs to the block and takes the train as its argument, hence the custom call
  // instead of the plain action used for flip.
  if(Method* remove = block.getMethod(QStringLiteral("remove_train")))
    trainMenu->addAction(new MethodAction(*remove, [remove, train]() { callWithTrain(*remove, train); }, trainMenu));
  trainMenu->addSeparator();
  addPropertiesEntry(*trainMenu, train);
}
}

QMenu* getTileMenu(const ObjectPtr& tile, QWidget* parent)
{
  if(!tile)
    return nullptr;
  const AbstractProperty* tileId = tile->getProperty(QStringLiteral("tile_id"));
  // The type is checked before the number is cast to a TileId.
  if(!tileId || tileId->type() != ValueType::Enum)
    return nullptr;
  const auto id = static_cast<TileId>(tileId->toInt64());
  if(!tileKind(id).hasMenu)
    return nullptr;

  // Created after the checks, so the early returns leave no menu behind.
  auto* menu = new QMenu(parent);
  keep(menu, tile);
  // The first property that isn't empty becomes the title: with an empty name and the text "Yard"
  // the title is "Yard", and the id isn't looked at.
  for(const char* name : {"name", "text", "id"})
  {
    const QString text = tile->getPropertyValueString(QString::fromLatin1(name), {});
    if(!text.isEmpty())
    {
      addTitle(*menu, text);
      break;
    }
  }

  if(auto* block = dynamic_cast<BlockRailTile*>(tile.get()); block && id == TileId::RailBlock)
  {
    for(const auto& item : block->trains())
    {
      const auto* status = dynamic_cast<const TrainBlockStatus*>(item.get());
      // A status whose train isn't known yet gets no submenu here.
      if(status && status->train())
        addTrainMenu(*menu, *block, status->train(), parent);
    }
    if(Method* assign = block->getMethod(QStringLiteral("assign_train")); assign && enabledNow(*assign))
    {
      menu->addAction(new MethodAction(*assign, [assign, parent]() { pickAndCall(*assign, parent); }, menu));
      menu->addSeparator();
    }
  }

  // This can follow another separator directly; QMenu collapses such runs by default.
  menu->addSeparator();
  addPropertiesEntry(*menu, tile);
  return menu;
}

QMenu* TileMenu::getBlockRailTileMenu(const ObjectPtr& block, QWidget* parent)
{
  // A null block gives an empty menu, not a null pointer as in getTileMenu.
  auto* menu = new QMenu(parent);
  if(!block)
    return menu;
  keep(menu, block);
  auto* tile = dynamic_cast<BlockRailTile*>(block.get());

  if(Method* assign = block->getMethod(QStringLiteral("assign_train")))
    menu->addAction(new MethodAction(*assign, [assign, parent]() { pickAndCall(*assign, parent); }, menu));

  if(Method* remove = block->getMethod(QStringLiteral("remove_train")))
  {
    // These raw pointers serve while the menu is being built; the entries capture the trains
    // instead. If the object is no BlockRailTile the list stays empty.
    std::vector<const TrainBlockStatus*> statuses;
    if(tile)
      for(const auto& item : tile->trains())
        if(const auto* status = dynamic_cast<const TrainBlockStatus*>(item.get()))
          statuses.push_back(status);

    // a status whose train is not known yet can't be named or sent: its entry is disabled
    const auto removeAction = [remove](const ObjectPtr& train, QMenu* owner) -> MethodAction*
    {
      auto* action = new MethodAction(*remove, [remove, train]() { callWithTrain(*remove, train); }, owner);
      if(!train)
        action->setForceDisabled(true);
      else
        keep(owner, train);
      return action;
    };

    if(statuses.empty())
    {
      // With no train in the block the entry stays visible but can't be chosen.
      auto* action = new MethodAction(*remove, menu);
      action->setForceDisabled(true);
      menu->addAction(action);
    }
    else if(statuses.size() == 1)
      menu->addAction(removeAction(statuses.front()->train(), menu));
    else
    {
      // With several trains the method's name moves to a submenu and the trains become its
      // entries, so the user picks which one leaves.
      QMenu* submenu = menu->addMenu(remove->displayName());
      for(const auto* status : statuses)
      {
        const ObjectPtr train = status->train();
        QAction* action = submenu->addAction(BoundedText::line(train ? train->getPropertyValueString(QStringLiteral("name"), {}) : status->identification()));
        action->setEnabled(train != nullptr);
        // The connection holds the train itself, so this branch needs no keep().
        if(train)
          QObject::connect(action, &QAction::triggered, submenu, [remove, train]() { callWithTrain(*remove, train); });
      }
    }
  }

  if(Method* flip = block->getMethod(QStringLiteral("flip_train")))
    menu->addAction(new MethodAction(*flip, menu));
  return menu;
}
