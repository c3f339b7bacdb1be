/*
 * Runs the client's main window: menus, toolbar, MDI area and the one session with a server.
 * connectToServer() takes the connection from its dialog, and from then on the connection's
 * signals lead: connectionStateChanged() ends a session, worldChanged() swaps what belongs to a
 * world, and updateActions() recomputes what is enabled. User actions go to the server as method
 * calls or property writes, and the check marks follow through worldStateChanged(). Wizards,
 * bindings and open questions of a world are dropped when it is left. Closing the window ends the
 * session first and finishes in a second close.
 */
#include "shell/mainwindow.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "board/blockhighlight.hpp"
#include "editors/editorsupport.hpp"
#include "editors/objecteditwidget.hpp"
#include "foundation/locale.hpp"
#include "foundation/settingsdialog.hpp"
#include "foundation/theme.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/interfaceitem.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "shell/about.hpp"
#include "shell/clock.hpp"
#include "shell/connectdialog.hpp"
#include "shell/fullversion.hpp"
#include "shell/help.hpp"
#include "shell/mainwindowstatusbar.hpp"
#include "shell/mdiarea.hpp"
#include "shell/serverlogwidget.hpp"
#include "shell/worldfiles.hpp"
#include "shell/worldlistdialog.hpp"
#include "tools/diagnosticreportdialog.hpp"
#include "tools/lncvprogrammer.hpp"
#include "wizard/addinterfacewizard.hpp"
#include "wizard/introductionwizard.hpp"
#include "wizard/newboardwizard.hpp"
#include "wizard/newworldwizard.hpp"

// Set by the constructor and null while no window exists, so users such as LuaStatusWidget test it
// first.
MainWindow* MainWindow::instance = nullptr;

