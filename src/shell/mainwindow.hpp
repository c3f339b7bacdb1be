#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QMessageBox>
#include <QList>
#include <QMap>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "mirror/objectptr.hpp"
#include "shell/subwindowtype.hpp"
#include "protocol/pendingrequest.hpp"

class BlockHighlight;
class Connection;
class MainWindowStatusBar;
class MdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class ServerLogWidget;
class SubWindow;
class WorldListDialog;
class AddInterfaceWizard;
class IntroductionWizard;
class NewBoardWizard;
class NewWorldWizard;

//! Bits of the world's "state" property.
enum class WorldState : int64_t
{
  Edit = 1,
  Online = 2,
  PowerOn = 4,
  Run = 8,
  Mute = 16,
  NoSmoke = 32,
  Simulation = 64,
  Automatic = 128,
};

//! Enables or disables a menu and, depth first, every submenu and action in it.
void setMenuEnabled(QMenu* menu, bool enabled);

// The one application window: menus, toolbar, the MDI area and the server
// log; follows the session it took over from the connect dialog and mirrors
// the world's state onto its actions.
class MainWindow : public QMainWindow
{
  Q_OBJECT

public:
  static MainWindow* instance;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  const std::shared_ptr<Connection>& connection() const { return m_connection; }
  //! The connection's world; null without a connection.
  const ObjectPtr& world() const;
  //! The world's clock object, null until fetched.
  const ObjectPtr& clock() const { return m_clock; }
  //! The highlights of blocks shared by every board and zone list; lives as long as the window.
  BlockHighlight* blockHighlight() const { return m_blockHighlight; }

  MdiArea* mdiArea() const { return m_mdiArea; }
  ServerLogWidget* serverLogWidget() const { return m_serverLog; }
  const QString& baseTitle() const { return m_baseTitle; }
  //! Replaces the text the title shows after the world's name, from the next title update.
  void setBaseTitle(const QString& title) { m_baseTitle = title; }
  QAction* newWorldAction() const { return m_actionNewWorld; }
  QAction* closeWorldAction() const { return m_actionCloseWorld; }
  //! The checkable action of the world's edit mode.
  QAction* worldEditAction() const { return m_worldEditAction; }
  QMenu* objectsMenu() const { return m_menuObjects; }
  //! Set when the server made the world asked for with "new world" before
  //! that world arrived; the world switch to it consumes it.
  bool newWorldRequested() const { return m_newWorldRequested; }
  //! The open question whether a new world may replace the loaded one, null when none is.
  QMessageBox* newWorldQuestion() const { return m_newWorldQuestion; }

  void updateWindowTitle();
  //! Opens an introduction wizard that deletes itself when closed.
  IntroductionWizard* showIntroductionWizard();
  //! Opens a new-board wizard for a board just created; nothing for null.
  //! The board list calls it for each board it creates.
  void showNewBoardWizard(const ObjectPtr& board);
  //! Opens the add-interface wizard for the world; nothing without a world
  //! or while one is open.
  void showAddInterfaceWizard();
  AddInterfaceWizard* addInterfaceWizard() const { return m_wizards.addInterface.get(); }
  //! The open new-world wizard, null when none is.
  NewWorldWizard* newWorldWizard() const { return m_wizards.newWorld.get(); }
  //! The open new-board wizards, in opening order.
  const std::vector<NewBoardWizard*>& newBoardWizards() const { return m_wizards.newBoard; }
  //! Opens the list of the world's Lua scripts, or activates the open one.
  void showLuaScriptsList();
  //! The clock window, null while closed.
  QMdiSubWindow* clockWindow() const { return m_clockWindow; }
  //! Opens the window of the trains, vehicles and throttles, or activates the open one.
  void showTrainsWindow();
  //! The trains window, null while closed.
  QMdiSubWindow* trainsWindow() const { return m_trainsWindow; }

  //! The world switch: runs when the connection reports another world or
  //! none, after a connection was taken over and when it was lost.
  void worldChanged();
  //! Stores the open sub-windows of the current world.
  void saveWorldWorkspace();

  //! Puts a new sub-window into the MDI area and, for a non-empty key, into
  //! the map of windows that showObject finds and the workspace stores.
  void addSubWindow(const QString& key, SubWindow* window);
  //! The open object windows by key ("object/<id>", "board/<id>", ...).
  const QMap<QString, SubWindow*>& subWindows() const { return m_subWindows; }

Q_SIGNALS:
  //! The clock object was dropped or replaced.
  void worldClockChanged();

public Q_SLOTS:
  void connectToServer(const QString& url = {});
  void disconnectFromServer();
  void loadWorld();
  void toggleFullScreen();
  void viewClockWindow(bool value);
  void toggleServerLog();
  void showAbout();
  void connectionStateChanged();
  void updateActions();
  void worldStateChanged(int64_t value);
  void showObject(const ObjectPtr& object, SubWindowType flags = SubWindowType::Object);
  void showObject(const QString& id, SubWindowType flags = SubWindowType::Object);

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void buildMenus();
  void buildToolBar();
  void restoreWindowSettings();
  //! Adds the server log panel below the MDI area.
  void createServerLog();
  void deleteServerLog();
  void worldClockReply(const ObjectPtr& clock);
  //! Reopens the windows stored under the current world.
  void restoreWorldWorkspace();
  void forgetSubWindow(SubWindow* window);
  void rekeySubWindow(SubWindow* window, const QString& id);
  //! Keeps windows destroyed with the main window from calling back into it.
  void disconnectSubWindows();
  void dropWorldBindings();

