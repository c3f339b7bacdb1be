/*
 * Runs a real main window against an in-process test server and checks what the window shows and
 * what it sends. A Layout describes the server's root, world and clock objects, and Session loads
 * it into the test world before the window connects. The tests then drive both ends: they trigger
 * actions and read the frames that reached the server, or push changes from the server and wait
 * for the window to follow. checkEnabling and checkState hold the shared expectations for enabled
 * entries, check marks and icons. NewWorldSession adds control over when a method call is
 * answered, for tests that depend on the order of reply and world switch.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "testserverwindow.hpp"
#include "foundation/theme.hpp"
#include "itemevents.hpp"
#include "modalboxes.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/bigiconpushbutton.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/serverlogwidget.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"
#include "wizard/newworldwizard.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "windowtests.hpp"

namespace
{
// These handles show up as literal prefixes in the expected strings of the tests, such as "2:run"
// for the world or "1:close_world" for the root, so changing a number here means changing those
// strings too.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t clockHandle = 3;
// Registered by NewWorldSession alone; the plain Layout knows nothing of this object.
constexpr uint32_t freshWorldHandle = 30;

using Item = ItemDescription;

// The server objects the main window works with.
struct Layout
{
  // Becomes the value of the root's "world" property. Tests clear it to start a session with no
  // world loaded; the world object is still registered, so a later push can name it.
  QString worldId = QStringLiteral("world");
  // Bit set as checkState reads it: 1 edit, 2 online, 4 power on, 8 run, 16 mute, 32 no smoke, 64
  // simulation, 128 automatic. It is independent of the boolean properties of the same names,
  // which fill() leaves false.
  qint64 state = 0;
  std::optional<bool> restartEnabled = false; // nothing: no such method
  bool shutdownEnabled = true;
  bool luaScriptsVisible = true;
  // Sets the clock's "freeze" property. The window's clock action shows the opposite: false here
  // means a checked action.
  bool clockFrozen = false;

  // Must run before the window connects, since it provides the objects that the server describes
  // to the client. Later changes go through pushChange or pushAttribute instead.
  void fill(TestWorld& world) const
  {
    world.rootHandle = rootHandle;
    ObjectDescription root(rootHandle, QStringLiteral("root"),
      {
        Item::objectProperty(QStringLiteral("world"), worldId, PropertyFlags::AccessRead),
        Item::method(QStringLiteral("close_world"), ValueType::Invalid),
        Item::method(QStringLiteral("new_world"), ValueType::Invalid),
        Item::method(QStringLiteral("shutdown"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, shutdownEnabled),
      });
    // Tests whether the optional holds a value, not the value itself. With false, the method
    // exists and carries Enabled = false; with nothing, the root has no "restart" method at all.
    if(restartEnabled)
      root.add(Item::method(QStringLiteral("restart"), ValueType::Invalid).attribute(AttributeName::Enabled, ValueType::Boolean, *restartEnabled));
    world.add(root);

    ObjectDescription layout(worldHandle, QStringLiteral("world"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("uuid"), ValueType::String, QStringLiteral("0b6e6f4e-2b0c-4b43-9e55-2d8c8c0f6b1a"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Yard")),
        Item::property(QStringLiteral("state"), ValueType::Integer, state, PropertyFlags::AccessRead),
        Item::property(QStringLiteral("edit"), ValueType::Boolean, false),
        Item::property(QStringLiteral("mute"), ValueType::Boolean, false),
        Item::property(QStringLiteral("no_smoke"), ValueType::Boolean, false),
        Item::property(QStringLiteral("automatic"), ValueType::Boolean, false),
        Item::property(QStringLiteral("simulation"), ValueType::Boolean, false),
        Item::objectProperty(QStringLiteral("lua_scripts"), QStringLiteral("world.lua_scripts"), PropertyFlags::AccessRead)
          .attribute(AttributeName::Visible, ValueType::Boolean, luaScriptsVisible),
      });
    // These names are what the window's world actions call, so a test that triggers a new world
    // action needs its method listed here.
    for(const char* method : {"online", "offline", "power_on", "power_off", "stop", "run", "save"})
      layout.add(Item::method(QString::fromLatin1(method), ValueType::Invalid));
    world.add(layout);

    world.add(ObjectDescription(clockHandle, QStringLiteral("clock"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world.clock"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("freeze"), ValueType::Boolean, clockFrozen),
      }));
  }
};

// Looks an action up by object name and aborts the whole test program if there is none, so callers
// can dereference the result unchecked. A renamed action thus stops the run with its name in the
// output.
QAction* action(const QWidget& window, const char* name)
{
  auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
  if(!a)
    qFatal("no action %s", name);
  return a;
}

// Unlike action(), returns null for an unknown name, so the callers that dereference it rely on
// the menu being there.
QMenu* menu(const QWidget& window, const char* name)
{
  return window.findChild<QMenu*>(QString::fromLatin1(name));
}

QToolButton* toolButton(const QWidget& window, const char* name)
{
  return window.findChild<QToolButton*>(QString::fromLatin1(name));
}

// QIcon has no equality operator, so both icons are rendered at 16 by 16 and compared pixel by
// pixel. The expected one is loaded through the theme, which makes the comparison follow whichever
// theme is active.
bool sameIcon(const QIcon& icon, const QString& name)
{
  return icon.pixmap(16, 16).toImage() == QIcon(Theme::getIconFile(name)).pixmap(16, 16).toImage();
}

//! Method calls the server received (event form, no arguments), as "handle:name".
QStringList calls(const TestServer& server)
{
  QStringList result;
  // Frames are taken in the order the server lists them, so a test comparing the whole list also
  // checks the order of the calls. A "run" on the world gives "2:run".
  for(const auto& frame : server.frames(Message::Command::CallMethod))
  {
    auto message = frame.message();
    // The reads must follow the payload's layout: first the 32-bit handle, then the name as a byte
    // array. Swapping them would misread both.
    const auto handle = message->read<uint32_t>();
    const QString name = QString::fromLatin1(message->read<QByteArray>());
    result.append(QString::number(handle) + QLatin1Char(':') + name);
  }
  return result;
}

//! Property writes the server received, as "handle:name=value".
QStringList writes(const TestServer& server)
{
  QStringList result;
  for(const auto& frame : server.frames(Message::Command::SetProperty))
  {
    auto message = frame.message();
    const auto handle = message->read<uint32_t>();
    const QString name = QString::fromLatin1(message->read<QByteArray>());
    const auto type = message->read<ValueType>();
    // The value can be read only after its type. Booleans are one byte and become "true" or
    // "false"; a value of another type is left unread and shown as "?", so a mute switched on
    // gives "2:mute=true".
    QString value = type == ValueType::Boolean ? (message->read<uint8_t>() ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("?");
    result.append(QString::number(handle) + QLatin1Char(':') + name + QLatin1Char('=') + value);
  }
  return result;
}

// Which entries are disabled whatever the state, until their windows exist.
const QStringList unavailable{};

//! The enabling rules by the two facts, for every entry whose window exists.
void checkEnabling(const MainWindow& window, bool connected, bool world)
{
  // Read from the window rather than passed in, because holding a connection and being connected
  // are separate facts: the connect action is disabled by the first and hidden by the second.
  const bool held = window.connection() != nullptr;
  QCOMPARE(action(window, "connect")->isEnabled(), !held);
  QCOMPARE(action(window, "connect")->isVisible(), !connected);
  QCOMPARE(action(window, "disconnect")->isVisible(), connected);
  QCOMPARE(action(window, "new_world")->isEnabled(), connected);
  QCOMPARE(action(window, "load_world")->isEnabled(), connected);
  QCOMPARE(action(window, "import_world")->isEnabled(), connected);
  QCOMPARE(action(window, "export_world")->isEnabled(), world);
  QCOMPARE(action(window, "save_world")->isEnabled(), world);
  QCOMPARE(action(window, "close_world")->isEnabled(), world);
  QCOMPARE(action(window, "server_log")->isEnabled(), connected);
  QCOMPARE(menu(window, "menu_server")->menuAction()->isEnabled(), connected);
  QCOMPARE(menu(window, "menu_programming")->menuAction()->isEnabled(), world);

  // For these menus both the menu and the action that stands for it in its parent are checked, and
  // the name is passed as the message so that a failure tells which entry broke.
  for(const char* name : {"menu_world", "menu_objects", "menu_connection", "menu_power", "menu_hardware"})
  {
    QVERIFY2(menu(window, name)->isEnabled() == world, name);
    QVERIFY2(menu(window, name)->menuAction()->isEnabled() == world, name);
  }
  for(const char* name : {"world_online", "world_offline", "world_power_on", "world_power_off", "world_stop", "world_run",
        "world_automatic", "world_clock", "world_mute", "world_no_smoke", "world_edit", "world_simulation", "toolbar_mute",
        "toolbar_no_smoke"})
    QVERIFY2(action(window, name)->isEnabled() == world, name);
  QCOMPARE(toolButton(window, "toolbar_connection")->isEnabled(), world);
  QCOMPARE(toolButton(window, "toolbar_power")->isEnabled(), world);

  for(const QString& name : unavailable)
    QVERIFY2(!action(window, name.toLatin1().constData())->isEnabled(), qPrintable(name));
  // These entries stay enabled in each combination of the two facts, including with no connection
  // at all.
  for(const char* name : {"quit", "fullscreen", "view_toolbar", "settings", "help", "community_forum", "diagnostic_report", "about",
        "introduction_wizard"})
    QVERIFY2(action(window, name)->isEnabled(), name);
  QCOMPARE(action(window, "view_clock")->isEnabled(), world);
  QCOMPARE(action(window, "add_interface_wizard")->isEnabled(), world);
  QCOMPARE(action(window, "lua_scripts")->isEnabled(), world);
  for(const char* name : {"world_properties", "interfaces", "boards", "trains", "decoders", "inputs", "outputs", "identifications", "boosters", "zones", "clock", "routes"})
    QVERIFY2(action(window, name)->isEnabled() == world, name);
  // Server settings belong to the connection, not to the world, so they stay available while no
  // world is loaded.
  QCOMPARE(action(window, "server_settings")->isEnabled(), connected);

  QCOMPARE(window.mdiArea()->isEnabled(), connected);
  QStringList buttons;
  for(auto* button : window.mdiArea()->backgroundButtons())
    buttons.append(button->text());
  // The big buttons appear in one case only, connected without a world, and their order counts as
  // well. Their texts are compared as untranslated message ids.
  if(connected && !world)
    QCOMPARE(buttons, (QStringList{"qtapp.mainmenu:new_world", "qtapp.mainmenu:load_world...", "qtapp.mainmenu:import_world..."}));
  else
    QVERIFY(buttons.isEmpty());
}

//! The check marks and icons of a world state value.
void checkState(const MainWindow& window, qint64 state)
{
  // Run and stop are two views of bit 8, so exactly one of them is checked for any state. State 10
  // is 8 + 2: run is checked, stop is not, and the connection icons show online.
  const bool run = state & 8;
  QCOMPARE(action(window, "world_stop")->isChecked(), !run);
  QCOMPARE(action(window, "world_run")->isChecked(), run);
  // The bool conversion matters: state & 16 is either 0 or 16, a 64-bit number, while isChecked()
  // returns a bool, and QCOMPARE wants both sides of one type and value.
  QCOMPARE(action(window, "world_edit")->isChecked(), bool(state & 1));
  QCOMPARE(action(window, "world_mute")->isChecked(), bool(state & 16));
  QCOMPARE(action(window, "toolbar_mute")->isChecked(), bool(state & 16));
  QCOMPARE(action(window, "world_no_smoke")->isChecked(), bool(state & 32));
  QCOMPARE(action(window, "toolbar_no_smoke")->isChecked(), bool(state & 32));
  QCOMPARE(action(window, "world_simulation")->isChecked(), bool(state & 64));
  QCOMPARE(action(window, "world_automatic")->isChecked(), bool(state & 128));
  // Connection and power have no check mark here; their state is visible only as the icon, shared
  // by the menu and its toolbar button.
  const QString connection = (state & 2) ? QStringLiteral("online") : QStringLiteral("offline");
  const QString power = (state & 4) ? QStringLiteral("power_on") : QStringLiteral("power_off");
  QVERIFY(sameIcon(menu(window, "menu_connection")->icon(), connection));
  QVERIFY(sameIcon(toolButton(window, "toolbar_connection")->icon(), connection));
  QVERIFY(sameIcon(menu(window, "menu_power")->icon(), power));
  QVERIFY(sameIcon(toolButton(window, "toolbar_power")->icon(), power));
}

// A main window connected to a test double, on a world of the layout.
struct Session : TestServerWindow
{
  // Fills the test world but does not connect. Tests call connect() themselves, which leaves them
  // room to install handlers on the server first.
  explicit Session(const Layout& layout = {}) { layout.fill(world); }
};

// A session whose server holds back its answers to "new_world", and has the
// world that call makes ready to switch to ("fresh", named "Fresh").
struct NewWorldSession : Session
{
  // Recorded frames, kept so that a test can reply to them later. Inside this struct the name
  // hides the free function calls(), which returns strings.
  QList<TestServer::Frame> calls;

  explicit NewWorldSession(const Layout& layout = {})
    : Session(layout)
  {
    world.add(ObjectDescription(freshWorldHandle, QStringLiteral("world"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("fresh"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Fresh")),
      }));
    // Records each method call, not just "new_world", and sends no answer; a call stays pending
    // until the test passes its frame to server.reply(). The lambda holds this, so the session
    // must stay where it was constructed.
    server.setHandler(Message::Command::CallMethod, [this](const TestServer::Frame& frame) { calls.append(frame); });
  }

  //! The server switches to the world named; an empty id closes the world.
  bool switchTo(const QString& id)
  {
    // Returns false both when the push fails and when the window has not followed within ten
    // seconds, so callers wrap it in QVERIFY.
    if(!server.pushChange(rootHandle, QStringLiteral("world"), id))
      return false;
    return QTest::qWaitFor(
      [&]()
      {
        const ObjectPtr& shown = window.world();
        // The conditional binds loosest: for an empty id the window must have no world, otherwise
        // it must have one whose id matches. Testing the pointer first keeps the id lookup off a
        // null world, which can occur between two worlds.
        return id.isEmpty() ? !shown : shown && shown->getPropertyValueString(QStringLiteral("id"), QString()) == id;
      },
      10000);
  }

  //! The open new-world wizards, and the name its page edits.
  int wizards() const { return static_cast<int>(window.findChildren<NewWorldWizard*>().size()); }
  QString wizardName() const
  {
    // Gives an empty string when no wizard is open or it has no line edit, so a comparison with an
    // expected name fails instead of crashing.
    auto* edit = window.newWorldWizard() ? window.newWorldWizard()->findChild<QLineEdit*>() : nullptr;
    return edit ? edit->text() : QString();
  }
};
}

// The main window with a session: taking it over, world state, enabling, loss.
class MainWindowSessionTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
  }

  void init()
  {
    // Qt Test calls this before each test function and each data row. Some tests leave window
    // geometry or sub-window lists in the settings, which would otherwise change how the next main
    // window starts.
    QSettings().clear();
  }

  void takesTheConnectionOver()
  {
    Session session;
    QVERIFY(session.server.listen());
    QElapsedTimer clock;
    // The starting values are the failing ones: -1 for the times and true for the flag below. If a
    // handler never runs, the checks after the connect fail instead of passing by accident.
    qint64 clientAt = -1;
    qint64 connectedAt = -1;
    bool heldWhileDialogOpen = true;
    connect(&session.server, &TestServer::clientConnected, this, [&]() { clientAt = clock.elapsed(); });
    // hook the dialog's connection as soon as the dialog runs
    QTimer::singleShot(0, &session.window,
      [&]()
      {
        auto* dialog = session.window.findChild<ConnectDialog*>();
        QVERIFY(dialog);
        // the window's dialog pauses as a dialog does; this one, shorter
        QCOMPARE(dialog->connectDelay(), ConnectDialog::defaultConnectDelay);
        // The defaults are checked before they are shortened, so the test still notices if the
        // window gives its dialog other delays than the standard ones.
        QCOMPARE(dialog->acceptDelay(), ConnectDialog::defaultAcceptDelay);
        dialog->setConnectDelay(30);
        dialog->setAcceptDelay(90);
        // The dialog is captured by value because it is a local of the outer lambda, which has
        // returned by the time the state changes. The other captures are locals of the test
        // function and outlive the dialog.
        connect(dialog->connection().get(), &Connection::stateChanged, dialog,
          [&, dialog]()
          {
            if(dialog->connection()->state() != Connection::State::Connected)
              return;
            connectedAt = clock.elapsed();
            heldWhileDialogOpen = session.window.connection() != nullptr;
          });
      });

    // Started before connect(), as the handlers above read it while the dialog is running.
    clock.start();
    QVERIFY(session.connect());
    const qint64 tookOverAt = clock.elapsed();

    // The delays set above are 30 and 90 ms; the limits of 28 and 88 leave two milliseconds for
    // timer and rounding differences. Only lower bounds are checked, so a slow machine does not
    // fail the test.
    QVERIFY2(clientAt >= 28, qPrintable(QString::number(clientAt)));
    QVERIFY(connectedAt >= 0);
    QVERIFY(!heldWhileDialogOpen);
    QVERIFY2(tookOverAt - connectedAt >= 88, qPrintable(QString::number(tookOverAt - connectedAt)));
    QVERIFY(!session.window.findChild<ConnectDialog*>()); // deleted after exec

    const auto logins = session.server.frames(Message::Command::Login);
    // Exactly one login frame: the window takes over the dialog's logged-in connection and does
    // not log in again.
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().payload(), QByteArray(8, '\0'));

    QCOMPARE(session.window.windowTitle(), QStringLiteral("Yard - ") + session.window.baseTitle());
    QVERIFY(session.window.world());
    QCOMPARE(session.window.world()->classId(), QStringLiteral("world"));
    checkEnabling(session.window, true, true);
    checkState(session.window, 0);

    // a second connect does nothing while a connection is held
    session.window.connectToServer(QStringLiteral("127.0.0.1:1"));
    QVERIFY(!session.window.findChild<ConnectDialog*>());
  }

  void worldStateBits_data()
  {
    QTest::addColumn<qint64>("state");
    QTest::newRow("online and run") << qint64(10);
    // 49 is 32 + 16 + 1, so no smoke, mute and edit are checked while stop is checked too, because
    // bit 8 is missing.
    QTest::newRow("edit, mute, no smoke") << qint64(49);
    QTest::newRow("power, simulation, automatic") << qint64(4 | 64 | 128);
    // 256 is a bit that checkState maps to nothing. The row expects the window to ignore it and
    // still show online for the 2.
    QTest::newRow("unknown bits") << qint64(256 | 2);
  }

  void worldStateBits()
  {
    QFETCH(qint64, state);
    Layout layout;
    layout.state = state;
    Session session(layout);
    QVERIFY(session.connect());
    // First the state as it was when the window connected; the steps below repeat it for changes
    // arriving in a running session.
    checkState(session.window, state);

    // and through the server's echo
    auto* property = session.window.world()->getProperty(QStringLiteral("state"));
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("state"), qint64(0)));
    // Waits on the mirrored property, after which checkState compares at once. The window
    // therefore has to update its actions along with the property, not some time later.
    QTRY_COMPARE(property->toInt64(), 0);
    checkState(session.window, 0);
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("state"), state));
    QTRY_COMPARE(property->toInt64(), state);
    checkState(session.window, state);
    // showing a state writes nothing
    QVERIFY(writes(session.server).isEmpty());
    QVERIFY(calls(session.server).isEmpty());
  }

  void noWorld()
  {
    Layout layout;
    // An empty id on the root means no world is loaded, although the world object itself is still
    // registered on the server.
    layout.worldId.clear();
    Session session(layout);
    QVERIFY(session.connect());
    QVERIFY(!session.window.world());
    QCOMPARE(session.window.windowTitle(), session.window.baseTitle());
    checkEnabling(session.window, true, false);
    checkState(session.window, 0);

    // a world loaded later takes the big buttons away
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QStringLiteral("world")));
    QTRY_VERIFY(session.window.world());
    checkEnabling(session.window, true, true);
    QCOMPARE(session.window.windowTitle(), QStringLiteral("Yard - ") + session.window.baseTitle());
  }

  void worldClosedOnServer()
  {
    Session session;
    QVERIFY(session.connect());
    QVERIFY(session.window.world());
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QString()));
    QTRY_VERIFY(!session.window.world());
    checkEnabling(session.window, true, false);
    QCOMPARE(session.window.windowTitle(), session.window.baseTitle());
    // The clock belongs to the world, so the window must let go of it when the world goes, even
    // though the connection stays.
    QVERIFY(!session.window.clock());
  }

  void worldName()
  {
    Session session;
    QVERIFY(session.connect());
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("name"), QStringLiteral("Harbour")));
    QTRY_COMPARE(session.window.windowTitle(), QStringLiteral("Harbour - ") + session.window.baseTitle());
  }

  void titlesCutServerText_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QString ellipsis(QChar(0x2026));
    // The longest title text that stays whole is 256 UTF-16 code units. One more, 257, is cut to
    // the first 256 plus an ellipsis, and the "m" at the end makes it visible that the extra
    // character is gone.
    const QString full(256, QLatin1Char('n'));
    QTest::newRow("256 characters whole") << full << full;
    QTest::newRow("257 characters cut") << full + QStringLiteral("m") << full + ellipsis;
    QTest::newRow("1 MiB cut") << QString(1 << 20, QLatin1Char('n')) << full + ellipsis;
    // a character of two code units that straddles the cut goes whole
    const QString pair = QString(255, QLatin1Char('n')) + QString::fromUcs4(U"\U0001F682") + QStringLiteral("n");
    QTest::newRow("surrogate pair at the cut") << pair << QString(255, QLatin1Char('n')) + ellipsis;
  }

  //! The main window's and a sub-window's titles take a long world name cut
  //! short: a title goes to the window system.
  void titlesCutServerText()
  {
    QFETCH(QString, name);
    QFETCH(QString, title);
    Session session;
    QVERIFY(session.connect());
    session.window.showObject(QStringLiteral("world"));
    QTRY_VERIFY(session.window.subWindows().value(QStringLiteral("object/world")));
    // The map is read again only after the wait above, since the sub-window may not be there as
    // soon as showObject() returns. Its key is the kind and the object id joined by a slash.
    SubWindow* window = session.window.subWindows().value(QStringLiteral("object/world"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Yard"));

    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("name"), name));
    // The suffix with the base title comes after the cut, so the limit applies to the world name
    // and not to the full title. The longer timeout also covers the row with a name of 1 MiB.
    QTRY_COMPARE_WITH_TIMEOUT(session.window.windowTitle(), title + QStringLiteral(" - ") + session.window.baseTitle(), 10000);
    QTRY_COMPARE(window->windowTitle(), title);
  }

  void serverClosesSocket()
  {
    Session session;
    QVERIFY(session.connect());
    action(session.window, "server_log")->trigger();
    QVERIFY(session.window.serverLogWidget());
    auto* splitter = qobject_cast<QSplitter*>(session.window.centralWidget());
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(splitter->widget(1), session.window.serverLogWidget());

    // A weak pointer, so that the test does not itself keep the connection alive and the check for
    // its release further down can succeed.
    std::weak_ptr<Connection> weak = session.window.connection();
    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    QVERIFY(!session.window.world());
    QVERIFY(!session.window.serverLogWidget());
    QCOMPARE(splitter->count(), 1);
    // The action keeps its check mark although the log widget is gone. That mark is what brings
    // the log back with the next session.
    QVERIFY(action(session.window, "server_log")->isChecked());
    QCOMPARE(session.window.windowTitle(), session.window.baseTitle());
    checkEnabling(session.window, false, false);
    checkState(session.window, 0);
    // the lost session lets go of its connection
    QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 10000);

    // the log comes back with the next session by itself
    Session next;
    QVERIFY(next.server.listen());
    QVERIFY(connectWindow(session.window, next.server));
    QVERIFY(session.window.serverLogWidget());
    QCOMPARE(splitter->count(), 2);
    // The second session is declared later and so destroyed first. Disconnecting and waiting here
    // ends the window's use of that server before it goes.
    session.window.connection()->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
  }

  void disconnectAction()
  {
    Session session;
    QVERIFY(session.connect());
    action(session.window, "disconnect")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    // The window drops its connection first; the close code reaches the server over the socket a
    // little later, so it needs a wait of its own.
    QTRY_COMPARE(session.server.lastCloseCode(), 1000);
    checkEnabling(session.window, false, false);
  }

  //! Quitting while connected ends the session with a close frame and frees
  //! it with its mirrors before the window goes; the workspace is kept.
  void quitEndsTheSession()
  {
    Session session;
    QVERIFY(session.connect());
    // The window is really shown here, since the end of quitting is recognised below by the window
    // no longer being visible.
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    session.window.showObject(QStringLiteral("world"));
    QTRY_VERIFY(session.window.subWindows().value(QStringLiteral("object/world")));
    std::weak_ptr<Connection> weak = session.window.connection();

    action(session.window, "quit")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(session.server.lastCloseCode(), 1000, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 10000);
    QSettings settings;
    // The settings group is the world's uuid and must equal the one that Layout::fill gives the
    // world. The open sub-window is stored there under the same key that subWindows() uses.
    settings.beginGroup(QStringLiteral("0b6e6f4e-2b0c-4b43-9e55-2d8c8c0f6b1a"));
    QCOMPARE(settings.value(QStringLiteral("sub_windows")).toStringList(), QStringList{QStringLiteral("object/world")});
  }

  void serverLogToggle()
  {
    Session session;
    QVERIFY(session.connect());
    QAction* log = action(session.window, "server_log");
    log->trigger();
    QVERIFY(log->isChecked());
    QVERIFY(session.window.serverLogWidget());
    // The second trigger removes the widget itself rather than hiding it: the getter must return
    // null again.
    log->trigger();
    QVERIFY(!log->isChecked());
    QVERIFY(!session.window.serverLogWidget());
  }

  void stopAndRun()
  {
    Layout layout;
    layout.state = 8; // running
    Session session(layout);
    QVERIFY(session.connect());

    // the checked run action clicked again: "run" goes out, run stays checked
    action(session.window, "world_run")->trigger();
    QVERIFY(action(session.window, "world_run")->isChecked());
    // stop while running: stop stays unchecked until the server reports
    action(session.window, "world_stop")->trigger();
    QVERIFY(!action(session.window, "world_stop")->isChecked());
    QVERIFY(action(session.window, "world_run")->isChecked());
    // Waits for both calls to arrive, then compares the list, so that the order run, stop is
    // checked on complete data.
    QTRY_COMPARE(calls(session.server).size(), 2);
    QCOMPARE(calls(session.server), (QStringList{"2:run", "2:stop"}));

    // Only this report from the server moves the check mark from run to stop. The calls above have
    // changed nothing in the window.
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("state"), qint64(0)));
    QTRY_VERIFY(action(session.window, "world_stop")->isChecked());
    QVERIFY(!action(session.window, "world_run")->isChecked());
  }

  void worldCommands()
  {
    Layout layout;
    // 2 + 4 = 6: because the world is online and powered, the two toolbar buttons ask for the
    // opposite, "offline" and "power_off". The menu actions name a fixed state and send it even
    // though it already holds.
    layout.state = 2 | 4; // online, power on
    Session session(layout);
    QVERIFY(session.connect());

    toolButton(session.window, "toolbar_connection")->click();
    toolButton(session.window, "toolbar_power")->click();
    action(session.window, "world_online")->trigger();
    action(session.window, "world_power_on")->trigger();
    action(session.window, "save_world")->trigger();
    action(session.window, "close_world")->trigger();
    QTRY_COMPARE(calls(session.server).size(), 6);
    QCOMPARE(calls(session.server), (QStringList{"2:offline", "2:power_off", "2:online", "2:power_on", "2:save", "1:close_world"}));

    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("state"), qint64(0)));
    // The icon shows that the new state has reached the window. Clicking sooner could still send
    // "offline", as the buttons choose their call by the state last seen.
    QTRY_VERIFY(sameIcon(toolButton(session.window, "toolbar_connection")->icon(), QStringLiteral("offline")));
    // Forgets the six earlier calls so that the next comparison sees the two new ones alone.
    session.server.clearFrames();
    toolButton(session.window, "toolbar_connection")->click();
    toolButton(session.window, "toolbar_power")->click();
    QTRY_COMPARE(calls(session.server), (QStringList{"2:online", "2:power_on"}));
  }

  void worldPropertyWrites()
  {
    Session session;
    QVERIFY(session.connect());
    action(session.window, "world_automatic")->trigger();
    action(session.window, "toolbar_no_smoke")->trigger();
    action(session.window, "toolbar_mute")->trigger();
    action(session.window, "world_edit")->trigger();
    action(session.window, "world_simulation")->trigger();
    // All five properties start as false, so each trigger writes true. The toolbar entries for no
    // smoke and mute write the same world properties that their menu counterparts stand for.
    QTRY_COMPARE(writes(session.server).size(), 5);
    QCOMPARE(writes(session.server),
      (QStringList{"2:automatic=true", "2:no_smoke=true", "2:mute=true", "2:edit=true", "2:simulation=true"}));
  }

  void newWorld_data()
  {
    QTest::addColumn<bool>("fails");
    QTest::newRow("made") << false;
    QTest::newRow("refused") << true;
  }

  void newWorld()
  {
    QFETCH(bool, fails);
    Session session;
    // Installed before connecting, so that the call is answered at once, with an error or a plain
    // reply depending on the row.
    session.server.setHandler(Message::Command::CallMethod,
      [&session, fails](const TestServer::Frame& frame)
      {
        if(fails)
          session.server.replyError(frame, 4000020, {QStringLiteral("x")});
        else
          session.server.reply(frame);
      });
    QVERIFY(session.connect());
    // Must exist before the trigger: a world is loaded, so the window asks before it sends
    // anything, and the catcher answers Yes.
    MessageBoxCatcher catcher(QMessageBox::Yes);
    action(session.window, "new_world")->trigger();
    QVERIFY(session.server.waitForFrame(Message::Command::CallMethod));
    const auto frame = session.server.frames(Message::Command::CallMethod).first();
    QCOMPARE(frame.type, Message::Type::Request);
    QCOMPARE(frame.payload(), ItemEvents::callMethodPayload(rootHandle, QStringLiteral("new_world"), ValueType::Invalid));
    // the reply, error or not, has been handled once a later request is answered
    QVERIFY(session.sync());
    // After a good reply the request stays noted until the new world arrives, which never happens
    // in this test. After an error it is forgotten.
    QCOMPARE(session.window.newWorldRequested(), !fails);
    // the question first, no box after it
    QCOMPARE(catcher.boxes.size(), 1);
  }

  //! With a world loaded, New world asks first whether that world may be
  //! closed; the question has no loop of its own and only Yes sends the call.
  void newWorldAsksFirst_data()
  {
    QTest::addColumn<int>("answer"); // QMessageBox::Yes, No, or 0: the world goes while the question is open
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
    QTest::newRow("world closed meanwhile") << 0;
  }

  void newWorldAsksFirst()
  {
    QFETCH(int, answer);
    NewWorldSession session;
    QVERIFY(session.connect());
    action(session.window, "new_world")->trigger();
    // back from the trigger with the question open: it was not run in a loop
    QPointer<QMessageBox> question = session.window.newWorldQuestion();
    QVERIFY(question);
    QVERIFY(question->isVisible());
    QCOMPARE(question->windowModality(), Qt::WindowModal);
    QVERIFY(question->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(question->windowTitle(), QStringLiteral("qtapp.mainmenu:new_world"));
    QCOMPARE(question->textFormat(), Qt::PlainText);
    QCOMPARE(question->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
    // a second Ctrl+N finds it open
    action(session.window, "new_world")->trigger();
    QCOMPARE(session.window.findChildren<QMessageBox*>().size(), 1);
    // A full round trip to the server. Had the trigger sent a call, it would have been recorded by
    // now, so the empty list means that nothing was sent before the answer.
    QVERIFY(session.sync());
    QVERIFY(session.calls.isEmpty());

    if(answer == 0)
    {
      // Closing the world on the server takes away the reason for the question. The window must
      // delete the box without an answer and must not send the call.
      QVERIFY(session.switchTo(QString()));
      QTRY_VERIFY(!question);
    }
    else
    {
      question->button(static_cast<QMessageBox::StandardButton>(answer))->click();
      QTRY_VERIFY(!question);
    }
    QVERIFY(!session.window.newWorldQuestion());
    QVERIFY(session.sync());
    // Checked after a further round trip, so zero calls for No and for the closed world means none
    // is still on its way.
    QCOMPARE(session.calls.size(), answer == QMessageBox::Yes ? 1 : 0);
    if(!session.calls.isEmpty())
      QCOMPARE(session.calls[0].payload(), ItemEvents::callMethodPayload(rootHandle, QStringLiteral("new_world"), ValueType::Invalid));
  }

  //! The new-world wizard opens once, on the world the call made, whether the
  //! server switches to it before it answers or after; a second Ctrl+N while
  //! the call is pending sends nothing, and later switches open no wizard.
  void newWorldWizardOnTheNewWorld_data()
  {
    QTest::addColumn<bool>("worldFirst");
    QTest::addColumn<bool>("loaded"); // a world is loaded when the call is made
    QTest::newRow("world, then reply") << true << true;
    QTest::newRow("reply, then world") << false << true;
    QTest::newRow("world, then reply, none loaded") << true << false;
    QTest::newRow("reply, then world, none loaded") << false << false;
  }

  void newWorldWizardOnTheNewWorld()
  {
    QFETCH(bool, worldFirst);
    QFETCH(bool, loaded);
    Layout layout;
    // Without a world there is nothing to close, so these rows expect the call to go out with no
    // question asked.
    if(!loaded)
      layout.worldId.clear();
    NewWorldSession session(layout);
    QVERIFY(session.connect());
    MessageBoxCatcher yes(QMessageBox::Yes);
    action(session.window, "new_world")->trigger();
    QTRY_COMPARE(session.calls.size(), 1);
    // The first call is still unanswered. This trigger must neither send another call nor ask
    // again, which the box count below checks: one with a world loaded, none without.
    action(session.window, "new_world")->trigger();
    QVERIFY(session.sync());
    QCOMPARE(session.calls.size(), 1);
    QCOMPARE(yes.boxes.size(), loaded ? 1 : 0);

    if(worldFirst)
    {
      if(loaded)
        QVERIFY(session.switchTo(QString())); // the old world closes first
      QVERIFY(session.switchTo(QStringLiteral("fresh")));
      QVERIFY(session.sync());
      // The new world is there but the call is unanswered, so the window cannot yet tell that this
      // is the world it asked for. The reply is what opens the wizard.
      QCOMPARE(session.wizards(), 0);
      session.server.reply(session.calls[0]);
    }
    else
    {
      session.server.reply(session.calls[0]);
      QVERIFY(session.sync());
      QCOMPARE(session.wizards(), 0);
      // The opposite order: the reply alone opens nothing, but the window remembers the request
      // until the switch that follows.
      QVERIFY(session.window.newWorldRequested());
      QVERIFY(session.switchTo(QStringLiteral("fresh")));
    }
    QTRY_VERIFY(session.window.newWorldWizard());
    QCOMPARE(session.wizards(), 1);
    QCOMPARE(session.wizardName(), QStringLiteral("Fresh"));
    // The request is used up once the wizard opens; otherwise the world switches below would open
    // another one.
    QVERIFY(!session.window.newWorldRequested());

    // the wizard is done; closing and loading another world opens none
    session.window.newWorldWizard()->accept();
    // The count covers child objects of the window, so it reaches zero only when the wizard has
    // been deleted, which may take another turn of the event loop.
    QTRY_COMPARE(session.wizards(), 0);
    QVERIFY(session.switchTo(QString()));
    QVERIFY(session.switchTo(QStringLiteral("world")));
    QVERIFY(session.sync());
    QCOMPARE(session.wizards(), 0);
    QCOMPARE(session.calls.size(), 1);
  }

  //! A session that ends with a "new_world" call pending, or answered but
  //! its world not yet come, leaves no wizard for the next session's world.
  void newWorldForgottenWithItsSession_data()
  {
    QTest::addColumn<bool>("answered");
    QTest::newRow("pending") << false;
    QTest::newRow("answered") << true;
  }

  void newWorldForgottenWithItsSession()
  {
    QFETCH(bool, answered);
    Layout layout;
    // Starting without a world skips the question, so the trigger sends the call directly.
    layout.worldId.clear();
    NewWorldSession session(layout);
    QVERIFY(session.connect());
    action(session.window, "new_world")->trigger();
    QTRY_COMPARE(session.calls.size(), 1);
    if(answered)
    {
      session.server.reply(session.calls[0]);
      QVERIFY(session.sync());
      QVERIFY(session.window.newWorldRequested());
    }
    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    QVERIFY(!session.window.newWorldRequested());

    // the next session has a world from the start
    session.world.object(rootHandle)->item(QStringLiteral("world"))->value = QStringLiteral("fresh");
    QVERIFY(session.connect());
    QTRY_VERIFY(session.window.world());
    QVERIFY(session.sync());
    QCOMPARE(session.wizards(), 0);
    // Still the one call from the first session: it is not sent again after reconnecting.
    QCOMPARE(session.calls.size(), 1);
  }

  void clockAction()
  {
    Session session;
    QVERIFY(session.connect());
    QAction* clockAction = action(session.window, "world_clock");
    // The clock is fetched by a request of its own, so it can arrive after connect() has returned.
    QTRY_VERIFY(session.window.clock());
    QVERIFY(clockAction->isEnabled());
    QVERIFY(clockAction->isChecked()); // not frozen: the clock runs

    clockAction->trigger(); // unchecks
    // Checked means running, so unchecking writes freeze=true, the inverse of the action. The
    // pushes that follow check the same inversion in the other direction.
    QTRY_COMPARE(writes(session.server), QStringList{"3:freeze=true"});
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("freeze"), true));
    QTRY_VERIFY(!clockAction->isChecked());
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("freeze"), false));
    QTRY_VERIFY(clockAction->isChecked());
  }

  void clockFetchFails()
  {
    Session session;
    // Refuses each object request with an error. The connection and the world still have to come
    // up, as connect() and the enabled action show.
    session.server.setHandler(Message::Command::GetObject,
      [&session](const TestServer::Frame& frame) { session.server.replyError(frame, 4000010, {QStringLiteral("world.clock")}); });
    QVERIFY(session.connect());
    QTRY_VERIFY(session.server.count(Message::Command::GetObject) >= 1);
    // The round trip makes sure that the error reply has been handled, so a missing clock is the
    // result and not just a matter of timing.
    QVERIFY(session.sync());
    QVERIFY(!session.window.clock());
    QVERIFY(!action(session.window, "world_clock")->isChecked());
    // the rest of the World menu comes with the world all the same
    QVERIFY(action(session.window, "world_clock")->isEnabled());
  }

  void restartAndShutdown_data()
  {
    QTest::addColumn<int>("restart"); // the Enabled attribute; -1: no such method
    QTest::addColumn<bool>("restartEnabled");
    QTest::newRow("restart enabled") << 1 << true;
    QTest::newRow("restart disabled") << 0 << false;
    QTest::newRow("no restart method") << -1 << false;
  }

  void restartAndShutdown()
  {
    QFETCH(int, restart);
    Layout layout;
    // Turns the column into the three cases of the optional: 1 gives true, 0 gives false, and -1
    // gives nothing, so that fill() leaves the method out. A missing method must look the same as
    // a disabled one.
    layout.restartEnabled = restart == -1 ? std::nullopt : std::optional<bool>(restart == 1);
    Session session(layout);
    QVERIFY(session.connect());
    QTEST(action(session.window, "restart_server")->isEnabled(), "restartEnabled");
    QVERIFY(action(session.window, "shutdown_server")->isEnabled());

    {
      MessageBoxCatcher no(QMessageBox::No);
      action(session.window, "shutdown_server")->trigger();
      QCOMPARE(no.boxes.size(), 1);
      QCOMPARE(no.boxes[0].title, QStringLiteral("qtapp.mainmenu:shutdown_server"));
      QCOMPARE(no.boxes[0].text, QStringLiteral("qtapp.mainmenu:shutdown_server_question"));
      QCOMPARE(no.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
      QCOMPARE(no.boxes[0].defaultButton, QMessageBox::NoButton);
    }
    // Gives a call sent despite the No time to reach the server, so the empty list below is
    // meaningful.
    QVERIFY(session.sync());
    QVERIFY(calls(session.server).isEmpty());
    {
      MessageBoxCatcher yes(QMessageBox::Yes);
      action(session.window, "shutdown_server")->trigger();
      QCOMPARE(yes.boxes.size(), 1);
    }
    QTRY_COMPARE(calls(session.server), QStringList{"1:shutdown"});
  }

  void simulationFollowsItsAttribute()
  {
    Session session;
    QVERIFY(session.connect());
    QAction* simulation = action(session.window, "world_simulation");
    QVERIFY(simulation->isEnabled());
    // Changes the attribute and not the property's value. The action has to follow it in both
    // directions while the world stays loaded.
    ItemEvents::pushAttribute(session.server, worldHandle, QStringLiteral("simulation"), AttributeName::Enabled, ValueType::Boolean, false);
    QTRY_VERIFY(!simulation->isEnabled());
    ItemEvents::pushAttribute(session.server, worldHandle, QStringLiteral("simulation"), AttributeName::Enabled, ValueType::Boolean, true);
    QTRY_VERIFY(simulation->isEnabled());
  }

  void luaScriptsFollowsItsAttribute()
  {
    Layout layout;
    // The attribute is false from the start, so the test covers both the first reading of it and a
    // later change.
    layout.luaScriptsVisible = false;
    Session session(layout);
    QVERIFY(session.connect());
    QAction* lua = action(session.window, "lua_scripts");
    QVERIFY(!lua->isVisible());
    ItemEvents::pushAttribute(session.server, worldHandle, QStringLiteral("lua_scripts"), AttributeName::Visible, ValueType::Boolean, true);
    QTRY_VERIFY(lua->isVisible());
  }

  void rejectedDialog()
  {
    MainWindow window;
    {
      // Has to be in place before connectToServer(), which returns only when its dialog has been
      // closed.
      ModalCloser<ConnectDialog> reject;
      window.connectToServer();
      QCOMPARE(reject.closed(), 1);
    }
    QVERIFY(!window.connection());
    QVERIFY(!window.findChild<ConnectDialog*>());
    checkEnabling(window, false, false);
  }

  void geometryKeysAcrossRuns()
  {
    {
      // In a block of its own, so that the first window is closed and destroyed before its
      // settings are read and a second window starts from them.
      Session session;
      QVERIFY(session.connect());
      session.window.resize(720, 540);
      session.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&session.window));
      // The toolbar starts visible with cleared settings, so one trigger switches it off. That
      // differs from the default, which makes the restored value recognisable below.
      action(session.window, "view_toolbar")->trigger();
      session.window.close();
    }
    QSettings settings;
    QVERIFY(settings.contains(QStringLiteral("mainwindow/geometry")));
    QCOMPARE(settings.value(QStringLiteral("mainwindow/windowstate")).toInt(), 0);
    QCOMPARE(settings.value(QStringLiteral("mainwindow/view_toolbar")).toBool(), false);

    MainWindow next;
    // Compares the normal geometry, the size without maximising or full screen. The second window
    // has not been shown, so the size can only come from the stored settings.
    QCOMPARE(next.normalGeometry().size(), QSize(720, 540));
    QVERIFY(!action(next, "view_toolbar")->isChecked());
  }
};

// Provides main() with an application object and runs the private slots as tests. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowSessionTest)
#include "tst_mainwindowsession.moc"