namespace
{
const QString settingGeometry = QStringLiteral("mainwindow/geometry");
const QString settingWindowState = QStringLiteral("mainwindow/windowstate");
const QString settingViewToolbar = QStringLiteral("mainwindow/view_toolbar");
//! How long closing waits for the server to answer the end of the session.
constexpr int closeTimeout = 3000; // ms

constexpr bool has(int64_t value, WorldState bit)
{
  return (value & static_cast<int64_t>(bit)) != 0;
}

// Entries that open a dialog or window say so with "...".
QString trDialog(const char* key)
{
  return Locale::tr(key) + QStringLiteral("...");
}

// The object name is a fixed, untranslated key, so an action can be found by name in whatever
// language the text is shown.
QAction* newAction(QMenu* menu, const char* name, const QString& text, const char* icon = nullptr)
{
  QAction* action = icon ? menu->addAction(Theme::getIcon(QString::fromLatin1(icon)), text) : menu->addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

QMenu* newMenu(QMenu* parent, const char* name, const QString& text, const char* icon = nullptr)
{
  QMenu* menu = icon ? parent->addMenu(Theme::getIcon(QString::fromLatin1(icon)), text) : parent->addMenu(text);
  menu->setObjectName(QString::fromLatin1(name));
  // The menu and the action that stands for it in its parent share one name; a lookup by type
  // tells them apart.
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QMenu* newMenu(QMenuBar* bar, const char* name, const QString& text)
{
  QMenu* menu = bar->addMenu(text);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}
}

void setMenuEnabled(QMenu* menu, bool enabled)
{
  menu->setEnabled(enabled);
  // Disabling the menu alone would not reach its actions, and several of the same QAction objects
  // also sit in the toolbar. Submenus are therefore walked down to their last entry.
  for(QAction* action : menu->actions())
  {
    if(QMenu* submenu = action->menu())
      setMenuEnabled(submenu, enabled);
    action->setEnabled(enabled);
  }
}

// The status bar is handed a reference to this window from the initializer list, before the body
// runs. Its constructor must not rely on the menus or actions, which exist only after
// buildMenus().
MainWindow::MainWindow(QWidget* parent)
  : QMainWindow(parent)
  , m_blockHighlight{new BlockHighlight(this)}
  , m_baseTitle{QStringLiteral("Morvikelund v") + fullVersionText()}
  , m_splitter{new QSplitter(Qt::Vertical, this)}
  , m_mdiArea{new MdiArea(m_splitter)}
  , m_statusBar{new MainWindowStatusBar(*this)}
  , m_toolbar{new QToolBar(this)}
{
  instance = this;

  setWindowIcon(Theme::getIcon(QStringLiteral("appicon")));
  updateWindowTitle();

  m_mdiArea->setBackground(QBrush(palette().color(QPalette::Window).darker(200)));
  m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  setMenuBar(new QMenuBar());
  // The order matters: buildToolBar() reuses actions that buildMenus() creates, while buildMenus()
  // already connects to m_toolbar from the initializer list.
  buildMenus();
  buildToolBar();

  auto* top = new QWidget();
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(m_toolbar);
  topLayout->addWidget(m_mdiArea);
  m_splitter->addWidget(top);
  // The pane with the toolbar and the MDI area cannot be dragged shut. The server log goes below
  // it, at index 1, in createServerLog().
  m_splitter->setCollapsible(0, false);
  setCentralWidget(m_splitter);
  setStatusBar(m_statusBar);

  restoreWindowSettings();
  // Runs once without a connection, which puts the actions and the MDI area into their
  // disconnected look.
  connectionStateChanged();
}

MainWindow::~MainWindow()
{
  // nothing may call back into a half-destroyed window
  if(m_connection)
  {
    disconnect(m_connection.get(), nullptr, this, nullptr);
    m_clockRequest.cancel();
    m_newWorldRequest.cancel();
  }
  // The world and clock objects may be held elsewhere too, so their signals are cut by hand and
  // not left to the objects' end.
  dropWorldBindings();
  disconnectSubWindows();
  // The subwindows are children and get deleted by the base class, after this class's members are
  // gone. Their destroyed handlers write to those members, so they are disconnected first.
  if(m_clockWindow)
    disconnect(m_clockWindow, nullptr, this, nullptr);
  if(m_trainsWindow)
    disconnect(m_trainsWindow, nullptr, this, nullptr);
  // The finished handlers refer to the m_wizards slots, which are about to go away with the other
  // members.
  if(m_wizards.newWorld)
    disconnect(m_wizards.newWorld.get(), nullptr, this, nullptr);
  if(m_wizards.addInterface)
    disconnect(m_wizards.addInterface.get(), nullptr, this, nullptr);
  for(NewBoardWizard* wizard : m_wizards.newBoard)
    disconnect(wizard, nullptr, this, nullptr);
  // Cleared only while it still points here, so a window created later keeps its own entry.
  if(instance == this)
    instance = nullptr;
}

void MainWindow::buildMenus()
{
  QMenu* menu;
  QMenu* submenu;

  // File
  menu = newMenu(menuBar(), "menu_file", Locale::tr("qtapp.mainmenu:file"));
  m_actionConnect = newAction(menu, "connect", trDialog("qtapp.mainmenu:connect_to_server"));
  connect(m_actionConnect, &QAction::triggered, this, [this]() { connectToServer(); });
  m_actionDisconnect = newAction(menu, "disconnect", Locale::tr("qtapp.mainmenu:disconnect_from_server"));
  connect(m_actionDisconnect, &QAction::triggered, this, &MainWindow::disconnectFromServer);
  menu->addSeparator();
  m_actionNewWorld = newAction(menu, "new_world", Locale::tr("qtapp.mainmenu:new_world"), "world_new");
  m_actionNewWorld->setShortcut(QKeySequence::New);
  connect(m_actionNewWorld, &QAction::triggered, this, &MainWindow::newWorld);
  m_actionLoadWorld = newAction(menu, "load_world", trDialog("qtapp.mainmenu:load_world"), "world_load");
  m_actionLoadWorld->setShortcut(QKeySequence::Open);
  connect(m_actionLoadWorld, &QAction::triggered, this, &MainWindow::loadWorld);
  m_actionSaveWorld = newAction(menu, "save_world", Locale::tr("qtapp.mainmenu:save_world"), "world_save");
  m_actionSaveWorld->setShortcut(QKeySequence::Save);
  connect(m_actionSaveWorld, &QAction::triggered, this, [this]() { callWorldMethod(QStringLiteral("save")); });
  m_actionCloseWorld = newAction(menu, "close_world", Locale::tr("qtapp.mainmenu:close_world"), "world_close");
  connect(m_actionCloseWorld, &QAction::triggered, this,
    [this]()
    {
      if(m_connection && m_connection->rootObject())
      {
        // Closing a world cancels the wait for a new one. Otherwise the next world to arrive could
        // be taken for it and get the new world wizard.
        forgetNewWorld();
        m_connection->rootObject()->callMethod(QStringLiteral("close_world"));
      }
    });
  menu->addSeparator();
  m_actionImportWorld = newAction(menu, "import_world", trDialog("qtapp.mainmenu:import_world"), "world_import");
  connect(m_actionImportWorld, &QAction::triggered, this, [this]() { WorldFiles::importWorld(*this); });
  m_actionExportWorld = newAction(menu, "export_world", trDialog("qtapp.mainmenu:export_world"), "world_export");
  connect(m_actionExportWorld, &QAction::triggered, this, [this]() { WorldFiles::exportWorld(*this); });
  menu->addSeparator();
  QAction* quit = newAction(menu, "quit", Locale::tr("qtapp.mainmenu:quit"));
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);

  // View
  menu = newMenu(menuBar(), "menu_view", Locale::tr("qtapp.mainmenu:view"));
  m_actionFullScreen = newAction(menu, "fullscreen", Locale::tr("qtapp.mainmenu:fullscreen"));
  m_actionFullScreen->setCheckable(true);
  m_actionFullScreen->setShortcut(Qt::Key_F11);
  connect(m_actionFullScreen, &QAction::triggered, this, &MainWindow::toggleFullScreen);
  m_actionViewToolbar = newAction(menu, "view_toolbar", Locale::tr("qtapp.mainmenu:toolbar"));
  m_actionViewToolbar->setCheckable(true);
  connect(m_actionViewToolbar, &QAction::triggered, m_toolbar, &QToolBar::setVisible);
  m_actionClock = newAction(menu, "view_clock", Locale::tr("world:clock"), "clock");
  m_actionClock->setCheckable(true);
  connect(m_actionClock, &QAction::triggered, this, &MainWindow::viewClockWindow);
  m_actionServerLog = newAction(menu, "server_log", trDialog("qtapp.mainmenu:server_log"));
  m_actionServerLog->setCheckable(true);
  m_actionServerLog->setShortcut(Qt::Key_F12);
  connect(m_actionServerLog, &QAction::triggered, this, &MainWindow::toggleServerLog);

  // World
  m_menuWorld = newMenu(menuBar(), "menu_world", Locale::tr("qtapp.mainmenu:world"));
  m_menuConnection = newMenu(m_menuWorld, "menu_connection", Locale::tr("qtapp.mainmenu:connection"));
  m_worldOnlineAction = newAction(m_menuConnection, "world_online", Locale::tr("world:online"), "online");
  connect(m_worldOnlineAction, &QAction::triggered, this, [this]() { callWorldMethod(QStringLiteral("online")); });
  m_worldOfflineAction = newAction(m_menuConnection, "world_offline", Locale::tr("world:offline"), "offline");
  connect(m_worldOfflineAction, &QAction::triggered, this, [this]() { callWorldMethod(QStringLiteral("offline")); });
  m_menuPower = newMenu(m_menuWorld, "menu_power", Locale::tr("qtapp.mainmenu:power"));
  m_worldPowerOnAction = newAction(m_menuPower, "world_power_on", Locale::tr("world:power_on"), "power_on");
  connect(m_worldPowerOnAction, &QAction::triggered, this, [this]() { callWorldMethod(QStringLiteral("power_on")); });
  m_worldPowerOffAction = newAction(m_menuPower, "world_power_off", Locale::tr("world:power_off"), "power_off");
  connect(m_worldPowerOffAction, &QAction::triggered, this, [this]() { callWorldMethod(QStringLiteral("power_off")); });
  m_menuWorld->addSeparator();
  // A click flips a checkable action; stop and run show the server's state
  // until the server reports the new one.
  m_worldStopAction = newAction(m_menuWorld, "world_stop", Locale::tr("world:stop"), "stop");
  m_worldStopAction->setCheckable(true);
  connect(m_worldStopAction, &QAction::triggered, this,
    [this]()
    {
      if(!m_world)
        return;
      m_world->callMethod(QStringLiteral("stop"));
      const auto* state = m_world->getProperty(QStringLiteral("state"));
      m_worldStopAction->setChecked(!has(state ? state->toInt64() : 0, WorldState::Run));
    });
  m_worldRunAction = newAction(m_menuWorld, "world_run", Locale::tr("world:run"), "run");
  m_worldRunAction->setCheckable(true);
  connect(m_worldRunAction, &QAction::triggered, this,
    [this]()
    {
      if(!m_world)
        return;
      m_world->callMethod(QStringLiteral("run"));
      const auto* state = m_world->getProperty(QStringLiteral("state"));
      m_worldRunAction->setChecked(has(state ? state->toInt64() : 0, WorldState::Run));
    });
  m_menuWorld->addSeparator();
  m_worldAutomaticAction = newAction(m_menuWorld, "world_automatic", Locale::tr("world:automatic"), "automatic");
  m_worldAutomaticAction->setCheckable(true);
  // The handlers listen to triggered, which a user's click emits and setChecked() does not. So
  // when worldStateChanged() sets the marks from the server's state, nothing is written back to
  // the server.
  connect(m_worldAutomaticAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("automatic"), checked); });
  m_clockAction = newAction(m_menuWorld, "world_clock", Locale::tr("world:clock"), "clock");
  m_clockAction->setCheckable(true);
  connect(m_clockAction, &QAction::triggered, this,
    [this](bool checked)
    {
      // checked means the model clock runs
      if(m_clock)
        m_clock->setPropertyValue(QStringLiteral("freeze"), !checked);
    });
  m_menuWorld->addSeparator();
  m_worldMuteMenuAction = newAction(m_menuWorld, "world_mute", Locale::tr("world:mute"), "mute");
  m_worldMuteMenuAction->setCheckable(true);
  connect(m_worldMuteMenuAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("mute"), checked); });
  m_worldNoSmokeMenuAction = newAction(m_menuWorld, "world_no_smoke", Locale::tr("world:no_smoke"), "no_smoke");
  m_worldNoSmokeMenuAction->setCheckable(true);
  connect(m_worldNoSmokeMenuAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("no_smoke"), checked); });
  m_worldEditAction = newAction(m_menuWorld, "world_edit", Locale::tr("world:edit"), "edit");
  m_worldEditAction->setCheckable(true);
  connect(m_worldEditAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("edit"), checked); });
  m_menuWorld->addSeparator();
  m_worldSimulationAction = newAction(m_menuWorld, "world_simulation", Locale::tr("world:simulation"), "simulation");
  m_worldSimulationAction->setCheckable(true);
  connect(m_worldSimulationAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("simulation"), checked); });
  m_menuWorld->addSeparator();
  QAction* worldProperties = newAction(m_menuWorld, "world_properties", Locale::tr("qtapp.mainmenu:world_properties"), "world");
  connect(worldProperties, &QAction::triggered, this, [this]() { showObject(QStringLiteral("world")); });

  // Objects
  m_menuObjects = newMenu(menuBar(), "menu_objects", Locale::tr("qtapp.mainmenu:objects"));
  // The id is captured by value and the object is asked for only at the click. The menu holds no
  // object, so its entries serve whichever world is loaded.
  auto addObjectAction = [this](QMenu* parent, const char* name, const QString& text, const char* icon, const QString& id)
  {
    QAction* action = newAction(parent, name, text, icon);
    connect(action, &QAction::triggered, this, [this, id]() { showObject(id); });
    return action;
  };
  submenu = newMenu(m_menuObjects, "menu_hardware", Locale::tr("qtapp.mainmenu:hardware"), "hardware");
  addObjectAction(submenu, "interfaces", trDialog("world:interfaces"), nullptr, QStringLiteral("world.interfaces"));
  addObjectAction(submenu, "decoders", trDialog("world:decoders"), nullptr, QStringLiteral("world.decoders"));
  addObjectAction(submenu, "inputs", trDialog("world:inputs"), nullptr, QStringLiteral("world.inputs"));
  addObjectAction(submenu, "outputs", trDialog("world:outputs"), nullptr, QStringLiteral("world.outputs"));
  addObjectAction(submenu, "identifications", trDialog("hardware:identifications"), nullptr, QStringLiteral("world.identifications"));
  addObjectAction(submenu, "boosters", trDialog("hardware:boosters"), nullptr, QStringLiteral("world.boosters"));
  // Kept in a member because buildToolBar() puts the same action into the toolbar; the trains
  // action is kept for the same use.
  m_actionBoards = addObjectAction(m_menuObjects, "boards", trDialog("world:boards"), "board", QStringLiteral("world.boards"));
  addObjectAction(m_menuObjects, "zones", trDialog("world:zones"), "zone", QStringLiteral("world.zones"));
  addObjectAction(m_menuObjects, "clock", trDialog("world:clock"), "clock", QStringLiteral("world.clock"));
  // the trains window is a tab widget of three object editors
  m_actionTrains = newAction(m_menuObjects, "trains", trDialog("world:trains"), "train");
  connect(m_actionTrains, &QAction::triggered, this, &MainWindow::showTrainsWindow);
  addObjectAction(m_menuObjects, "routes", trDialog("world:routes"), "route", QStringLiteral("world.train_routes"));
  m_actionLuaScript = newAction(m_menuObjects, "lua_scripts", trDialog("world:lua_scripts"), "lua");
  connect(m_actionLuaScript, &QAction::triggered, this, &MainWindow::showLuaScriptsList);

  // Tools
  menu = newMenu(menuBar(), "menu_tools", Locale::tr("qtapp.mainmenu:tools"));
  QAction* settings = newAction(menu, "settings", trDialog("qtapp.mainmenu:settings"));
  connect(settings, &QAction::triggered, this,
    [this]()
    {
      // exec() runs its own event loop, so the session's traffic goes on while the dialog is open;
      // the dialog is destroyed when the handler ends.
      std::unique_ptr<SettingsDialog> dialog = std::make_unique<SettingsDialog>(this);
      dialog->exec();
    });
  menu->addSeparator();
  m_menuServer = newMenu(menu, "menu_server", Locale::tr("qtapp.mainmenu:server"));
  m_actionServerSettings = newAction(m_menuServer, "server_settings", trDialog("qtapp.mainmenu:server_settings"));
  connect(m_actionServerSettings, &QAction::triggered, this, [this]() { showObject(QStringLiteral("morvikelund.settings")); });
  m_menuServer->addSeparator();
  m_actionServerRestart = newAction(m_menuServer, "restart_server", Locale::tr("qtapp.mainmenu:restart_server"));
  connect(m_actionServerRestart, &QAction::triggered, this,
    [this]()
    {
      confirmRootMethod(QStringLiteral("qtapp.mainmenu:restart_server"), QStringLiteral("qtapp.mainmenu:restart_server_question"),
        QStringLiteral("restart"));
    });
  m_actionServerShutdown = newAction(m_menuServer, "shutdown_server", Locale::tr("qtapp.mainmenu:shutdown_server"));
  connect(m_actionServerShutdown, &QAction::triggered, this,
    [this]()
    {
      confirmRootMethod(QStringLiteral("qtapp.mainmenu:shutdown_server"), QStringLiteral("qtapp.mainmenu:shutdown_server_question"),
        QStringLiteral("shutdown"));
    });
  QAction* aboutServer = newAction(m_menuServer, "about_server", Locale::tr("qtapp.mainmenu:about_server"));
  connect(aboutServer, &QAction::triggered, this, [this]() { About::showServerAbout(this, m_connection); });
  m_menuProgramming = newMenu(menu, "menu_programming", Locale::tr("qtapp.mainmenu:programming"));
  QAction* lncvProgrammer = newAction(m_menuProgramming, "lncv_programmer", trDialog("lncv_programmer:lncv_programmer"));
  connect(lncvProgrammer, &QAction::triggered, this,
    [this]()
    {
      // a new programmer at each use, with a session of its own
      auto* window = new QMdiSubWindow();
      window->setAttribute(Qt::WA_DeleteOnClose);
      window->setWidget(new LNCVProgrammer(m_connection));
      m_mdiArea->addSubWindow(window);
      window->show();
    });

  // Help
  menu = newMenu(menuBar(), "menu_help", Locale::tr("qtapp.mainmenu:help"));
  QAction* help = newAction(menu, "help", Locale::tr("qtapp.mainmenu:help"), "help");
  help->setShortcut(QKeySequence::HelpContents);
  // The connection may be empty here: manualUrl() then looks for a local manual and falls back to
  // the online one.
  connect(help, &QAction::triggered, this, [this]() { Help::openManual(m_connection, this); });
  QAction* forum = newAction(menu, "community_forum", Locale::tr("qtapp.mainmenu:community_forum"));
  connect(forum, &QAction::triggered, this, &Help::openForum);
  submenu = newMenu(menu, "menu_wizards", Locale::tr("qtapp.mainmenu:wizards"));
  QAction* introduction = newAction(submenu, "introduction_wizard", Locale::tr("wizard.introduction:title"));
  connect(introduction, &QAction::triggered, this, &MainWindow::showIntroductionWizard);
  m_actionAddInterfaceWizard = newAction(submenu, "add_interface_wizard", Locale::tr("wizard.add_interface.welcome:title"));
  connect(m_actionAddInterfaceWizard, &QAction::triggered, this, &MainWindow::showAddInterfaceWizard);
  QAction* diagnosticReport = newAction(menu, "diagnostic_report", trDialog("qtapp.mainmenu:diagnostic_report"));
  connect(diagnosticReport, &QAction::triggered, this,
    [this]()
    {
      auto* dialog = new DiagnosticReportDialog(this);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->setModal(true);
      dialog->open();
    });
  QAction* about = newAction(menu, "about", trDialog("qtapp.mainmenu:about"));
  connect(about, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::buildToolBar()
{
  m_toolbar->setObjectName(QStringLiteral("toolbar"));

  // The button's face toggles, while its arrow opens a menu with both directions. The icon set
  // here is only the starting one: worldStateChanged() replaces it with the icon of the current
  // state.
  m_worldOnlineOfflineToolButton = new QToolButton(this);
  m_worldOnlineOfflineToolButton->setObjectName(QStringLiteral("toolbar_connection"));
  m_worldOnlineOfflineToolButton->setIcon(Theme::getIcon(QStringLiteral("offline")));
  m_worldOnlineOfflineToolButton->setToolTip(Locale::tr("qtapp:toggle_offline_online"));
  m_worldOnlineOfflineToolButton->setPopupMode(QToolButton::MenuButtonPopup);
  auto* connectionMenu = new QMenu(this);
  // These are the actions of the World menu, so they are enabled and disabled together with it in
  // updateActions().
  connectionMenu->addAction(m_worldOnlineAction);
  connectionMenu->addAction(m_worldOfflineAction);
  m_worldOnlineOfflineToolButton->setMenu(connectionMenu);
  connect(m_worldOnlineOfflineToolButton, &QToolButton::clicked, this,
    [this]()
    {
      if(!m_world)
        return;
      // The direction is decided at the click from the last state received: with the Online bit
      // set the call is "offline", otherwise "online". Without a state property nothing is sent.
      if(const auto* state = m_world->getProperty(QStringLiteral("state")))
        m_world->callMethod(has(state->toInt64(), WorldState::Online) ? QStringLiteral("offline") : QStringLiteral("online"));
    });
  m_toolbar->addWidget(m_worldOnlineOfflineToolButton);

  m_worldPowerOnOffToolButton = new QToolButton(this);
  m_worldPowerOnOffToolButton->setObjectName(QStringLiteral("toolbar_power"));
  m_worldPowerOnOffToolButton->setIcon(Theme::getIcon(QStringLiteral("power_off")));
  m_worldPowerOnOffToolButton->setToolTip(Locale::tr("qtapp:toggle_power"));
  m_worldPowerOnOffToolButton->setPopupMode(QToolButton::MenuButtonPopup);
  auto* powerMenu = new QMenu(this);
  powerMenu->addAction(m_worldPowerOnAction);
  powerMenu->addAction(m_worldPowerOffAction);
  m_worldPowerOnOffToolButton->setMenu(powerMenu);
  connect(m_worldPowerOnOffToolButton, &QToolButton::clicked, this,
    [this]()
    {
      if(!m_world)
        return;
      // Same rule as for the connection button: a set PowerOn bit asks for "power_off", a clear
      // one for "power_on".
      if(const auto* state = m_world->getProperty(QStringLiteral("state")))
        m_world->callMethod(has(state->toInt64(), WorldState::PowerOn) ? QStringLiteral("power_off") : QStringLiteral("power_on"));
    });
  m_toolbar->addWidget(m_worldPowerOnOffToolButton);

  m_toolbar->addSeparator();
  m_toolbar->addAction(m_worldStopAction);
  m_toolbar->addAction(m_worldRunAction);
  m_toolbar->addSeparator();
  m_toolbar->addAction(m_worldAutomaticAction);
  m_toolbar->addAction(m_clockAction);
  m_toolbar->addSeparator();

  // Mute and no-smoke each exist as two actions, one in the menu and one here with its own icon
  // and text. A click on either writes the same world property, and worldStateChanged() sets both
  // marks, so they cannot drift apart once the state arrives.
  m_worldMuteToolbarAction = m_toolbar->addAction(Theme::getIcon(QStringLiteral("unmute"), QStringLiteral("mute")), Locale::tr("qtapp:toggle_mute"));
  m_worldMuteToolbarAction->setObjectName(QStringLiteral("toolbar_mute"));
  m_worldMuteToolbarAction->setCheckable(true);
  connect(m_worldMuteToolbarAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("mute"), checked); });
  m_worldNoSmokeToolbarAction = m_toolbar->addAction(Theme::getIcon(QStringLiteral("smoke"), QStringLiteral("no_smoke")), Locale::tr("qtapp:toggle_smoke"));
  m_worldNoSmokeToolbarAction->setObjectName(QStringLiteral("toolbar_no_smoke"));
  m_worldNoSmokeToolbarAction->setCheckable(true);
  connect(m_worldNoSmokeToolbarAction, &QAction::triggered, this,
    [this](bool checked) { setWorldProperty(QStringLiteral("no_smoke"), checked); });

  // An empty widget that takes up spare width. One before and one after the boards and trains
  // actions share the free space, which moves those two towards the middle and the edit action to
  // the far end.
  auto addSpacer = [this]()
  {
    auto* spacer = new QWidget();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->show();
    m_toolbar->addWidget(spacer);
  };
  addSpacer();
  m_toolbar->addAction(m_actionBoards);
  m_toolbar->addAction(m_actionTrains);
  addSpacer();
  m_toolbar->addAction(m_worldEditAction);
}

