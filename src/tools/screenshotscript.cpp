// The steps of the screenshot script and the tile and icon images.

#include <QAction>
#include <QIcon>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <array>

#include "board/boardareawidget.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/boardwidget.hpp"
#include "board/tilewidget.hpp"
#include "editors/abstracteditwidget.hpp"
#include "editors/iomapwidget.hpp"
#include "board/tilepainter.hpp"
#include "lists/listwidget.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/stackedobjectlistwidget.hpp"
#include "lists/tablewidget.hpp"
#include "lists/throttleobjectlistwidget.hpp"
#include "mirror/abstractproperty.hpp"
#include "protocol/connection.hpp"
#include "mirror/board.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/subwindow.hpp"
#include "throttle/throttlebutton.hpp"
#include "throttle/throttlewidget.hpp"
#include "tools/screenshotdialog.hpp"
#include "wizard/newboardwizard.hpp"
#include "wizard/newworldwizard.hpp"

namespace {

// Takes the path of a click: a checkable action toggles, then triggered() is sent. The action must
// not be null.
void trigger(QAction* action)
{
  action->activate(QAction::Trigger);
}

//! Triggers the action once it is there and enabled (a disabled action
//! ignores a trigger); false before.
bool triggerEnabled(QAction* action)
{
  // A false result is no error: the calling step passes it on and is tried again at the next tick,
  // by which time the menu may be filled or the action enabled.
  if(!action || !action->isEnabled())
    return false;
  trigger(action);
  return true;
}

//! The widget of the index-th item of the widget's layout, null when there is none.
QWidget* layoutWidget(QWidget* widget, int index)
{
  if(!widget || !widget->layout() || index >= widget->layout()->count())
    return nullptr;
  // Null as well for an item that is a spacer or a nested layout. The index must not be negative,
  // as only the upper bound is checked.
  return widget->layout()->itemAt(index)->widget();
}

//! The widget itself when it is a T, else its first descendant that is one.
template<class T>
T* findContent(QWidget* widget)
{
  // Null is accepted, so callers can pass the result of another lookup without testing it first.
  if(!widget)
    return nullptr;
  // dynamic_cast goes by the C++ type, so T needs no Q_OBJECT macro of its own, which a search
  // with findChild() relies on.
  if(auto* found = dynamic_cast<T*>(widget))
    return found;
  for(QWidget* child : widget->findChildren<QWidget*>())
    if(auto* found = dynamic_cast<T*>(child))
      return found;
  return nullptr;
}

//! The category tabs of an object window.
QTabWidget* editorTabs(QWidget* window)
{
  // The first item of the content's layout is preferred; the search through all descendants, which
  // might hit a tab widget nested deeper, is only the fallback. Null, or a window that is no
  // QMdiSubWindow, gives null.
  auto* subWindow = qobject_cast<QMdiSubWindow*>(window);
  QWidget* content = subWindow ? subWindow->widget() : nullptr;
  if(auto* tabs = qobject_cast<QTabWidget*>(layoutWidget(content, 0)))
    return tabs;
  return content ? content->findChild<QTabWidget*>() : nullptr;
}

//! The object an editor page shows, null for a page that shows none.
ObjectPtr shownObject(QWidget* page)
{
  // The order decides for a page that contains several of these: an editor wins over a map, and a
  // map over a list.
  if(auto* editor = findContent<AbstractEditWidget>(page))
    return editor->object();
  if(auto* map = findContent<IOMapWidget>(page))
    return map->object();
  if(auto* list = findContent<ListWidget>(page))
    return list->object();
  return nullptr;
}

// Coordinates are relative to the window's parent, so for a sub-window (10, 10) lies inside the
// MDI area and not on the screen.
void place(QWidget* window, int x, int y, int width, int height)
{
  window->move(x, y);
  window->resize(width, height);
}

//! The index-th entry of a menu among those that count.
QAction* nthEntry(QMenu* menu, int index, bool (*counts)(const QAction*))
{
  if(!menu)
    return nullptr;
  // i advances only for entries that count, because && reaches i++ only after counts() said yes.
  // With the entries A, separator, B and index 1, A compares 0 and leaves i at 1, the separator is
  // passed over, and B matches.
  int i = 0;
  for(QAction* action : menu->actions())
    if(counts(action) && i++ == index)
      return action;
  return nullptr;
}

//! The index-th entry of a menu, separators not counted.
QAction* menuEntry(QMenu* menu, int index)
{
  return nthEntry(menu, index, [](const QAction* action) { return !action->isSeparator(); });
}

//! The index-th entry of a create menu that makes an object of a class; the
//! wizard entry after them is none.
QAction* classEntry(QMenu* menu, int index)
{
  // An entry counts when its data is non-empty text, so entries without data, as separators are by
  // default, drop out without a test of their own.
  return nthEntry(menu, index, [](const QAction* action) { return !action->data().toString().isEmpty(); });
}

// Reply callback of the board edits. It drops the error too, so a refused edit does not stop the
// script.
void ignoreResult(const bool&, std::optional<const Error>)
{
}

// One edit of the example board, standing for either of two requests. With resize set,
// rotateOrWidth and height are the new size and classId is null; otherwise a tile of classId is
// added and height is unused.
struct TileEdit
{
  bool resize;
  int16_t x;
  int16_t y;
  // For an added tile this is cast to TileRotate, so it has to be the number of one of its values;
  // exampleLayout uses 0 to 7.
  uint8_t rotateOrWidth;
  uint8_t height;
  // Not owned: it points to a string literal, which lives as long as the program.
  const char* classId;
};

constexpr const char* straight = "board_tile.rail.straight";
constexpr const char* curve45 = "board_tile.rail.curve_45";
constexpr const char* turnoutLeft45 = "board_tile.rail.turnout_left_45";
constexpr const char* turnoutRight45 = "board_tile.rail.turnout_right_45";
constexpr const char* block = "board_tile.rail.block";
constexpr const char* bufferStop = "board_tile.rail.buffer_stop";

TileEdit add(int16_t x, int16_t y, uint8_t rotate, const char* classId)
{
  return {false, x, y, rotate, 0, classId};
}

// The position is that of the tile to stretch, whose add() has to come earlier in the list.
TileEdit resize(int16_t x, int16_t y, uint8_t width, uint8_t height)
{
  return {true, x, y, width, height, nullptr};
}

// A loop of track with a parallel track at y 1 and a dead-end track at y 9 that starts at the
// buffer stop. Blocks are added as one tile and stretched by the entry right after: the block at
// (5, 0) gets width 5 and covers x 5 to 9, so the track goes on at x 10. In a column the height
// does this: (14, 3) with height 5 covers y 3 to 7, and the next straight is at (14, 8).
const std::array exampleLayout{
  add(0, 2, 0, straight), add(0, 1, 5, curve45), add(1, 0, 6, curve45), add(2, 0, 2, turnoutRight45),
  add(3, 0, 2, straight), add(4, 0, 2, straight), add(5, 0, 2, block), resize(5, 0, 5, 1),
  add(10, 0, 2, straight), add(11, 0, 2, straight), add(12, 0, 6, turnoutLeft45), add(13, 0, 7, curve45),
  add(14, 1, 0, curve45), add(14, 2, 0, straight), add(14, 3, 0, block), resize(14, 3, 1, 5),
  add(14, 8, 0, straight), add(14, 9, 1, curve45), add(13, 10, 2, curve45), add(12, 10, 6, turnoutRight45),
  add(11, 10, 2, straight), add(10, 10, 2, straight), add(5, 10, 2, block), resize(5, 10, 5, 1),
  add(4, 10, 2, straight), add(3, 10, 2, straight), add(2, 10, 2, straight), add(1, 10, 3, curve45),
  add(0, 9, 4, curve45), add(0, 8, 0, straight), add(0, 3, 0, block), resize(0, 3, 1, 5),
  add(3, 1, 3, curve45), add(4, 1, 2, straight), add(5, 1, 2, block), resize(5, 1, 5, 1),
  add(10, 1, 2, straight), add(11, 1, 2, curve45), add(4, 9, 6, bufferStop), add(5, 9, 2, block),
  resize(5, 9, 5, 1), add(10, 9, 2, straight), add(11, 9, 7, curve45),
};
// The array takes its size from the list, so a lost or doubled entry would compile unnoticed
// without this. Change the number together with the list.
static_assert(exampleLayout.size() == 43);

struct TileImage
{
  // Path below the colour scheme's folder, subfolder included; saveFile() creates the folders.
  const char* name;
  TileId id;
};

// The size has to match the list exactly: a longer list does not compile, but a shorter one would
// be filled up with entries whose name is null. 32 tiles in two colour schemes make the 64 files.
constexpr std::array<TileImage, 32> tileImages{{
  {"rail/straight.png", TileId::RailStraight},
  {"rail/curve45.png", TileId::RailCurve45},
  {"rail/curve90.png", TileId::RailCurve90},
  {"rail/cross45.png", TileId::RailCross45},
  {"rail/cross90.png", TileId::RailCross90},
  {"rail/turnoutleft45.png", TileId::RailTurnoutLeft45},
  {"rail/turnoutright45.png", TileId::RailTurnoutRight45},
  {"rail/turnoutwye.png", TileId::RailTurnoutWye},
  {"rail/turnout3way.png", TileId::RailTurnout3Way},
  {"rail/turnoutsingleslip.png", TileId::RailTurnoutSingleSlip},
  {"rail/turnoutdoubleslip.png", TileId::RailTurnoutDoubleSlip},
  {"rail/signal2aspect.png", TileId::RailSignal2Aspect},
  {"rail/signal3aspect.png", TileId::RailSignal3Aspect},
  {"rail/bufferstop.png", TileId::RailBufferStop},
  {"rail/sensor.png", TileId::RailSensor},
  {"rail/block.png", TileId::RailBlock},
  {"rail/turnoutleft90.png", TileId::RailTurnoutLeft90},
  {"rail/turnoutright90.png", TileId::RailTurnoutRight90},
  {"rail/turnoutleftcurved.png", TileId::RailTurnoutLeftCurved},
  {"rail/turnoutrightcurved.png", TileId::RailTurnoutRightCurved},
  {"rail/bridge45left.png", TileId::RailBridge45Left},
  {"rail/bridge45right.png", TileId::RailBridge45Right},
  {"rail/bridge90.png", TileId::RailBridge90},
  {"rail/tunnel.png", TileId::RailTunnel},
  {"rail/oneway.png", TileId::RailOneWay},
  {"rail/directioncontrol.png", TileId::RailDirectionControl},
  {"misc/pushbutton.png", TileId::PushButton},
  {"rail/link.png", TileId::RailLink},
  {"rail/decoupler.png", TileId::RailDecoupler},
  {"rail/nxbutton.png", TileId::RailNXButton},
  {"misc/label.png", TileId::Label},
  {"misc/switch.png", TileId::Switch},
}};

// Each name serves both as the resource folder to read from and as the output folder to write to.
constexpr std::array iconSets{"light", "dark"};

// Names without suffix, relative to an icon set. A slash carries over to the output, so
// "circle/add" ends up in a subfolder "circle"; the dots in the interface_state names belong to
// the name.
constexpr std::array icons{
  "circle/add", "add", "board", "delete", "down", "edit", "highlight_zone",
  "interface_state.error", "interface_state.initializing", "interface_state.offline", "interface_state.online",
  "mouse", "move_tile", "offline", "online", "power_off", "power_on", "remove", "resize_tile", "run", "swap",
  "train", "up",
};

}

