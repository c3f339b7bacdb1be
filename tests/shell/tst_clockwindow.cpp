/*
 * Drives a MainWindow connected to a test server and checks the life of its clock window: opened
 * and closed by the action, by a direct call, or along with the world or the connection. Three
 * things have to agree throughout: the pointer from clockWindow(), the action's check mark and the
 * windows in the MDI area. The first two are checked right after a close, while the window itself
 * is deleted on a later turn of the event loop, so the tests wait for that. The Lua script list is
 * the contrast: an object window, found by its key.
 */
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "testserverwindow.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/analogclock.hpp"
#include "shell/clock.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "windowtests.hpp"

namespace
{
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t clockHandle = 3;
constexpr uint32_t luaScriptsHandle = 4;

using Item = ItemDescription;

// The root refers to the world by id and the world to its script list. No property here refers to
// the clock, which is requested by its id "world.clock".
void fillWorld(TestWorld& world)
{
  world.rootHandle = rootHandle;
  world.add(ObjectDescription(rootHandle, QStringLiteral("root"), {Item::objectProperty(QStringLiteral("world"), QStringLiteral("world"), PropertyFlags::AccessRead)}));
  world.add(ObjectDescription(worldHandle, QStringLiteral("world"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("uuid"), ValueType::String, QStringLiteral("4c3e1f1a-6a0e-4a8e-9d7a-0f4f3d2b1c10"), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Yard")),
      Item::property(QStringLiteral("state"), ValueType::Integer, 0, PropertyFlags::AccessRead),
      Item::objectProperty(QStringLiteral("lua_scripts"), QStringLiteral("world.lua_scripts"), PropertyFlags::AccessRead),
    }));
  world.add(ObjectDescription(clockHandle, QStringLiteral("clock"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world.clock"), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("freeze"), ValueType::Boolean, false),
      Item::property(QStringLiteral("hour"), ValueType::Integer, 15, PropertyFlags::AccessRead),
      Item::property(QStringLiteral("minute"), ValueType::Integer, 30, PropertyFlags::AccessRead),
    }));
  world.add(ObjectDescription(luaScriptsHandle, QStringLiteral("lua.script_list"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world.lua_scripts"), PropertyFlags::AccessRead),
      Item::method(QStringLiteral("create"), ValueType::Object),
    }));
}

// A main window connected to the test double, on a world with a clock.
struct Session : TestServerWindow
{
  // The world is filled during construction, so it is complete before a test calls connect().
  Session() { fillWorld(world); }
};

// A missing action ends the whole run through qFatal, so callers can use the result without
// checking for null.
QAction* action(const QWidget& window, const char* name)
{
  auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
  if(!a)
    qFatal("no action %s", name);
  return a;
}

// Gives null both for a missing window and for one that holds something other than a Clock, so one
// check of the result covers both.
AnalogClock* dial(QMdiSubWindow* window)
{
  auto* clock = window ? dynamic_cast<Clock*>(window->widget()) : nullptr;
  return clock ? clock->analogClock() : nullptr;
}

// Counts each subwindow in the area, whatever its kind. A closed window may still be among them
// until it is deleted, which is why several tests wait for this number.
int openSubWindows(const MainWindow& window)
{
  return static_cast<int>(window.mdiArea()->subWindowList().size());
}
}