void MainWindow::restoreWindowSettings()
{
  QSettings settings;
  // closeEvent() writes these keys. On a first start they are missing, and the window keeps its
  // default size and state.
  if(settings.contains(settingGeometry))
    restoreGeometry(settings.value(settingGeometry).toByteArray());
  if(settings.contains(settingWindowState))
    setWindowState(static_cast<Qt::WindowStates>(settings.value(settingWindowState).toInt()));
  // The mark is taken from the window itself after the restore and not from the stored value, so
  // it shows what was really applied.
  m_actionFullScreen->setChecked(isFullScreen());
  // A missing key counts as true, so the toolbar is visible on a first start.
  m_actionViewToolbar->setChecked(settings.value(settingViewToolbar, true).toBool());
  m_toolbar->setVisible(m_actionViewToolbar->isChecked());
}

const ObjectPtr& MainWindow::world() const
{
  // Gives the function something to refer to when there is no connection, so callers get an empty
  // pointer and not a dangling reference.
  static const ObjectPtr null;
  return m_connection ? m_connection->world() : null;
}

void MainWindow::updateWindowTitle()
{
  QString title = m_baseTitle;
  // A world named "Attic" gives "Attic - Morvikelund v0.4.0-dev"; without a world only the part
  // after the dash is shown.
  if(m_world)
    title = Editor::titleText(m_world->getPropertyValueString(QStringLiteral("name"), QString())) + QStringLiteral(" - ") + m_baseTitle;
  setWindowTitle(title);
}