void ScreenShotDialog::saveTileImages()
{
  // the manual shows turnouts with their state, whatever the user's setting
  TilePainter::Settings settings = TilePainter::boardSettings();
  // Set on a local copy, so the board's own settings keep the user's choice.
  settings.turnoutDrawState = true;

  const std::array<std::pair<const char*, const BoardColorScheme*>, 2> schemes{{
    {"light", &BoardColorScheme::light},
    {"dark", &BoardColorScheme::dark},
  }};
  constexpr int size = 24;
  const QRectF rect(0, 0, size, size);
  QPixmap pixmap(size, size);
  for(const auto& [schemeName, scheme] : schemes)
  {
    for(const TileImage& tile : tileImages)
    {
      // One pixmap serves all tiles, so without clearing it the previous tile would show through
      // wherever the next one paints nothing.
      pixmap.fill(Qt::transparent);
      {
        // The surrounding braces end the painter before saveFile() reads the pixmap and before the
        // next fill(), which Qt refuses while a painter is active on it.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        TilePainter tilePainter(painter, size, *scheme, settings);
        // Signals need an aspect besides the rotation, hence a call of their own.
        if(tile.id == TileId::RailSignal2Aspect || tile.id == TileId::RailSignal3Aspect)
          tilePainter.drawSignal(tile.id, rect, TileRotate::Deg0, false, SignalAspect::Stop);
        else if(tile.id == TileId::RailBlock)
          tilePainter.draw(tile.id, rect, TileRotate::Deg90, false);
        else
          tilePainter.draw(tile.id, rect, TileRotate::Deg0, false);
      }
      saveFile(pixmap, QStringLiteral("overrides/assets/images/board/tiles/%1/%2").arg(QLatin1String(schemeName), QLatin1String(tile.name)));
    }
  }
}