// The clock window and the Lua script list opened from the main window.
class ClockWindowTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  void init()
  {
    // Runs before each test, so settings stored by one test cannot change how the next one starts.
    QSettings().clear();
  }

  void actionTwice()
  {
    Session session;
    QVERIFY(session.connect());
    // The clock object may arrive after connect() has returned. A window opened earlier would have
    // no time to show, so the checks for 15:30 need this wait.
    QTRY_VERIFY(session.window.clock());
    QAction* view = action(session.window, "view_clock");
    QVERIFY(view->isEnabled());
    QVERIFY(view->isCheckable());
    QVERIFY(!view->isChecked());

    view->trigger();
    QMdiSubWindow* window = session.window.clockWindow();
    QVERIFY(window);
    QVERIFY(view->isChecked());
    QCOMPARE(openSubWindows(session.window), 1);
    QCOMPARE(session.window.mdiArea()->subWindowList().front(), window);
    QVERIFY(!window->isHidden());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->windowTitle(), Locale::tr(QStringLiteral("world:clock")));
    QVERIFY(dial(window));
    QCOMPARE(dial(window)->hour(), 15);
    QCOMPARE(dial(window)->minute(), 30);
    // not an object window: neither found by showObject nor stored with the workspace
    QVERIFY(session.window.subWindows().isEmpty());

    // the window follows the server's clock
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), 31));
    QTRY_COMPARE(dial(window)->minute(), 31);

    // Turns null once the window is really deleted. That comes after clockWindow() has already let
    // go of it, so the two are checked separately.
    QPointer<QMdiSubWindow> watch(window);
    view->trigger();
    QVERIFY(!view->isChecked());
    QVERIFY(!session.window.clockWindow());
    QTRY_VERIFY(!watch);
    QCOMPARE(openSubWindows(session.window), 0);
    // Checked again after the deletion, which must not set the mark back.
    QVERIFY(!view->isChecked());
  }

  void closeButtonUnchecks()
  {
    Session session;
    QVERIFY(session.connect());
    QAction* view = action(session.window, "view_clock");
    view->trigger();
    QVERIFY(session.window.clockWindow());
    // Closes the window itself instead of using the action, so the main window has to notice and
    // clear both its pointer and the check mark.
    session.window.clockWindow()->close();
    QTRY_VERIFY(!session.window.clockWindow());
    QVERIFY(!view->isChecked());
    QTRY_COMPARE(openSubWindows(session.window), 0);
  }

  void openWhileOpen()
  {
    Session session;
    QVERIFY(session.connect());
    session.window.viewClockWindow(true);
    QMdiSubWindow* window = session.window.clockWindow();
    QVERIFY(window);
    // The view call states a wanted result and does not toggle: asking for an open window keeps
    // the same one, and closing twice is harmless.
    session.window.viewClockWindow(true);
    QCOMPARE(session.window.clockWindow(), window);
    QCOMPARE(openSubWindows(session.window), 1);
    QVERIFY(action(session.window, "view_clock")->isChecked());

    session.window.viewClockWindow(false);
    session.window.viewClockWindow(false);
    QVERIFY(!session.window.clockWindow());
    QVERIFY(!action(session.window, "view_clock")->isChecked());
  }

  void reopenedBeforeTheOldOneIsGone()
  {
    // the closed window is deleted on a later turn of the event loop; its
    // going must not take the new window's place or check mark with it
    Session session;
    QVERIFY(session.connect());
    session.window.viewClockWindow(true);
    // Watches the first window, which may still exist when the second one is opened two lines
    // further down.
    QPointer<QMdiSubWindow> old(session.window.clockWindow());
    session.window.viewClockWindow(false);
    session.window.viewClockWindow(true);
    QMdiSubWindow* window = session.window.clockWindow();
    QVERIFY(window);
    QVERIFY(window != old.data());
    // Only after the old window is gone do the next checks mean anything: its end must leave the
    // new pointer, mark and window alone.
    QTRY_VERIFY(!old);
    QCOMPARE(session.window.clockWindow(), window);
    QVERIFY(action(session.window, "view_clock")->isChecked());
    QCOMPARE(openSubWindows(session.window), 1);

    // Had the main window lost track of the new window, this call would open another and the count
    // would be 2.
    session.window.viewClockWindow(true);
    QCOMPARE(openSubWindows(session.window), 1);
  }

  void closedWithTheWorld()
  {
    Session session;
    QVERIFY(session.connect());
    action(session.window, "view_clock")->trigger();
    QVERIFY(session.window.clockWindow());
    // Changing the root's world property takes the world away while the connection stays up. The
    // action must then be disabled as well as unchecked.
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QString()));
    QTRY_VERIFY(!session.window.world());
    QTRY_VERIFY(!session.window.clockWindow());
    QVERIFY(!action(session.window, "view_clock")->isChecked());
    QVERIFY(!action(session.window, "view_clock")->isEnabled());
    QTRY_COMPARE(openSubWindows(session.window), 0);
  }

  void closedWithTheConnection()
  {
    Session session;
    QVERIFY(session.connect());
    action(session.window, "view_clock")->trigger();
    QVERIFY(session.window.clockWindow());
    // The server ends the connection here, so the main window learns of it only through the event
    // loop, hence the waits.
    session.server.closeClient();
    QTRY_VERIFY(!session.window.connection());
    QTRY_VERIFY(!session.window.clockWindow());
    QVERIFY(!action(session.window, "view_clock")->isChecked());
  }

  void keepsTheClockItWasMadeWith()
  {
    // the clock object is withheld: a window opened meanwhile shows no time,
    // and the object that arrives later reaches only a new window
    Session session;
    // The handler is kept before it is replaced: the new one passes other requests on to it, and
    // the test uses it later to answer the withheld one.
    const TestServer::Handler served = session.server.handler(Message::Command::GetObject);
    QList<TestServer::Frame> held;
    session.server.setHandler(Message::Command::GetObject,
      [&](const TestServer::Frame& frame)
      {
        auto message = frame.message();
        if(message && QString::fromLatin1(message->read<QByteArray>()) == QStringLiteral("world.clock"))
          held.append(frame);
        else
          served(frame);
      });
    QVERIFY(session.connect());
    // Connecting succeeds although the clock's request is still unanswered, and exactly one such
    // request is waiting.
    QTRY_COMPARE(held.size(), 1);

    session.window.viewClockWindow(true);
    QMdiSubWindow* first = session.window.clockWindow();
    QVERIFY(dial(first));
    QVERIFY(!dial(first)->isTimeValid());

    // Answers the stored frame at last, as the server would have done at once.
    served(held.front());
    QTRY_VERIFY(session.window.clock());
    // The main window has its clock by now, but the open window was built without one and still
    // shows the unset hour.
    QCOMPARE(dial(first)->hour(), -1);

    session.window.viewClockWindow(false);
    // Only closing and opening again builds a window on the clock object, which then shows 15:30.
    session.window.viewClockWindow(true);
    QVERIFY(dial(session.window.clockWindow()));
    QCOMPARE(dial(session.window.clockWindow())->hour(), 15);
    QCOMPARE(dial(session.window.clockWindow())->minute(), 30);
  }

  void windowWithoutAConnection()
  {
    MainWindow window;
    QVERIFY(!action(window, "view_clock")->isEnabled());
    // asked for directly it opens on no clock and paints the unset time
    window.viewClockWindow(true);
    QVERIFY(dial(window.clockWindow()));
    QVERIFY(!dial(window.clockWindow())->isTimeValid());
    window.viewClockWindow(false);
  }

  void mainWindowGoesFirst()
  {
    // the clock window dies with the main window without calling back into it
    auto session = std::make_unique<Session>();
    QVERIFY(session->connect());
    session->window.viewClockWindow(true);
    QVERIFY(session->window.clockWindow());
    // Destroys the main window while its clock window is open. There is nothing to compare
    // afterwards: a call into the dead main window would show as a crash.
    session.reset();
  }

  void luaScriptsListOpensOnce()
  {
    Session session;
    QVERIFY(session.connect());
    session.window.show(); // windows are activated only in a shown area
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QAction* luaScripts = action(session.window, "lua_scripts");
    QVERIFY(luaScripts->isEnabled());
    QVERIFY(luaScripts->isVisible());

    const QString key = QStringLiteral("object/world.lua_scripts");
    luaScripts->trigger();
    // Object windows are stored under "object/" and the object's id. The clock window is not among
    // them, so this map holds one entry even when two windows are open.
    QCOMPARE(session.window.subWindows().keys(), QStringList{key});
    SubWindow* window = session.window.subWindows().value(key);
    QCOMPARE(window->windowTitle(), Locale::tr(QStringLiteral("world:lua_scripts")));
    // The window exists at once, but its content may come later, so it is waited for.
    QTRY_VERIFY(window->widget());

    // something else becomes active; asking again activates the open list
    session.window.viewClockWindow(true);
    QTRY_COMPARE(session.window.mdiArea()->activeSubWindow(), session.window.clockWindow());
    session.window.showLuaScriptsList();
    QCOMPARE(session.window.subWindows().size(), 1);
    QCOMPARE(session.window.subWindows().value(key), window);
    QTRY_COMPARE(session.window.mdiArea()->activeSubWindow(), window);
    // The two are the script list and the clock window; a second list would make three.
    QCOMPARE(openSubWindows(session.window), 2);
  }
};

QTEST_MAIN(ClockWindowTest)
#include "tst_clockwindow.moc"