void MainWindow::connectToServer(const QString& url)
{
  // One session at a time: the member stays set until connectionStateChanged() has seen
  // Disconnected, and until then a new attempt ends here.
  if(m_connection)
    return;

  auto dialog = std::make_unique<ConnectDialog>(this, url);
  // Only an accepted dialog hands over its connection. In the other cases the dialog's destructor
  // ends a session that is still open, so nothing has to be undone here.
  if(dialog->exec() == QDialog::Accepted)
  {
    m_connection = dialog->connection();
    connect(m_connection.get(), &Connection::worldChanged, this,
      [this]()
      {
        // The world is swapped first because updateActions() has to see the result; worldChanged()
        // does not call it by itself.
        worldChanged();
        updateActions();
      });
    connect(m_connection.get(), &Connection::stateChanged, this, &MainWindow::connectionStateChanged);
    // The session was already set up inside the dialog, before these signals were connected.
    // Calling both handlers by hand picks up the world and the state whose signals were missed.
    worldChanged();
    connectionStateChanged();
  }
}

void MainWindow::disconnectFromServer()
{
  // Only starts the disconnect. m_connection is let go later, when connectionStateChanged() sees
  // the Disconnected state.
  if(m_connection)
    m_connection->disconnectFromHost();
}

void MainWindow::loadWorld()
{
  if(!m_connection)
    return;
  // At most one world list is open: an earlier one is replaced, and deleting a null pointer does
  // nothing.
  delete m_worldListDialog;
  auto* dialog = new WorldListDialog(m_connection, this);
  m_worldListDialog = dialog;
  connect(dialog, &QDialog::finished, this,
    [this, dialog](int result)
    {
      // The dialog does not block, so the session may have ended while it was open. Connection and
      // root object are tested again at the time of the answer.
      if(result == QDialog::Accepted && m_connection && m_connection->rootObject() && !dialog->uuid().isEmpty())
        if(Method* method = m_connection->rootObject()->getMethod(QStringLiteral("load_world")))
        {
          // A world picked from the list must not be mistaken for the one an earlier new_world
          // call is still to deliver.
          forgetNewWorld();
          method->call(dialog->uuid());
        }
      // The member is cleared only if it still names this dialog and not a later one.
      if(m_worldListDialog == dialog)
        m_worldListDialog = nullptr;
      dialog->deleteLater();
    });
  dialog->setModal(true);
  dialog->show();
}