  //! Asks first while a world is loaded; sends nothing while a call is pending.
  void newWorld();
  void sendNewWorld();
  void newWorldReply(bool made);
  //! Drops a pending "new world" call and what its reply said: the user
  //! moved to another world, or the session ended.
  void forgetNewWorld();
  //! Closes the new-board wizards, at once: they hold the world being left.
  void closeNewBoardWizards();
  void callWorldMethod(const QString& name);
  void setWorldProperty(const QString& name, bool value);
  void confirmRootMethod(const QString& titleKey, const QString& questionKey, const QString& method);

  //! The wizards the window keeps. Destroyed in reverse order: the
  //! new-board list (its wizards go with the window's children), the
  //! new-world wizard, the add-interface wizard.
  struct Wizards
  {
    std::unique_ptr<AddInterfaceWizard> addInterface;
    std::unique_ptr<NewWorldWizard> newWorld;
    std::vector<NewBoardWizard*> newBoard;
  };

  void openNewWorldWizard();
  //! Opens the wizard as the one the slot keeps.
  template<class Wizard>
  void openKept(std::unique_ptr<Wizard>& slot, std::unique_ptr<Wizard> wizard);

  std::shared_ptr<Connection> m_connection;
  BlockHighlight* const m_blockHighlight;
  ObjectPtr m_world;
  bool m_newWorldRequested = false;
  //! The world changed while the "new world" call was pending: its reply
  //! opens the wizard on the world it finds.
  bool m_worldChangedDuringNewWorld = false;
  QPointer<QMessageBox> m_newWorldQuestion;
  //! Set by the first close: the session is being ended before the window goes.
  bool m_closing = false;
  PendingRequest m_newWorldRequest;
  PendingRequest m_clockRequest;
  ObjectPtr m_clock;
  QString m_baseTitle;
  QSplitter* m_splitter;
  MdiArea* m_mdiArea;
  MainWindowStatusBar* m_statusBar;
  //! The open world list; deleted with the window.
  WorldListDialog* m_worldListDialog = nullptr;
  ServerLogWidget* m_serverLog = nullptr;
  QMdiSubWindow* m_clockWindow = nullptr;
  QMdiSubWindow* m_trainsWindow = nullptr;
  //! Whether the MDI area holds the new/load/import buttons.
  bool m_backgroundActionsShown = false;
  //! Not owned: the MDI area owns the windows.
  QMap<QString, SubWindow*> m_subWindows;
  QList<QMetaObject::Connection> m_worldBindings;
  QMetaObject::Connection m_clockBinding;

  // File
  QAction* m_actionConnect;
  QAction* m_actionDisconnect;
  QAction* m_actionNewWorld;
  QAction* m_actionLoadWorld;
  QAction* m_actionSaveWorld;
  QAction* m_actionCloseWorld;
  QAction* m_actionImportWorld;
  QAction* m_actionExportWorld;
  // World
  QMenu* m_menuWorld;
  QMenu* m_menuConnection;
  QAction* m_worldOnlineAction;
  QAction* m_worldOfflineAction;
  QMenu* m_menuPower;
  QAction* m_worldPowerOnAction;
  QAction* m_worldPowerOffAction;
  QAction* m_worldStopAction;
  QAction* m_worldRunAction;
  QAction* m_worldAutomaticAction;
  QAction* m_clockAction;
  QAction* m_worldMuteMenuAction;
  QAction* m_worldNoSmokeMenuAction;
  QAction* m_worldEditAction;
  QAction* m_worldSimulationAction;
  // Objects
  QMenu* m_menuObjects;
  QAction* m_actionLuaScript;
  QAction* m_actionBoards = nullptr;
  QAction* m_actionTrains = nullptr;
  // View
  QAction* m_actionFullScreen;
  QAction* m_actionViewToolbar;
  QAction* m_actionClock;
  QAction* m_actionServerLog;
  // Tools
  QMenu* m_menuServer;
  QAction* m_actionServerSettings;
  QAction* m_actionServerRestart;
  QAction* m_actionServerShutdown;
  QMenu* m_menuProgramming;
  // Help
  QAction* m_actionAddInterfaceWizard;

  QToolBar* m_toolbar;
  QToolButton* m_worldOnlineOfflineToolButton;
  QToolButton* m_worldPowerOnOffToolButton;
  QAction* m_worldMuteToolbarAction;
  QAction* m_worldNoSmokeToolbarAction;

  QByteArray m_beforeFullScreenGeometry;
  Wizards m_wizards;
};