void ScreenShotDialog::saveIconImages()
{
  for(const char* set : iconSets)
  {
    for(const char* name : icons)
    {
      const QString resource = QStringLiteral(":/%1/%2.svg").arg(QLatin1String(set), QLatin1String(name));
      // the light set lacks a few icons: nothing to write for those
      if(!QFile::exists(resource))
        continue;
      // An SVG that cannot be rendered gives a null pixmap, which does not save and so appears in
      // the report.
      const QPixmap pixmap = QIcon(resource).pixmap(24, 24, QIcon::Normal, QIcon::Off);
      saveFile(pixmap, QStringLiteral("overrides/assets/images/icons/%1/%2.png").arg(QLatin1String(set), QLatin1String(name)));
    }
  }
}

// Only builds the queue; nothing runs until the timer ticks. A step returns false to be called
// again and true to be dropped, so an effect that must happen once belongs after the last check
// that can return false. There is no time-out: a condition that stays false holds the run at that
// step. The steps outlive this method, so helpers and texts are captured by value; main refers to
// the main window itself, not to a local object.
std::deque<ScreenShotDialog::Step> ScreenShotDialog::script()
{
  MainWindow& main = m_mainWindow;
  const QString worldName = QStringLiteral("My First World");
  //! Every request of the session has its answer: whatever the windows
  //! fetch, and what the steps called, is in.
  auto settled = [&main]() { return main.connection() && main.connection()->pendingRequestCount() == 0; };
  //! The sub-window once it shows its object with all it fetched for it;
  //! null before. Until then its size is not its own: the object's arrival
  //! restores the stored or default size.
  auto loaded = [this](const QString& id, SubWindowType type) -> SubWindow*
  {
    // Asks the window's own connection and also wants a content widget, so a window that is open
    // but still empty does not count as loaded.
    SubWindow* window = getSubWindow(id, type);
    const auto& connection = window ? window->connection() : nullptr;
    return window && window->widget() && connection && connection->pendingRequestCount() == 0 ? window : nullptr;
  };
  //! Switches the world's edit mode as a click on the action does; done once
  //! the server's echo shows it, which also brings the edit-mode states of
  //! the create actions.
  auto editMode = [&main](bool on) -> Step
  {
    return [&main, on]()
    {
      const ObjectPtr& world = main.world();
      AbstractProperty* edit = world ? world->getProperty(QStringLiteral("edit")) : nullptr;
      // Already in the wanted mode: the step is done without touching the action.
      if(edit && edit->toBool() == on)
        return true;
      QAction* action = main.worldEditAction();
      if(!action->isEnabled())
        return false;
      // The action flips at once, but the property only with the echo. At a retry in between, this
      // test keeps a second trigger from switching the mode back.
      if(action->isChecked() != on)
        trigger(action);
      // without the property there is no echo to wait for
      return edit == nullptr;
    };
  };
  // This and the lookups below search anew at each call, because windows and wizards come and go
  // between ticks and a kept pointer could dangle.
  auto trainsWindow = [&main]() { return main.trainsWindow(); };
  auto trainsTabs = [&main]() { return main.trainsWindow() ? qobject_cast<QTabWidget*>(main.trainsWindow()->widget()) : nullptr; };
  auto currentTabList = [trainsTabs]() -> ObjectListWidget*
  {
    // Follows the tab that is current at the time of the call, so a step that needs a certain list
    // has to see to the tab first.
    QTabWidget* tabs = trainsTabs();
    return tabs ? findContent<ObjectListWidget>(tabs->currentWidget()) : nullptr;
  };
  auto newBoardWizard = [&main]() -> NewBoardWizard*
  {
    return main.newBoardWizards().empty() ? nullptr : main.newBoardWizards().front();
  };
  //! Runs action on the oldest open new-board wizard once what it asked
  //! for is in; waits while none is open.
  auto onBoardWizard = [newBoardWizard, settled](void (*action)(NewBoardWizard&)) -> Step
  {
    // action is a plain function pointer, so the lambdas given to this helper cannot capture
    // anything and work on the wizard they are passed.
    return [newBoardWizard, settled, action]()
    {
      NewBoardWizard* wizard = newBoardWizard();
      if(!wizard || !settled())
        return false;
      action(*wizard);
      return true;
    };
  };
  auto triggerObjectsEntry = [&main](int index) -> Step
  {
    // The index is a position in the objects menu without separators, so an entry inserted there
    // shifts the steps that use it. They expect the board list at 1, the trains window at 4 and
    // the Lua script list at 6.
    return [&main, index]() { return triggerEnabled(menuEntry(main.objectsMenu(), index)); };
  };
  //! Closes the window once what it asked for is answered: a request of the
  //! window's goes with it, and what the reply would open with it.
  auto closeWindow = [loaded](const QString& id, SubWindowType type) -> Step
  {
    return [loaded, id, type]()
    {
      SubWindow* window = loaded(id, type);
      if(!window)
        return false;
      window->close();
      return true;
    };
  };
  //! The window of "turnout_1" and the "interface" of the object on its tile editor's first page.
  auto turnoutInterface = [this]() -> std::pair<SubWindow*, ObjectProperty*>
  {
    // Each lookup depends on the one before, so a property that is not null implies a window that
    // is not null. Callers therefore test the property alone.
    SubWindow* window = getSubWindow(QStringLiteral("turnout_1"), SubWindowType::Object);
    auto* tile = window ? findContent<TileWidget>(window->widget()) : nullptr;
    QTabWidget* tabs = tile ? tile->tabWidget() : nullptr;
    const ObjectPtr object = shownObject(tabs ? tabs->widget(0) : nullptr);
    return {window, object ? object->getObjectProperty(QStringLiteral("interface")) : nullptr};
  };
  auto throttleWidget = [this]() -> ThrottleWidget*
  {
    SubWindow* window = getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle);
    return window ? findContent<ThrottleWidget>(window->widget()) : nullptr;
  };

  // The order is fixed by what the steps leave behind: later ones look up "vehicle_1", "train_1"
  // or "turnout_1" by id and rely on earlier ones having made them. The step numbers in the
  // comments count each pass of the loops as a step, so they shift when a step is added or
  // removed.
  std::deque<Step> steps;
  // 1: connected
  steps.emplace_back([&main]() { return main.connection() != nullptr; });
  // 2: no world loaded
  steps.emplace_back([&main]()
    {
      if(!main.world())
        return true;
      // Returns false after the trigger, so the step completes only at a later tick that finds the
      // world gone.
      trigger(main.closeWorldAction());
      return false;
    });
  steps.emplace_back([this, settled]()
    {
      if(!settled())
        return false;
      saveMainWindowImage(QStringLiteral("getting-started/morvikelund-startup-no-world.png"));
      return true;
    });
  steps.emplace_back([&main]() { return triggerEnabled(main.newWorldAction()); });
  steps.emplace_back([&main]() { return main.world() != nullptr; });
  // 6 to 10: the new-world wizard
  steps.emplace_back([&main, settled]()
    {
      // No step opens this wizard directly; the script waits for it to appear after the new world
      // is there.
      if(!main.newWorldWizard() || !settled())
        return false;
      main.newWorldWizard()->next();
      return true;
    });
  steps.emplace_back([&main, worldName]()
    {
      NewWorldWizard* wizard = main.newWorldWizard();
      if(!wizard || !main.world())
        return false;
      // With the focus on the Next button, no field of the page holds the text cursor when the
      // picture is taken.
      if(QAbstractButton* next = wizard->button(QWizard::NextButton))
        next->setFocus(Qt::OtherFocusReason);
      // Only asks for the change. The next step compares the property with worldName and so waits
      // until the name has arrived.
      main.world()->setPropertyValue(QStringLiteral("name"), QVariant(worldName));
      return true;
    });
  for(const char* name : {"getting-started/new-world-wizard-set-name.png", "getting-started/new-world-wizard-select-scale.png", "getting-started/new-world-wizard-finish.png"})
  {
    const bool last = std::string_view(name).ends_with("finish.png");
    // One step per wizard page. The picture comes before the page turn, so each file name matches
    // the page it shows, and the third step accepts the wizard because there is no further page.
    // name may be captured as a pointer, since the literals outlive the loop.
    steps.emplace_back([this, &main, settled, worldName, name, last]()
      {
        NewWorldWizard* wizard = main.newWorldWizard();
        // the name field shows the name once the server's echo is in
        if(!wizard || !main.world() || !settled() || main.world()->getPropertyValueString(QStringLiteral("name"), {}) != worldName)
          return false;
        saveDialogImage(wizard, QString::fromLatin1(name));
        if(last)
          wizard->accept();
        else
          wizard->next();
        return true;
      });
  }
  // 11 to 13: the interface list
  steps.emplace_back([&main]()
    {
      // The first entry of the objects menu is a submenu, and its first entry opens the interface
      // list. An entry that is still absent gives null, which triggerEnabled() answers with false.
      QAction* hardware = menuEntry(main.objectsMenu(), 0);
      return triggerEnabled(hardware ? menuEntry(hardware->menu(), 0) : nullptr);
    });
  steps.emplace_back([this, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("world.interfaces"), SubWindowType::Object);
      auto* list = window ? findContent<StackedObjectListWidget>(window->widget()) : nullptr;
      // The fifth class entry. The turnout steps later choose the interface "loconet_1", which has
      // to come from this create.
      QAction* create = list ? classEntry(list->createMenu(), 4) : nullptr;
      // Checked before the picture, so the empty list is saved once and the create follows in the
      // same tick.
      if(!create || !create->isEnabled())
        return false;
      place(window, 10, 10, 400, 300);
      saveWidgetImage(window, QStringLiteral("interface/interface-list-empty.png"));
      trigger(create);
      return true;
    });
  steps.push_back(closeWindow(QStringLiteral("world.interfaces"), SubWindowType::Object));
  // 14 to 22: rail vehicle and train
  steps.push_back(triggerObjectsEntry(4));
  steps.emplace_back([this, trainsWindow, trainsTabs, settled]()
    {
      QTabWidget* tabs = trainsTabs();
      if(!tabs || tabs->count() < 2 || !settled())
        return false;
      // each tab fetches its list
      for(int i = 0; i < 2; ++i)
        if(!findContent<ListWidget>(tabs->widget(i)))
          return false;
      place(trainsWindow(), 10, 10, 500, 300);
      saveWidgetImage(trainsWindow(), QStringLiteral("getting-started/train-list-empty.png"));
      // Tab 1 stays current on purpose of the next step, which creates through the list of the
      // current tab, here the one of the rail vehicles.
      tabs->setCurrentIndex(1);
      saveWidgetImage(trainsWindow(), QStringLiteral("getting-started/rail-vehicle-list-empty.png"));
      return true;
    });
  steps.emplace_back([currentTabList]()
    {
      ObjectListWidget* list = currentTabList();
      // The first class entry of the create button's menu; the next step waits for its object
      // under the id "vehicle_1".
      return triggerEnabled(list && list->buttonCreate() ? classEntry(list->buttonCreate()->menu(), 0) : nullptr);
    });
  steps.emplace_back([this, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("vehicle_1"), SubWindowType::Object);
      QTabWidget* tabs = editorTabs(window);
      if(!tabs || tabs->count() < 3)
        return false;
      place(window, 10, 10, 400, 300);
      // Relies on the window opening with tab 0 current, as no tab is selected before this
      // picture.
      saveWidgetImage(window, QStringLiteral("getting-started/locomotive-general.png"));
      tabs->setCurrentIndex(1);
      saveWidgetImage(window, QStringLiteral("getting-started/locomotive-decoder.png"));
      tabs->setCurrentIndex(2);
      saveWidgetImage(window, QStringLiteral("getting-started/locomotive-functions.png"));
      window->close();
      return true;
    });
  steps.emplace_back([trainsTabs, currentTabList]()
    {
      QTabWidget* tabs = trainsTabs();
      if(!tabs)
        return false;
      // Selecting a tab twice changes nothing, so unlike a trigger this may come before the check
      // and be repeated at each retry.
      tabs->setCurrentIndex(0);
      ObjectListWidget* list = currentTabList();
      return triggerEnabled(list ? list->actionCreate() : nullptr);
    });
  steps.emplace_back([this, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("train_1"), SubWindowType::Object);
      QTabWidget* tabs = editorTabs(window);
      // The vehicle list is the first layout item of tab 1, and the object it shows has the "add"
      // method that takes a vehicle's id. A gap in this chain, as while the list is still being
      // fetched, makes the step wait.
      auto* vehicles = tabs && tabs->count() > 1 ? findContent<ListWidget>(layoutWidget(tabs->widget(1), 0)) : nullptr;
      Method* addVehicle = vehicles && vehicles->object() ? vehicles->object()->getMethod(QStringLiteral("add")) : nullptr;
      if(!addVehicle)
        return false;
      place(window, 400, 10, 400, 400);
      saveWidgetImage(window, QStringLiteral("getting-started/train-general.png"));
      tabs->setCurrentIndex(1);
      saveWidgetImage(window, QStringLiteral("getting-started/train-vehicles.png"));
      // Called last, so the picture above shows the list without the vehicle. The close step that
      // follows waits until this call is answered.
      addVehicle->call(QStringLiteral("vehicle_1"));
      return true;
    });
  steps.push_back(closeWindow(QStringLiteral("train_1"), SubWindowType::Object));
  steps.push_back(editMode(false));
  steps.emplace_back([&main, currentTabList, settled]()
    {
      // Tab 0 is still current from the step that created the train, so this is the list of
      // trains.
      auto* list = dynamic_cast<ThrottleObjectListWidget*>(currentTabList());
      TableWidget* table = list ? list->tableWidget() : nullptr;
      // the first row is the train once the table has its cells
      if(!table || table->getRowObjectId(0).isEmpty() || !list->actionThrottle() || !settled())
        return false;
      // The row is selected before the action is tried and remains so at a retry, so an action
      // that becomes enabled by the selection is caught at a later tick.
      table->selectRow(0);
      if(!triggerEnabled(list->actionThrottle()))
        return false;
      main.trainsWindow()->close();
      return true;
    });
  // 23 to 25: the throttle
  steps.emplace_back([&main, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("train_1"), SubWindowType::Throttle);
      if(!window)
        return false;
      // Activated and placed one step before the picture, which gives the window a tick to redraw
      // as the active one.
      main.mdiArea()->setActiveSubWindow(window);
      place(window, 10, 10, 350, 350);
      return true;
    });
  steps.emplace_back([this, throttleWidget, settled]()
    {
      ThrottleWidget* throttle = throttleWidget();
      // enabled once the window's throttle object is there
      if(!throttle || !throttle->throttleAction() || !throttle->throttleAction()->isEnabled() || !settled())
        return false;
      saveWidgetImage(getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle), QStringLiteral("getting-started/train-throttle.png"));
      // Emitting clicked() runs the connected handlers even for a disabled button, which is why
      // isEnabled() is tested above.
      Q_EMIT throttle->throttleAction()->clicked();
      return true;
    });
  steps.emplace_back([this, throttleWidget, settled]()
    {
      ThrottleWidget* throttle = throttleWidget();
      // Holds the second picture back until the click of the previous step has taken effect.
      if(!throttle || !throttle->throttleAcquired() || !settled())
        return false;
      // Cannot be null here: throttleWidget() has just found its widget inside this same window.
      SubWindow* window = getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle);
      saveWidgetImage(window, QStringLiteral("getting-started/train-throttle-acquired.png"));
      window->close();
      return true;
    });
  // 26 to 38: the board
  steps.push_back(editMode(true));
  steps.push_back(triggerObjectsEntry(1));
  steps.emplace_back([loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("world.boards"), SubWindowType::Object);
      if(!window)
        return false;
      // Done one step ahead of the picture, so the list has a tick to lay itself out at the new
      // size.
      place(window, 10, 10, 400, 300);
      return true;
    });
  steps.emplace_back([this, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("world.boards"), SubWindowType::Object);
      auto* list = window ? findContent<ObjectListWidget>(window->widget()) : nullptr;
      if(!list || !list->actionCreate() || !list->actionCreate()->isEnabled())
        return false;
      saveWidgetImage(window, QStringLiteral("getting-started/board-list-empty.png"));
      trigger(list->actionCreate());
      return true;
    });
  // Waits for the create to be answered, since the steps below depend on the wizard that comes
  // with the answer.
  steps.push_back(closeWindow(QStringLiteral("world.boards"), SubWindowType::Object));
  // Two pages are passed without a change, one per step, each only after the requests of the page
  // are answered.
  for(int i = 0; i < 2; i++)
    steps.push_back(onBoardWizard([](NewBoardWizard& wizard) { wizard.next(); }));
  steps.emplace_back([newBoardWizard]()
    {
      NewBoardWizard* wizard = newBoardWizard();
      if(!wizard || !wizard->nameProperty())
        return false;
      if(QAbstractButton* next = wizard->button(QWizard::NextButton))
        next->setFocus(Qt::OtherFocusReason);
      // Sends the name without waiting; the next step turns the page once the property reads back
      // the same text.
      wizard->nameProperty()->setValueString(QStringLiteral("Example layout"));
      return true;
    });
  steps.emplace_back([newBoardWizard, settled]()
    {
      NewBoardWizard* wizard = newBoardWizard();
      // on with the name the server took
      if(!wizard || !wizard->nameProperty() || wizard->nameProperty()->toString() != QLatin1String("Example layout") || !settled())
        return false;
      wizard->next();
      return true;
    });
  steps.push_back(onBoardWizard([](NewBoardWizard& wizard) { wizard.accept(); }));
  steps.emplace_back([loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("board_1"), SubWindowType::Board);
      if(!window)
        return false;
      place(window, 10, 10, 600, 500);
      return true;
    });
  steps.emplace_back([loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("board_1"), SubWindowType::Board);
      // The board widget has to be the window's content itself; it is not searched for among the
      // descendants.
      auto* boardWidget = window ? qobject_cast<BoardWidget*>(window->widget()) : nullptr;
      Board* board = boardWidget ? boardWidget->boardArea()->board().get() : nullptr;
      if(!board)
        return false;
      // All 43 edits go out within one tick, in list order, so a resize follows the add of its
      // tile. None is waited for here: they count as pending requests, and loaded() in the next
      // step holds the picture until the last one is answered.
      for(const TileEdit& edit : exampleLayout)
      {
        if(edit.resize)
          board->resizeTile(edit.x, edit.y, edit.rotateOrWidth, edit.height, ignoreResult);
        else
          board->addTile(edit.x, edit.y, static_cast<TileRotate>(edit.rotateOrWidth), QString::fromLatin1(edit.classId), false, ignoreResult);
      }
      return true;
    });
  steps.emplace_back([this, loaded]()
    {
      // every edit answered, every tile in
      SubWindow* window = loaded(QStringLiteral("board_1"), SubWindowType::Board);
      if(!window)
        return false;
      saveWidgetImage(window, QStringLiteral("getting-started/board-example.png"));
      window->close();
      return true;
    });
  // 39 to 41: the turnout
  steps.emplace_back([&main]()
    {
      // The turnout comes from the board edits above, so this step cannot move ahead of them.
      main.showObject(QStringLiteral("turnout_1"), SubWindowType::Object);
      return true;
    });
  steps.emplace_back([turnoutInterface, settled]()
    {
      auto [window, property] = turnoutInterface();
      if(!property || !settled())
        return false;
      window->resize(400, 350);
      // The property keeps its empty id until the server answers, and the next step waits for that
      // id to be filled.
      property->setByObjectId(QStringLiteral("loconet_1"));
      return true;
    });
  steps.emplace_back([this, turnoutInterface, settled]()
    {
      auto [window, property] = turnoutInterface();
      // the server's echo shows the interface chosen
      if(!property || property->objectId().isEmpty() || !settled())
        return false;
      saveWidgetImage(window, QStringLiteral("getting-started/turnout-general.png"));
      window->close();
      return true;
    });
  steps.emplace_back([this]()
    {
      // Paints without any window and needs nothing from the server, so all tile images are
      // written within this one tick.
      saveTileImages();
      return true;
    });
  // 43 to 45: Lua scripts
  steps.push_back(triggerObjectsEntry(6));
  steps.emplace_back([this, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("world.lua_scripts"), SubWindowType::Object);
      auto* list = window ? findContent<ObjectListWidget>(window->widget()) : nullptr;
      if(!list || !list->actionCreate() || !list->actionCreate()->isEnabled())
        return false;
      place(window, 10, 10, 400, 300);
      // Saved before the create, which would put the new script into the list.
      saveWidgetImage(window, QStringLiteral("lua/lua-script-list-empty.png"));
      trigger(list->actionCreate());
      return true;
    });
  steps.emplace_back([this, &main, loaded]()
    {
      SubWindow* window = loaded(QStringLiteral("script_1"), SubWindowType::Object);
      if(!window)
        return false;
      // The list from the previous step is still open and spans x 10 to 410, so the editor at x
      // 420 does not overlap it.
      place(window, 420, 10, 400, 300);
      saveWidgetImage(window, QStringLiteral("lua/lua-script-editor.png"));
      // Closes the script list along with the editor, as no step of its own does that.
      main.mdiArea()->closeAllSubWindows();
      return true;
    });
  steps.emplace_back([this]()
    {
      saveIconImages();
      return true;
    });
  return steps;
}