void MainWindow::toggleFullScreen()
{
  // The click has already flipped the action, so its mark is the wish and isFullScreen() the
  // present state. If the two agree there is nothing to do.
  const bool wanted = m_actionFullScreen->isChecked();
  if(wanted == isFullScreen())
    return;

  if(wanted)
  {
    // Has to be saved before the switch, as afterwards the geometry would be that of the full
    // screen.
    m_beforeFullScreenGeometry = saveGeometry();
    showFullScreen();
  }
  else
  {
    showNormal();
    if(!m_beforeFullScreenGeometry.isEmpty())
      restoreGeometry(m_beforeFullScreenGeometry);
    else
      showMaximized(); // started full screen: nothing to go back to
  }
}

void MainWindow::viewClockWindow(bool value)
{
  if(value && !m_clockWindow)
  {
    auto* window = new QMdiSubWindow();
    m_clockWindow = window;
    window->setWidget(new Clock(m_clock, window));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlags(window->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // Covers the user closing the window by its own button: the window deletes itself, and pointer
    // and menu mark are reset here.
    connect(window, &QObject::destroyed, this,
      [this]()
      {
        m_clockWindow = nullptr;
        m_actionClock->setChecked(false);
      });
    m_mdiArea->addSubWindow(window);
    window->show();
  }
  else if(!value && m_clockWindow)
  {
    // The closed window is deleted only later: it is forgotten now, so that
    // a new one can open meanwhile and the old one's end touches neither.
    QMdiSubWindow* window = std::exchange(m_clockWindow, nullptr);
    disconnect(window, &QObject::destroyed, this, nullptr);
    window->close();
  }

  // The mark follows the window and not the request, which also corrects it when the call changed
  // nothing, such as asking for a clock that is already open.
  m_actionClock->setChecked(m_clockWindow != nullptr);
}

void MainWindow::showTrainsWindow()
{
  if(m_trainsWindow)
  {
    m_mdiArea->setActiveSubWindow(m_trainsWindow);
    return;
  }
  m_trainsWindow = new QMdiSubWindow(this);
  // Once the user has closed the window and it is deleted, the pointer is empty and the next use
  // builds a new one. Until then the branch above only brings the existing window to the front.
  connect(m_trainsWindow, &QObject::destroyed, this, [this]() { m_trainsWindow = nullptr; });
  m_trainsWindow->setWindowFlags(m_trainsWindow->windowFlags() & ~Qt::WindowMaximizeButtonHint);
  m_trainsWindow->setWindowTitle(Locale::tr(QStringLiteral("world:trains")));
  auto* tabs = new QTabWidget(m_trainsWindow);
  // Pairs of title key and object id: each tab's editor is given the id and not the object.
  for(const auto& [text, id] : {std::pair{"world:trains", "world.trains"}, std::pair{"world:rail_vehicles", "world.rail_vehicles"},
        std::pair{"hardware:throttles", "world.throttles"}})
    tabs->addTab(new ObjectEditWidget(QString::fromLatin1(id), tabs), Locale::tr(QString::fromLatin1(text)));
  m_trainsWindow->setWidget(tabs);
  m_mdiArea->addSubWindow(m_trainsWindow);
  m_trainsWindow->setAttribute(Qt::WA_DeleteOnClose);
  m_trainsWindow->resize(500, 400);
  m_trainsWindow->show();
}

void MainWindow::showLuaScriptsList()
{
  // Reached from the Objects menu and, through MainWindow::instance, from a click on
  // LuaStatusWidget.
  showObject(QStringLiteral("world.lua_scripts"), SubWindowType::Object);
}

void MainWindow::toggleServerLog()
{
  // Whether the panel exists decides, not the mark, which the click has already flipped; both
  // branches then set the mark to match.
  if(m_serverLog)
  {
    deleteServerLog();
    m_actionServerLog->setChecked(false);
  }
  else
  {
    createServerLog();
    m_actionServerLog->setChecked(true);
  }
}

void MainWindow::createServerLog()
{
  if(!m_connection)
    return;
  m_serverLog = new ServerLogWidget(m_connection, m_splitter);
  m_serverLog->setObjectName(QStringLiteral("server_log_panel"));
  m_splitter->insertWidget(1, m_serverLog);
}

void MainWindow::deleteServerLog()
{
  // Deleting the panel also takes it out of the splitter, and the pointer is reset so that
  // createServerLog() can run again.
  delete m_serverLog;
  m_serverLog = nullptr;
}

void MainWindow::showAbout()
{
  QMessageBox::about(this, tr("About Morvikelund"), About::clientText());
}

void MainWindow::connectionStateChanged()
{
  // Only the Connected state counts: during the steps before it and after an error the MDI area
  // stays disabled.
  const bool connected = m_connection && m_connection->state() == Connection::State::Connected;

  m_mdiArea->setEnabled(connected);
  // A disconnect deletes the panel but leaves the mark set, so the log comes back by itself with
  // the next session.
  if(connected && m_actionServerLog->isChecked() && !m_serverLog)
    createServerLog();

  if(m_connection && m_connection->state() == Connection::State::Disconnected)
  {
    // This runs inside the connection's own signal: it must not be destroyed
    // before the emission has returned, so the last reference is let go later.
    disconnect(m_connection.get(), nullptr, this, nullptr);
    // Requests still on their way belong to the session that has ended. They are cancelled before
    // the connection is given up, so no late answer is handled here.
    m_clockRequest.cancel();
    forgetNewWorld();
    // The context is qApp and not this, so the release does not depend on the window still being
    // there. The move already empties m_connection, and the code below takes that as "no session".
    QTimer::singleShot(0, qApp, [keep = std::move(m_connection)]() {});
    m_connection.reset();
    // Ends the list through its finished handler, which resets the member and deletes the dialog
    // later.
    if(m_worldListDialog)
      m_worldListDialog->reject();
    deleteServerLog();
    // Must run after m_connection is empty: worldChanged() then drops the world and does not ask
    // the old connection for another.
    worldChanged();
    // The window was waiting for this disconnect. The second close is queued, so that it starts
    // after this signal handler has returned, and closeEvent() lets it through because no
    // connection is left.
    if(m_closing)
      QTimer::singleShot(0, this, [this]() { close(); });
  }

  updateActions();
}

void MainWindow::updateActions()
{
  // Three levels decide everything below: a connection is held, it has reached Connected, and it
  // has a world. The values are worked out afresh from the connection, so the method can be called
  // after whatever change.
  const bool haveConnection = m_connection != nullptr;
  const bool connected = haveConnection && m_connection->state() == Connection::State::Connected;
  const bool haveWorld = connected && m_connection->world();

  // Connect is disabled as soon as a connection is held but hidden only once it is Connected. In
  // between it stays visible and greyed, and Disconnect is not shown yet.
  m_actionConnect->setEnabled(!haveConnection);
  m_actionConnect->setVisible(!connected);
  m_actionDisconnect->setVisible(connected);
  m_actionNewWorld->setEnabled(connected);
  m_actionLoadWorld->setEnabled(connected);
  m_actionImportWorld->setEnabled(connected);
  m_actionSaveWorld->setEnabled(haveWorld);
  m_actionCloseWorld->setEnabled(haveWorld);
  m_actionExportWorld->setEnabled(haveWorld);

  m_actionClock->setEnabled(haveWorld);
  m_actionServerLog->setEnabled(connected);

  m_menuServer->setEnabled(connected);
  m_menuServer->menuAction()->setEnabled(connected);
  m_actionServerSettings->setEnabled(connected);

  if(connected)
  {
    const ObjectPtr& root = m_connection->rootObject();
    auto methodEnabled = [&root](const QString& name)
    {
      // A missing root object, a missing method and a missing Enabled attribute all count as not
      // allowed. The entry is enabled only when the server says so.
      const Method* method = root ? root->getMethod(name) : nullptr;
      return method && method->getAttributeBool(AttributeName::Enabled, false);
    };
    m_actionServerRestart->setEnabled(methodEnabled(QStringLiteral("restart")));
    m_actionServerShutdown->setEnabled(methodEnabled(QStringLiteral("shutdown")));
  }

  m_menuProgramming->setEnabled(haveWorld);
  m_menuProgramming->menuAction()->setEnabled(haveWorld);
  m_actionAddInterfaceWizard->setEnabled(haveWorld);

  // Sets the submenus and the toolbar's copies of these actions as well. The tool buttons, and the
  // separate mute and no-smoke actions of the toolbar, are not part of this menu and follow below.
  setMenuEnabled(m_menuWorld, haveWorld);
  m_menuWorld->menuAction()->setEnabled(haveWorld);

  m_worldOnlineOfflineToolButton->setEnabled(haveWorld);
  m_worldPowerOnOffToolButton->setEnabled(haveWorld);
  m_worldMuteToolbarAction->setEnabled(haveWorld);
  m_worldNoSmokeToolbarAction->setEnabled(haveWorld);

  if(haveWorld)
  {
    const auto* state = m_connection->world()->getProperty(QStringLiteral("state"));
    worldStateChanged(state ? state->toInt64() : 0);
  }
  else
    worldStateChanged(0);

  setMenuEnabled(m_menuObjects, haveWorld);
  m_menuObjects->menuAction()->setEnabled(haveWorld);

  // Adding is not idempotent in the area, so the buttons are handed over
  // only when the state calls for them and they are not there yet.
  const bool wantBackgroundActions = connected && !haveWorld;
  if(wantBackgroundActions && !m_backgroundActionsShown)
  {
    m_mdiArea->addBackgroundAction(m_actionNewWorld);
    m_mdiArea->addBackgroundAction(m_actionLoadWorld);
    m_mdiArea->addBackgroundAction(m_actionImportWorld);
  }
  else if(!wantBackgroundActions && m_backgroundActionsShown)
  {
    m_mdiArea->removeBackgroundAction(m_actionNewWorld);
    m_mdiArea->removeBackgroundAction(m_actionLoadWorld);
    m_mdiArea->removeBackgroundAction(m_actionImportWorld);
  }
  m_backgroundActionsShown = wantBackgroundActions;
}

void MainWindow::worldStateChanged(int64_t value)
{
  // The value is a set of bits and each control reads its own. With only Online and Run set, the
  // online and power_off icons are shown, Run is checked, Stop is not, and the remaining marks are
  // cleared.
  const QIcon connectionIcon(Theme::getIconFile(has(value, WorldState::Online) ? QStringLiteral("online") : QStringLiteral("offline")));
  m_menuConnection->setIcon(connectionIcon);
  m_worldOnlineOfflineToolButton->setIcon(connectionIcon);

  const QIcon powerIcon(Theme::getIconFile(has(value, WorldState::PowerOn) ? QStringLiteral("power_on") : QStringLiteral("power_off")));
  m_menuPower->setIcon(powerIcon);
  m_worldPowerOnOffToolButton->setIcon(powerIcon);

  // Stop has no bit of its own: it is the opposite of Run, so exactly one of the two is checked.
  m_worldStopAction->setChecked(!has(value, WorldState::Run));
  m_worldRunAction->setChecked(has(value, WorldState::Run));
  m_worldAutomaticAction->setChecked(has(value, WorldState::Automatic));
  m_worldMuteMenuAction->setChecked(has(value, WorldState::Mute));
  m_worldMuteToolbarAction->setChecked(has(value, WorldState::Mute));
  m_worldNoSmokeMenuAction->setChecked(has(value, WorldState::NoSmoke));
  m_worldNoSmokeToolbarAction->setChecked(has(value, WorldState::NoSmoke));
  m_worldEditAction->setChecked(has(value, WorldState::Edit));
  m_worldSimulationAction->setChecked(has(value, WorldState::Simulation));
}

void MainWindow::worldChanged()
{
  // at once, not later: they hold the world being left
  m_wizards.newWorld.reset();
  m_wizards.addInterface.reset();
  closeNewBoardWizards();
  // the question is about the world being left
  if(QMessageBox* question = m_newWorldQuestion)
  {
    // Disconnected before closing, so that the finished handler cannot send a new_world call for a
    // question that no longer applies.
    disconnect(question, nullptr, this, nullptr);
    question->close();
  }
  // Notes that the world switched while new_world was unanswered. newWorldReply() needs this to
  // tell whether the new world is already here.
  if(m_newWorldRequest.isPending())
    m_worldChangedDuringNewWorld = true;

  // m_world still names the old world at this point and its windows are still open. Saving has to
  // come before closing them, and both before m_world is replaced below.
  if(m_world)
  {
    saveWorldWorkspace();
    m_mdiArea->closeAllSubWindows();
  }

  m_clockAction->setEnabled(false);
  m_clockAction->setChecked(false);
  dropWorldBindings();
  m_clock.reset();
  // Sent while m_clock is empty, so that listeners let go of the old clock at once. A second
  // signal follows from worldClockReply() when the new clock arrives.
  Q_EMIT worldClockChanged();

  if(m_connection)
  {
    m_world = m_connection->world();
    // The clock is a separate object and arrives later. Until worldClockReply() has run, m_clock
    // stays empty and the clock action disabled; an error or an empty answer leaves it that way.
    m_clockRequest = PendingRequest(*m_connection,
      m_connection->getObject(QStringLiteral("world.clock"),
        [this](const ObjectPtr& clock, std::optional<const Error> error)
        {
          if(!error && clock)
            worldClockReply(clock);
        }));
  }
  else
  {
    m_clockRequest.cancel(); // a dropped connection answers nothing
    m_world.reset();
  }

  if(m_world)
  {
    // Connections to the world's properties are collected in m_worldBindings, so that
    // dropWorldBindings() can cut them at the next switch. A connection made here but not added
    // would go on reporting a world that was left.
    if(auto* name = m_world->getProperty(QStringLiteral("name")))
      m_worldBindings.append(connect(name, &BaseProperty::valueChanged, this, &MainWindow::updateWindowTitle));
    if(auto* state = m_world->getProperty(QStringLiteral("state")))
      m_worldBindings.append(connect(state, &AbstractProperty::valueChangedInt64, this, &MainWindow::worldStateChanged));
    if(auto* simulation = m_world->getProperty(QStringLiteral("simulation")))
    {
      // The present attribute is applied first and later changes come through the signal; a
      // missing attribute counts as enabled.
      m_worldSimulationAction->setEnabled(simulation->getAttributeBool(AttributeName::Enabled, true));
      m_worldBindings.append(connect(simulation, &InterfaceItem::attributeChanged, this,
        [this](AttributeName name, const QVariant& value)
        {
          if(name == AttributeName::Enabled)
            m_worldSimulationAction->setEnabled(value.toBool());
        }));
    }
    if(auto* luaScripts = m_world->getProperty(QStringLiteral("lua_scripts")))
    {
      // Same pattern for visibility: the Lua entry is hidden when the world marks its script list
      // as not visible, and shown when the attribute is missing.
      m_actionLuaScript->setVisible(luaScripts->getAttributeBool(AttributeName::Visible, true));
      m_worldBindings.append(connect(luaScripts, &InterfaceItem::attributeChanged, this,
        [this](AttributeName name, const QVariant& value)
        {
          if(name == AttributeName::Visible)
            m_actionLuaScript->setVisible(value.toBool());
        }));
    }

    restoreWorldWorkspace();
  }

  m_statusBar->worldChanged();
  updateWindowTitle();

  // the reply said a world was made: the first world that arrives is it; a
  // switch to no world keeps the flag for the world still to come
  if(m_newWorldRequested && m_world)
  {
    // Cleared before the wizard opens, so one new_world call leads to one wizard and later
    // switches open none.
    m_newWorldRequested = false;
    openNewWorldWizard();
  }
}

void MainWindow::openNewWorldWizard()
{
  openKept(m_wizards.newWorld, std::make_unique<NewWorldWizard>(m_world, this));
}

void MainWindow::showAddInterfaceWizard()
{
  // Needs a world and allows one wizard at a time; the slot is emptied when the wizard finishes or
  // the world changes.
  if(!m_world || m_wizards.addInterface)
    return;
  openKept(m_wizards.addInterface, std::make_unique<AddInterfaceWizard>(m_world, this));
}

template<class Wizard>
void MainWindow::openKept(std::unique_ptr<Wizard>& slot, std::unique_ptr<Wizard> wizard)
{
  // held until it finishes, then deleted later: a world switch before that
  // deletes it at once through the slot
  Wizard* open = wizard.get();
  slot = std::move(wizard);
  // The slot is captured by reference, so it must be a member that outlives the wizard, as the
  // m_wizards slots do. The destructor disconnects these handlers before the slots go away.
  connect(open, &QDialog::finished, this,
    [&slot, open]()
    {
      // The wizard is inside its own finished signal here, so the slot gives up ownership without
      // deleting and deleteLater() does the rest. The comparison leaves the slot alone if it
      // already holds another wizard.
      if(slot.get() == open)
        (void)slot.release();
      open->deleteLater();
    });
  open->open();
}

IntroductionWizard* MainWindow::showIntroductionWizard()
{
  // Not tied to a world, so it is not kept in m_wizards and survives a world switch. It deletes
  // itself when closed, and the returned pointer is good only until then.
  auto* wizard = new IntroductionWizard(this);
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard->open();
  return wizard;
}

void MainWindow::showNewBoardWizard(const ObjectPtr& board)
{
  if(!board)
    return;
  auto* wizard = new NewBoardWizard(board, this);
  // Unlike the other wizards several of these may be open, one for each call, so they are kept in
  // a list until they finish or the world is left.
  m_wizards.newBoard.push_back(wizard);
  connect(wizard, &QDialog::finished, this,
    [this, wizard]()
    {
      auto& open = m_wizards.newBoard;
      if(auto it = std::find(open.begin(), open.end(), wizard); it != open.end())
        open.erase(it);
      wizard->deleteLater();
    });
  wizard->open();
}

void MainWindow::closeNewBoardWizards()
{
  // The list is emptied before the first delete, so nothing can find a wizard in it that is
  // already gone. Disconnecting first keeps the finished handler from running for them.
  for(NewBoardWizard* wizard : std::exchange(m_wizards.newBoard, {}))
  {
    disconnect(wizard, nullptr, this, nullptr);
    delete wizard;
  }
}

void MainWindow::worldClockReply(const ObjectPtr& clock)
{
  // asked for at every world switch, also to none: without a world there is
  // no clock to show
  if(!m_world)
    return;
  auto* freeze = clock->getProperty(QStringLiteral("freeze"));
  // A clock without a freeze property cannot be started or stopped from here and is treated as no
  // clock.
  if(!freeze)
    return;
  m_clock = clock;
  Q_EMIT worldClockChanged();
  m_clockAction->setEnabled(true);
  // The action means "the clock runs", the opposite of the property: freeze false shows as
  // checked. The binding below inverts in the same way.
  m_clockAction->setChecked(!freeze->toBool());
  m_clockBinding = connect(freeze, &AbstractProperty::valueChangedBool, m_clockAction, [this](bool value) { m_clockAction->setChecked(!value); });
}

void MainWindow::dropWorldBindings()
{
  // the objects may live on in other holders: their signals must not reach
  // this window once it has switched away
  for(const auto& binding : std::as_const(m_worldBindings))
    disconnect(binding);
  m_worldBindings.clear();
  // The clock arrives after the other bindings are made, so its connection is kept apart. If no
  // clock came it is empty, and disconnecting it does nothing.
  disconnect(m_clockBinding);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
  // Done while the session still has its world, as the disconnect started below leads to
  // worldChanged(), which closes the subwindows.
  saveWorldWorkspace();

  QSettings settings;
  settings.setValue(settingGeometry, saveGeometry());
  settings.setValue(settingWindowState, static_cast<int>(windowState()));
  // isVisibleTo() tells whether the toolbar would show if the window did. isVisible() would be
  // false for a hidden window and store the wrong choice.
  settings.setValue(settingViewToolbar, m_toolbar->isVisibleTo(this));

  // Quitting ends the session first: the close frame goes out, and once the
  // server has answered it the session lets go of its mirrors. The window
  // closes when the connection is gone, or after a while without an answer.
  if(m_connection && !m_closing)
  {
    m_closing = true;
    event->ignore();
    // Whichever comes first closes the window: the disconnect seen in connectionStateChanged() or
    // this timer after 3000 ms. m_closing is set by then, so the next closeEvent() goes through
    // even if the connection is still held.
    QTimer::singleShot(closeTimeout, this, [this]() { close(); });
    m_connection->disconnectFromHost();
    return;
  }

  QMainWindow::closeEvent(event);
}


void MainWindow::changeEvent(QEvent* event)
{
  // Catches changes that did not come from the menu, such as those made by the window manager.
  // Setting the mark does not emit triggered, so toggleFullScreen() is not started by it.
  if(event->type() == QEvent::WindowStateChange)
    m_actionFullScreen->setChecked(isFullScreen());
  QMainWindow::changeEvent(event);
}

void MainWindow::newWorld()
{
  // one call at a time: each would make a world
  if(!m_connection || !m_connection->rootObject() || m_newWorldRequest.isPending())
    return;
  // Without a loaded world nothing can be lost, so the call goes out without a question.
  if(!m_world)
  {
    sendNewWorld();
    return;
  }
  if(m_newWorldQuestion)
  {
    // A second request while the question is open brings that box to the front and does not add
    // another.
    m_newWorldQuestion->activateWindow();
    return;
  }
  // a new world replaces the loaded one with its unsaved edits: asked first,
  // without a loop of its own, as the session's frames go on meanwhile
  const QString name = Editor::titleText(m_world->getPropertyValueString(QStringLiteral("name"), QString()));
  auto* box = new QMessageBox(QMessageBox::Question, Locale::tr(QStringLiteral("qtapp.mainmenu:new_world")),
    Locale::tr(QStringLiteral("qtapp.mainmenu:new_world_question")).arg(name), QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName(QStringLiteral("new_world_question"));
  box->setTextFormat(Qt::PlainText); // the name is the server's
  box->setDefaultButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  m_newWorldQuestion = box;
  connect(box, &QDialog::finished, this,
    [this, box]()
    {
      // Anything but Yes, closing the box included, leaves the world as it is. sendNewWorld()
      // tests the connection and the pending call again, as both may have changed while the box
      // was open.
      if(box->standardButton(box->clickedButton()) == QMessageBox::Yes)
        sendNewWorld();
    });
  box->open();
}

void MainWindow::sendNewWorld()
{
  if(!m_connection || !m_connection->rootObject() || m_newWorldRequest.isPending())
    return;
  Method* method = m_connection->rootObject()->getMethod(QStringLiteral("new_world"));
  if(!method)
    return;
  // Both flags start clean for this call, so a world switch from before it is not counted as the
  // new world's arrival.
  m_newWorldRequested = false;
  m_worldChangedDuringNewWorld = false;
  // While this request is pending, newWorld() and sendNewWorld() refuse another call, and
  // worldChanged() records switches for newWorldReply().
  m_newWorldRequest = PendingRequest(*m_connection, callMethod(*method, [this](std::optional<const Error> error) { newWorldReply(!error); }));
}

void MainWindow::newWorldReply(bool made)
{
  // the server may switch to the new world before it answers, or after
  const bool arrived = std::exchange(m_worldChangedDuringNewWorld, false);
  if(!made)
    return;
  // If the switch came before the answer, the world is here and the wizard opens now. If the
  // answer came first, or the switch so far only led to no world, the flag leaves it to
  // worldChanged() to open the wizard when a world arrives.
  if(arrived && m_world)
    openNewWorldWizard();
  else
    m_newWorldRequested = true;
}

void MainWindow::forgetNewWorld()
{
  // Called before loading or closing a world and at a disconnect, the points after which the next
  // world is not the requested one. Cancelling the request alone would not be enough, as its
  // answer may already have set the flag.
  m_newWorldRequest.cancel();
  m_newWorldRequested = false;
  m_worldChangedDuringNewWorld = false;
}

void MainWindow::callWorldMethod(const QString& name)
{
  // Without a world the call is dropped silently; setWorldProperty() does the same.
  if(m_world)
    m_world->callMethod(name);
}

void MainWindow::setWorldProperty(const QString& name, bool value)
{
  if(m_world)
    m_world->setPropertyValue(name, value);
}

void MainWindow::confirmRootMethod(const QString& titleKey, const QString& questionKey, const QString& method)
{
  // This box blocks in its own event loop, so the session can end while it is open. The connection
  // is therefore tested after the answer and not before the question.
  const auto answer = QMessageBox::question(this, Locale::tr(titleKey), Locale::tr(questionKey),
    QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
  if(answer != QMessageBox::Yes)
    return;
  if(m_connection && m_connection->rootObject())
    m_connection->rootObject()->callMethod(method);
}
