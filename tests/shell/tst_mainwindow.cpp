/*
 * Builds main windows without a server and checks their menus, toolbar, enabled state, stored
 * settings and full screen handling, then the MDI area and its buttons on their own. Widgets and
 * actions are found by object name, so those names are part of what is tested. Expected labels are
 * translation keys such as "qtapp.mainmenu:file", because no language tables are loaded until the
 * screenshot case, which resets the locale when done. The "mainwindow" settings group is removed
 * before each case, so a window starts from its defaults unless the case writes that group itself,
 * by hand or by closing a window.
 */
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "shell/bigiconpushbutton.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"

namespace
{
// Searches the whole tree below the window and gives null if no action has the name. Callers use
// the result directly, so the names passed here have to match the window's.
QAction* action(const QWidget& window, const char* name)
{
  return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Finds submenus as well as the menus of the bar. The type matters: a submenu and its menuAction
// share one object name, and this returns the QMenu.
QMenu* menu(const QWidget& window, const char* name)
{
  return window.findChild<QMenu*>(QString::fromLatin1(name));
}

// Turns a menu or toolbar into a list of names that can be compared in one go, order included.
// Separators become "-". For a widget put into a toolbar, the name comes from the widget, as with
// "toolbar_connection", and an unnamed one counts as "spacer".
QStringList actionNames(const QList<QAction*>& actions)
{
  QStringList names;
  for(QAction* a : actions)
  {
    if(a->isSeparator())
      names.append(QStringLiteral("-"));
    else if(auto* widgetAction = qobject_cast<QWidgetAction*>(a))
      names.append(widgetAction->defaultWidget() && !widgetAction->defaultWidget()->objectName().isEmpty()
          ? widgetAction->defaultWidget()->objectName()
          : QStringLiteral("spacer"));
    else
      names.append(a->objectName());
  }
  return names;
}

// QSettings::remove on a group name takes the keys below it too, here geometry, windowstate and
// view_toolbar. Settings outside the group stay.
void clearWindowSettings()
{
  QSettings().remove(QStringLiteral("mainwindow"));
}
}

// The main window's construction: menus, toolbar, restored settings, MDI area.
class MainWindowTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // Runs once, ahead of the first init. A QSettings made without arguments picks its store by
    // organisation and application name, so the identity has to be set before clearWindowSettings
    // opens it.
    Startup::setApplicationIdentity();
  }

  void init()
  {
    clearWindowSettings();
  }

  void menuBarOrder()
  {
    MainWindow window;
    QStringList titles;
    // The actions of the menu bar are the menus' own menuActions, so their texts are the menu
    // titles from left to right.
    for(QAction* a : window.menuBar()->actions())
      titles.append(a->text());
    QCOMPARE(titles, (QStringList{QStringLiteral("qtapp.mainmenu:file"), QStringLiteral("qtapp.mainmenu:view"),
                       QStringLiteral("qtapp.mainmenu:world"), QStringLiteral("qtapp.mainmenu:objects"),
                       QStringLiteral("qtapp.mainmenu:tools"), QStringLiteral("qtapp.mainmenu:help")}));
  }

  void menuContents_data()
  {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("file") << "menu_file"
                          << QStringList{"connect", "disconnect", "-", "new_world", "load_world", "save_world", "close_world", "-",
                               "import_world", "export_world", "-", "quit"};
    QTest::newRow("view") << "menu_view" << QStringList{"fullscreen", "view_toolbar", "view_clock", "server_log"};
    // Submenus are listed under their menu's name, which works because the menuAction carries the
    // same object name as the menu. Their contents are checked in rows of their own.
    QTest::newRow("world") << "menu_world"
                           << QStringList{"menu_connection", "menu_power", "-", "world_stop", "world_run", "-", "world_automatic",
                                "world_clock", "-", "world_mute", "world_no_smoke", "world_edit", "-", "world_simulation", "-",
                                "world_properties"};
    QTest::newRow("connection") << "menu_connection" << QStringList{"world_online", "world_offline"};
    QTest::newRow("power") << "menu_power" << QStringList{"world_power_on", "world_power_off"};
    QTest::newRow("objects") << "menu_objects"
                             << QStringList{"menu_hardware", "boards", "zones", "clock", "trains", "routes", "lua_scripts"};
    QTest::newRow("hardware") << "menu_hardware"
                              << QStringList{"interfaces", "decoders", "inputs", "outputs", "identifications", "boosters"};
    QTest::newRow("tools") << "menu_tools" << QStringList{"settings", "-", "menu_server", "menu_programming"};
    QTest::newRow("server") << "menu_server"
                            << QStringList{"server_settings", "-", "restart_server", "shutdown_server", "about_server"};
    QTest::newRow("help") << "menu_help"
                          << QStringList{"help", "community_forum", "menu_wizards", "diagnostic_report", "about"};
    QTest::newRow("wizards") << "menu_wizards" << QStringList{"introduction_wizard", "add_interface_wizard"};
  }

  void menuContents()
  {
    QFETCH(QString, menu);
    MainWindow window;
    QMenu* m = window.findChild<QMenu*>(menu);
    QVERIFY(m);
    // QTEST compares with the column of that name in the current row, so "entries" needs no
    // QFETCH.
    QTEST(actionNames(m->actions()), "entries");
  }

  void entries_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("icon");
    // Standard keys such as QKeySequence::New differ between platforms, so the rows name the
    // standard key and not a literal combination. An empty sequence means that the entry must have
    // no shortcut.
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");

    QTest::newRow("connect") << "connect" << "qtapp.mainmenu:connect_to_server..." << false << QKeySequence() << false;
    QTest::newRow("new world") << "new_world" << "qtapp.mainmenu:new_world" << true << QKeySequence(QKeySequence::New) << false;
    QTest::newRow("load world") << "load_world" << "qtapp.mainmenu:load_world..." << true << QKeySequence(QKeySequence::Open) << false;
    QTest::newRow("save world") << "save_world" << "qtapp.mainmenu:save_world" << true << QKeySequence(QKeySequence::Save) << false;
    QTest::newRow("export") << "export_world" << "qtapp.mainmenu:export_world..." << true << QKeySequence() << false;
    QTest::newRow("quit") << "quit" << "qtapp.mainmenu:quit" << false << QKeySequence(QKeySequence::Quit) << false;
    QTest::newRow("fullscreen") << "fullscreen" << "qtapp.mainmenu:fullscreen" << false << QKeySequence(Qt::Key_F11) << true;
    QTest::newRow("toolbar") << "view_toolbar" << "qtapp.mainmenu:toolbar" << false << QKeySequence() << true;
    QTest::newRow("clock window") << "view_clock" << "world:clock" << true << QKeySequence() << true;
    QTest::newRow("server log") << "server_log" << "qtapp.mainmenu:server_log..." << false << QKeySequence(Qt::Key_F12) << true;
    // Stop shows a state and is checkable, while online, in the next row, is a plain command; its
    // opposite is an entry of its own.
    QTest::newRow("stop") << "world_stop" << "world:stop" << true << QKeySequence() << true;
    QTest::newRow("online") << "world_online" << "world:online" << true << QKeySequence() << false;
    QTest::newRow("no smoke") << "world_no_smoke" << "world:no_smoke" << true << QKeySequence() << true;
    QTest::newRow("properties") << "world_properties" << "qtapp.mainmenu:world_properties" << true << QKeySequence() << false;
    QTest::newRow("boosters") << "boosters" << "hardware:boosters..." << false << QKeySequence() << false;
    QTest::newRow("routes") << "routes" << "world:routes..." << true << QKeySequence() << false;
    QTest::newRow("settings") << "settings" << "qtapp.mainmenu:settings..." << false << QKeySequence() << false;
    QTest::newRow("restart") << "restart_server" << "qtapp.mainmenu:restart_server" << false << QKeySequence() << false;
    QTest::newRow("lncv") << "lncv_programmer" << "lncv_programmer:lncv_programmer..." << false << QKeySequence() << false;
    QTest::newRow("help") << "help" << "qtapp.mainmenu:help" << true << QKeySequence(QKeySequence::HelpContents) << false;
    QTest::newRow("add interface") << "add_interface_wizard" << "wizard.add_interface.welcome:title" << false << QKeySequence() << false;
    QTest::newRow("about") << "about" << "qtapp.mainmenu:about..." << false << QKeySequence() << false;
  }

  void entries()
  {
    QFETCH(QString, name);
    MainWindow window;
    QAction* a = window.findChild<QAction*>(name);
    QVERIFY(a);
    QTEST(a->text(), "text");
    // The column only says whether there is an icon, not which one.
    QTEST(!a->icon().isNull(), "icon");
    QTEST(a->shortcut(), "shortcut");
    QTEST(a->isCheckable(), "checkable");
  }

  void toolbar()
  {
    MainWindow window;
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("toolbar"));
    QVERIFY(toolbar);
    // Mute and smoke appear here under toolbar names of their own, whereas world_stop or boards
    // use the names of their menu entries. The two unnamed widgets that separate the groups come
    // out as "spacer".
    QCOMPARE(actionNames(toolbar->actions()),
      (QStringList{"toolbar_connection", "toolbar_power", "-", "world_stop", "world_run", "-", "world_automatic", "world_clock", "-",
        "toolbar_mute", "toolbar_no_smoke", "spacer", "boards", "trains", "spacer", "world_edit"}));

    auto* connection = window.findChild<QToolButton*>(QStringLiteral("toolbar_connection"));
    // In this mode a click on the button acts by itself and only the arrow opens the menu, so the
    // button can toggle while the menu offers both commands.
    QCOMPARE(connection->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(connection->toolTip(), QStringLiteral("qtapp:toggle_offline_online"));
    QCOMPARE(actionNames(connection->menu()->actions()), (QStringList{"world_online", "world_offline"}));
    auto* power = window.findChild<QToolButton*>(QStringLiteral("toolbar_power"));
    QCOMPARE(power->toolTip(), QStringLiteral("qtapp:toggle_power"));
    QCOMPARE(actionNames(power->menu()->actions()), (QStringList{"world_power_on", "world_power_off"}));
    QCOMPARE(action(window, "toolbar_mute")->text(), QStringLiteral("qtapp:toggle_mute"));
    QVERIFY(action(window, "toolbar_mute")->isCheckable());
    QCOMPARE(action(window, "toolbar_no_smoke")->text(), QStringLiteral("qtapp:toggle_smoke"));

    // the toolbar sits above the MDI area inside the splitter's first pane
    auto* splitter = qobject_cast<QSplitter*>(window.centralWidget());
    QVERIFY(splitter);
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QCOMPARE(splitter->count(), 1);
    // Keeps the user from dragging the pane with the toolbar and the MDI area down to nothing.
    QVERIFY(!splitter->isCollapsible(0));
    QCOMPARE(toolbar->parentWidget(), splitter->widget(0));
    QCOMPARE(window.mdiArea()->parentWidget(), splitter->widget(0));
    // The toolbar is an ordinary child widget in the pane and was not added to QMainWindow, so the
    // window's own toolbar areas know nothing of it.
    QCOMPARE(window.toolBarArea(toolbar), Qt::NoToolBarArea);
  }

  void notConnected()
  {
    MainWindow window;
    QCOMPARE(window.windowTitle(), window.baseTitle());
    QVERIFY(window.baseTitle().startsWith(QStringLiteral("Morvikelund v0.4.0-")));
    QVERIFY(!window.connection());
    QVERIFY(!window.world());

    QVERIFY(action(window, "connect")->isVisible());
    QVERIFY(action(window, "connect")->isEnabled());
    QVERIFY(!action(window, "disconnect")->isVisible());
    // One loop covers both outcomes: the expected value is true for "settings" and false for the
    // other names, as qstrcmp gives 0 just on a match.
    for(const char* name : {"new_world", "load_world", "import_world", "save_world", "close_world", "export_world", "view_clock",
          "server_log", "settings" /* stays enabled */})
      QCOMPARE(action(window, name)->isEnabled(), qstrcmp(name, "settings") == 0);
    for(const char* name : {"menu_world", "menu_objects", "menu_server", "menu_programming"})
    {
      QVERIFY2(!menu(window, name)->isEnabled(), name);
      // The menu and its menuAction have separate enabled flags. The action is what greys out the
      // title in the bar or parent menu, so both are checked.
      QVERIFY2(!menu(window, name)->menuAction()->isEnabled(), name);
    }
    // Submenus take part through their menuActions. Separators are left out, since their enabled
    // state has no meaning here.
    for(QAction* a : menu(window, "menu_world")->actions())
      QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->objectName()));
    for(const char* name : {"world_online", "world_power_off", "boards", "toolbar_mute", "toolbar_no_smoke", "add_interface_wizard"})
      QVERIFY2(!action(window, name)->isEnabled(), name);
    QVERIFY(!window.findChild<QToolButton*>(QStringLiteral("toolbar_connection"))->isEnabled());
    QVERIFY(!window.findChild<QToolButton*>(QStringLiteral("toolbar_power"))->isEnabled());
    for(const char* name : {"quit", "fullscreen", "view_toolbar"})
      QVERIFY2(action(window, name)->isEnabled(), name);
    QVERIFY(!window.mdiArea()->isEnabled());
    QVERIFY(window.mdiArea()->backgroundButtons().isEmpty());

    // state 0: stop checked, nothing else
    QVERIFY(action(window, "world_stop")->isChecked());
    // Mute and smoke are listed twice, as menu entry and as toolbar action, because the two are
    // separate actions whose check marks have to agree.
    for(const char* name : {"world_run", "world_automatic", "world_mute", "toolbar_mute", "world_no_smoke", "toolbar_no_smoke",
          "world_edit", "world_simulation"})
      QVERIFY2(!action(window, name)->isChecked(), name);
  }

  void restoresSettings()
  {
    // The bytes come from a real window, since the format of saveGeometry belongs to Qt. The inner
    // scope destroys that window before the settings are written, so nothing it does on its way
    // out can overwrite them.
    QByteArray geometry;
    {
      MainWindow first;
      first.resize(700, 500);
      first.move(30, 40);
      first.show();
      QVERIFY(QTest::qWaitForWindowExposed(&first));
      geometry = first.saveGeometry();
    }
    {
      QSettings settings;
      settings.setValue(QStringLiteral("mainwindow/geometry"), geometry);
      // The geometry was saved from a window in its normal state, so a maximised window below
      // proves that this key is read as well.
      settings.setValue(QStringLiteral("mainwindow/windowstate"), static_cast<int>(Qt::WindowMaximized));
      settings.setValue(QStringLiteral("mainwindow/view_toolbar"), false);
    }
    MainWindow window;
    QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(!action(window, "view_toolbar")->isChecked());
    QVERIFY(!action(window, "fullscreen")->isChecked());
    // The window is not shown here, so isVisible would be false in either case. isVisibleTo tells
    // whether the toolbar would appear once the window does.
    QVERIFY(!window.findChild<QToolBar*>(QStringLiteral("toolbar"))->isVisibleTo(&window));
    // A maximised window keeps the size it will return to in normalGeometry, which is where the
    // restored 700 by 500 has to turn up.
    QCOMPARE(window.normalGeometry().size(), QSize(700, 500));

    // the toolbar action shows and hides the toolbar
    action(window, "view_toolbar")->trigger();
    QVERIFY(window.findChild<QToolBar*>(QStringLiteral("toolbar"))->isVisibleTo(&window));
  }

  void defaultSettings()
  {
    MainWindow window;
    QVERIFY(action(window, "view_toolbar")->isChecked());
    QVERIFY(window.findChild<QToolBar*>(QStringLiteral("toolbar"))->isVisibleTo(&window));
    QCOMPARE(window.windowState(), Qt::WindowNoState);
  }

  void closeWritesSettings()
  {
    {
      MainWindow window;
      window.resize(640, 480);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      action(window, "view_toolbar")->trigger(); // hides it
      // close() delivers the close event before it returns, and the settings are expected to be
      // written by then. The toolbar is hidden first so that the stored value differs from the
      // default.
      window.close();
    }
    QSettings settings;
    QVERIFY(settings.contains(QStringLiteral("mainwindow/geometry")));
    QCOMPARE(settings.value(QStringLiteral("mainwindow/windowstate")).toInt(), static_cast<int>(Qt::WindowNoState));
    QCOMPARE(settings.value(QStringLiteral("mainwindow/view_toolbar")).toBool(), false);

    // Completes the round trip: a new window has to come up with the size and the hidden toolbar
    // that the closed one left behind.
    MainWindow restored;
    QCOMPARE(restored.normalGeometry().size(), QSize(640, 480));
    QVERIFY(!action(restored, "view_toolbar")->isChecked());
  }

  void fullScreen()
  {
    MainWindow window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction* fullscreen = action(window, "fullscreen");
    fullscreen->trigger();
    QVERIFY(window.isFullScreen());
    QVERIFY(fullscreen->isChecked());
    fullscreen->trigger();
    QVERIFY(!window.isFullScreen());
    QVERIFY(!window.isMaximized());
    // Leaving full screen has to bring back the earlier size and not end in a maximised window, as
    // happens in fullScreenFromStart, where no earlier geometry exists.
    QCOMPARE(window.size(), QSize(600, 400));

    // full screen left through the window system: the change event unchecks
    fullscreen->trigger();
    window.showNormal();
    QVERIFY(!fullscreen->isChecked());
    // Triggering flips the check mark and acts on the result. Had the mark stayed set after
    // showNormal, this trigger would clear it and the window would not enter full screen.
    fullscreen->trigger();
    QVERIFY(window.isFullScreen());
  }

  void fullScreenFromStart()
  {
    MainWindow window;
    window.showFullScreen();
    QVERIFY(action(window, "fullscreen")->isChecked());
    action(window, "fullscreen")->trigger();
    // no geometry from before: maximised instead
    QVERIFY(window.isMaximized());
  }

  void menuEnabling()
  {
    QMenu top;
    QAction* plain = top.addAction(QStringLiteral("a"));
    QMenu* sub = top.addMenu(QStringLiteral("sub"));
    QMenu* subsub = sub->addMenu(QStringLiteral("subsub"));
    QAction* deep = subsub->addAction(QStringLiteral("deep"));
    // Disabling a QMenu does not disable its actions, and its submenus are popup windows that do
    // not inherit the state. The function therefore has to walk down, which the three levels here
    // check.
    setMenuEnabled(&top, false);
    QVERIFY(!top.isEnabled());
    QVERIFY(!plain->isEnabled());
    QVERIFY(!sub->isEnabled());
    QVERIFY(!sub->menuAction()->isEnabled());
    QVERIFY(!subsub->isEnabled());
    QVERIFY(!deep->isEnabled());
    // Enabling goes just as deep as disabling, so the whole tree comes back with one call.
    setMenuEnabled(&top, true);
    QVERIFY(deep->isEnabled());
    QVERIFY(subsub->menuAction()->isEnabled());
  }

  void backgroundButtons_data()
  {
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QList<int>>("x");

    // Buttons are 120 wide with gaps of 20, so three take 3 * 120 + 2 * 20 = 400. The row starts
    // at (1000 - 400) / 2 = 300 and goes on in steps of 140. A single button starts at (1000 -
    // 120) / 2 = 440.
    QTest::newRow("three in 1000") << 1000 << 3 << QList<int>{300, 440, 580};
    QTest::newRow("one in 1000") << 1000 << 1 << QList<int>{440};
    // 3 * 120 + 40 = 400 is 41 wider than 359: starts at -41 / 2 = -20
    QTest::newRow("wider than area") << 359 << 3 << QList<int>{-20, 120, 260};
  }

  void backgroundButtons()
  {
    QFETCH(int, areaWidth);
    QFETCH(int, buttons);
    QFETCH(QList<int>, x);

    MdiArea area;
    area.resize(areaWidth, 300);
    area.show(); // resize events reach shown widgets only
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QList<QAction*> actions;
    for(int i = 0; i < buttons; ++i)
    {
      actions.append(new QAction(QStringLiteral("x"), &area));
      area.addBackgroundAction(actions.last());
    }
    const auto row = area.backgroundButtons();
    QCOMPARE(row.size(), buttons);
    for(int i = 0; i < buttons; ++i)
    {
      row[i]->resize(120, 120); // the style's natural size varies; the rule does not
    }
    // Resizing a button does not move its neighbours, so the row still stands where the natural
    // widths put it until this call lays it out again.
    area.updateButtonPositions();
    for(int i = 0; i < buttons; ++i)
    {
      QCOMPARE(row[i]->pos(), QPoint(x[i], 20));
      QCOMPARE(row[i]->parentWidget(), &area);
    }

    // only a change of width moves them
    row[0]->move(0, 0);
    area.resize(areaWidth, 500);
    QCOMPARE(row[0]->pos(), QPoint(0, 0));
    // Two more pixels of width shift the row by one: from 300 to 301, and in the narrow case from
    // -41 / 2 = -20 to -39 / 2 = -19.
    area.resize(areaWidth + 2, 500);
    QCOMPARE(row[0]->pos(), QPoint(x[0] + 1, 20));
  }

  void backgroundButtonsAddRemove()
  {
    MdiArea area;
    // The area is not shown in this case, so resize events play no part and the positions checked
    // at the end come from adding and removing alone.
    area.resize(1000, 300);
    QAction once(QStringLiteral("once"));
    QAction twice(Theme::getIcon(QStringLiteral("world_new")), QStringLiteral("twice"));
    QAction never(QStringLiteral("never"));

    // Removing an action that has no button is allowed and changes nothing, both on an empty row
    // and, further down, on a filled one.
    area.removeBackgroundAction(&never);
    QVERIFY(area.backgroundButtons().isEmpty());

    area.addBackgroundAction(&twice);
    area.addBackgroundAction(&once);
    // Adding an action a second time gives a second button; duplicates are not merged.
    area.addBackgroundAction(&twice);
    QCOMPARE(area.backgroundButtons().size(), 3);
    QCOMPARE(area.backgroundButtons()[0]->text(), QStringLiteral("twice"));
    QVERIFY(!area.backgroundButtons()[0]->icon().isNull());
    QVERIFY(area.backgroundButtons()[0]->minimumSize() == QSize(120, 120));

    // Takes away one button per call, the first that belongs to the action. The row twice, once,
    // twice becomes once, twice.
    area.removeBackgroundAction(&twice);
    QCOMPARE(area.backgroundButtons().size(), 2);
    QCOMPARE(area.backgroundButtons()[0]->text(), QStringLiteral("once"));
    QCOMPARE(area.backgroundButtons()[1]->text(), QStringLiteral("twice"));
    area.removeBackgroundAction(&never);
    QCOMPARE(area.backgroundButtons().size(), 2);

    // a click triggers the action; later changes of the action do not reach the button
    int triggered = 0;
    connect(&once, &QAction::triggered, this, [&triggered]() { triggered++; });
    // The button copied the text when it was added, so it still reads "once" below, while its
    // click reaches the renamed action.
    once.setText(QStringLiteral("renamed"));
    area.backgroundButtons()[0]->click();
    QCOMPARE(triggered, 1);
    QCOMPARE(area.backgroundButtons()[0]->text(), QStringLiteral("once"));

    // re-centred: two buttons of their natural widths
    const auto row = area.backgroundButtons();
    const int total = row[0]->width() + row[1]->width() + 20;
    // No call to updateButtonPositions comes before this, so the removal itself has to centre the
    // row again. With two buttons of 120, the total is 260 and the first stands at 370.
    QCOMPARE(row[0]->x(), (1000 - total) / 2);
  }

  void emblemRect_data()
  {
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QRectF>("rect");

    // The emblem is a centred square: side 200 gives x = (600 - 200) / 2 = 200 and y = (300 - 200)
    // / 2 = 50. The square viewport in the last row yields the same side, so the shorter edge of
    // the viewport decides.
    QTest::newRow("600x300") << QSize(600, 300) << QRectF(200, 50, 200, 200);
    // Here the side is 64, larger than the viewport itself, so centring gives negative offsets:
    // (60 - 64) / 2 = -2 and (40 - 64) / 2 = -12.
    QTest::newRow("60x40") << QSize(60, 40) << QRectF(-2, -12, 64, 64);
    QTest::newRow("square") << QSize(300, 300) << QRectF(50, 50, 200, 200);
  }

  void emblemRect()
  {
    QFETCH(QSize, viewport);
    QTEST(MdiArea::emblemRect(viewport), "rect");
  }

  void bigIconPushButton()
  {
    QPixmap red(64, 64);
    // One flat colour makes the icon's outline measurable: a pixel is exactly red inside the icon
    // and something else outside it.
    red.fill(Qt::red);
    BigIconPushButton button(QIcon(red), QStringLiteral("Text"));
    QCOMPARE(button.minimumSize(), QSize(120, 120));
    button.resize(120, 120);
    QImage image(button.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the button paints, or leftovers
    // could pass for red.
    image.fill(Qt::transparent);
    button.render(&image);

    // the icon's top-left corner is at ((120 - 64) / 2, 120 / 8)
    auto isRed = [&image](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); };
    // The icon covers x from 28 to 28 + 63 = 91 and y from 15 to 15 + 63 = 78. Two opposite
    // corners have to be red and the pixels one step outside them must not be, which pins both
    // position and size.
    QVERIFY(isRed(28, 15));
    QVERIFY(isRed(91, 78));
    QVERIFY(!isRed(28, 14));
    QVERIFY(!isRed(27, 15));
    QVERIFY(!isRed(92, 78));
    QVERIFY(!isRed(91, 79));
  }

  void screenshot()
  {
    // the real tables, so the picture shows what a user sees
    const QString langDir = QStringLiteral(MORV_LANG_DIR);
    Locale::instance.reset();
    // Has to run before the window is built, because the menu texts are set during construction.
    Startup::buildTranslationChain(langDir.toStdString(), QStringLiteral("en-us"), true, false);

    MainWindow window;
    window.resize(1024, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(action(window, "quit")->text(), Locale::tr(QStringLiteral("qtapp.mainmenu:quit")));

    const QImage image = window.grab().toImage();
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
    // The output directory must come from the environment. Without this check an empty value would
    // put the picture at the root of the file system.
    QVERIFY(!dir.isEmpty());
    const QString path = dir + QStringLiteral("/mainwindow.png");
    QVERIFY(image.save(path));
    QVERIFY(QFileInfo(path).size() > 0);

    // the emblem is darker than the darkened area around it
    MdiArea* area = window.mdiArea();
    // The viewport is grabbed by itself, so the image has the same origin and size as the
    // rectangle computed from the viewport's size.
    const QImage areaImage = area->viewport()->grab().toImage();
    const QRectF emblem = MdiArea::emblemRect(area->viewport()->size());
    const QColor background = areaImage.pixelColor(2, 2);
    // Samples the middle of the top edge, slightly inside: with an emblem 200 high, that is 6
    // pixels below its top. The point (2, 2) above lies in the corner, clear of the centred
    // emblem.
    const QColor rim = areaImage.pixelColor(qRound(emblem.center().x()), qRound(emblem.top() + emblem.height() * 0.03));
    QVERIFY2(rim.lightness() < background.lightness(), qPrintable(rim.name() + QLatin1Char(' ') + background.name()));
    // darker(200) halves the brightness of the palette's window colour. Only the rgb values are
    // compared, as these are what the grabbed picture can show.
    const QColor expectedBackground = window.palette().color(QPalette::Window).darker(200);
    QCOMPARE(background.rgb(), expectedBackground.rgb());
    // Drops the loaded tables, so that texts fall back to the bare keys the other cases expect.
    Locale::instance.reset();
  }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
