/*
 * Runs a real main window against a test server and checks what its status bar shows. A Session
 * fills the served world from a Layout; a test then connects, pushes property changes from the
 * server and waits for the widgets to follow. Changes arrive through the event loop, so the first
 * check after a push retries, while plain checks behind it prove that something happened in the
 * same step. The number of vector fetches the server has seen tells when the client asked for the
 * list and when it rightly did not. The language tables are loaded once for all tests, and
 * settings are reset before each.
 */
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTest>
#include <QTimer>

#include "testserverwindow.hpp"
#include "editors/editorsupport.hpp"
#include "foundation/locale.hpp"
#include "foundation/statusbarsettings.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/connectdialog.hpp"
#include "shell/interfacestatuswidget.hpp"
#include "shell/luastatuswidget.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mainwindowstatusbar.hpp"
#include "shell/simulationstatuswidget.hpp"
#include "shell/startup.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "windowtests.hpp"

namespace
{
using I = ItemDescription;

// Fixed handles let a test push a change to a given object without looking it up first.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t clockHandle = 3;
constexpr uint32_t interfaceHandle = 20;
constexpr uint32_t luaHandle = 21;
constexpr uint32_t simulationHandle = 22;
constexpr uint32_t otherHandle = 23;
constexpr uint32_t secondInterfaceHandle = 24;

// What the served world holds.
struct Layout
{
  // Ids in the order the server reports them, which is also the order of the indicators. They need
  // not exist: an unknown id makes the fetch fail.
  QStringList statuses{"status_interface", "status_lua", "status_simulation"};
  // The value 2 is online; interfaceStates_data() lists the others.
  qint64 interfaceState = 2;
  qint64 running = 3;
  qint64 errors = 0;
  bool withClock = true;
  // Together with the minute this reads "7:03", which shows that the hour is not padded and the
  // minute is.
  qint64 hour = 7;
  qint64 minute = 3;
};

// A main window connected to the test double, on a world with the layout's statuses.
struct Session : TestServerWindow
{
  // Only fills the served world; a test calls connect() itself, so it can look at the unconnected
  // bar or alter the world before that.
  explicit Session(const Layout& layout = {})
  {
    world.rootHandle = rootHandle;
    world.add({rootHandle, "root", {I::objectProperty("world", "world", PropertyFlags::AccessRead)}});
    world.add({worldHandle, "world",
      {I::property("id", ValueType::String, "world", PropertyFlags::AccessRead), I::property("name", ValueType::String, "Yard"),
        I::objectVectorProperty("statuses", layout.statuses, PropertyFlags::AccessRead)}});
    if(layout.withClock)
      world.add({clockHandle, "clock",
        {I::property("id", ValueType::String, "world.clock", PropertyFlags::AccessRead), I::property("freeze", ValueType::Boolean, false),
          I::property("hour", ValueType::Integer, layout.hour, PropertyFlags::AccessRead),
          I::property("minute", ValueType::Integer, layout.minute, PropertyFlags::AccessRead)}});
    // All status objects are served in every session, but only those listed in the world's
    // statuses can become indicators. The markup in this label is there to prove that tooltips
    // show it literally.
    world.add({interfaceHandle, "status.interface",
      {I::property("id", ValueType::String, "status_interface", PropertyFlags::AccessRead), I::property("label", ValueType::String, "DCC <b>box</b>"),
        I::enumProperty("state", "interface_state", layout.interfaceState, PropertyFlags::AccessRead)}});
    world.add({secondInterfaceHandle, "status.interface",
      {I::property("id", ValueType::String, "status_interface_2", PropertyFlags::AccessRead), I::property("label", ValueType::String, "LocoNet"),
        I::enumProperty("state", "interface_state", 0, PropertyFlags::AccessRead)}});
    // A label between dollar signs names a translation key, so the tooltip has to show the text of
    // world:lua_scripts and not this string.
    world.add({luaHandle, "status.lua",
      {I::property("id", ValueType::String, "status_lua", PropertyFlags::AccessRead), I::property("label", ValueType::String, "$world:lua_scripts$"),
        I::property("running", ValueType::Integer, layout.running, PropertyFlags::AccessRead),
        I::property("error", ValueType::Integer, layout.errors, PropertyFlags::AccessRead)}});
    world.add({simulationHandle, "status.simulation",
      {I::property("id", ValueType::String, "status_simulation", PropertyFlags::AccessRead),
        I::property("label", ValueType::String, "$world:simulation$")}});
    // A class the bar has no widget for, used to show that such a status is skipped.
    world.add({otherHandle, "status.other", {I::property("id", ValueType::String, "status_other", PropertyFlags::AccessRead)}});
    // The object that a click on the Lua indicator asks for. No test pushes a change to it, so its
    // handle has no name.
    world.add({30, "lua.script_list", {I::property("id", ValueType::String, "world.lua_scripts", PropertyFlags::AccessRead)}});
  }

  MainWindowStatusBar* statusBar() { return dynamic_cast<MainWindowStatusBar*>(window.statusBar()); }
  QWidget* container() { return window.findChild<QWidget*>(QStringLiteral("statuses")); }
  QLabel* clock() { return window.findChild<QLabel*>(QStringLiteral("clock")); }

  //! The indicators in layout order.
  QList<QWidget*> indicators()
  {
    // Asks the layout and not the list of child widgets, as only the layout gives the order on
    // screen. An item that is no widget would give a null entry.
    QList<QWidget*> result;
    QLayout* layout = container()->layout();
    for(int i = 0; i < layout->count(); ++i)
      result.append(layout->itemAt(i)->widget());
    return result;
  }

  //! Class names of the indicators, for short comparisons.
  QStringList kinds()
  {
    QStringList result;
    for(QWidget* widget : indicators())
    {
      // A cast of a null or unexpected widget fails in all three branches and gives "?", so a
      // stray item breaks the comparison and does not go unnoticed.
      if(dynamic_cast<InterfaceStatusWidget*>(widget))
        result.append(QStringLiteral("interface"));
      else if(dynamic_cast<LuaStatusWidget*>(widget))
        result.append(QStringLiteral("lua"));
      else if(dynamic_cast<SimulationStatusWidget*>(widget))
        result.append(QStringLiteral("simulation"));
      else
        result.append(QStringLiteral("?"));
    }
    return result;
  }

  // Counts requests and not objects: fetching three statuses in one go adds one.
  int fetches() const { return server.count(Message::Command::GetVectorPropertyObjects); }
};

QImage render(QSvgRenderer& renderer)
{
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  // A new image has undefined pixels. Without the fill, two renderings of the same picture could
  // differ wherever the drawing leaves the background bare.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

//! Whether the SVG widget shows the picture of the file.
bool shows(QSvgWidget* widget, const QString& file)
{
  // Compares rendered pixels, as a renderer does not tell which file it was loaded from. A file
  // that fails to load is rejected first, or two blank images would pass as equal.
  QSvgRenderer expected(file);
  return expected.isValid() && render(*widget->renderer()) == render(expected);
}

QString iconFile(const char* name)
{
  return Theme::getIconFile(QString::fromLatin1(name));
}

QString trKey(const char* key)
{
  return Locale::tr(QString::fromLatin1(key));
}
}

// The status bar against the test double: indicators by class id, their
// pictures, counts and tooltips, the clock label and the two settings.
class StatusBarTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
    Locale::instance.reset();
    // The shipped language files are used, so the tooltip tests compare real texts;
    // interfaceFollowsItsObject() relies on the English word "Error".
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    QVERIFY(Locale::instance);
  }

  void cleanupTestCase()
  {
    Locale::instance.reset();
  }

  // Runs before each test and each data row. The settings object is a singleton that outlives a
  // test, so both switches are set on explicitly as well as the store being emptied.
  void init()
  {
    QSettings().clear();
    StatusBarSettings::instance().showStatuses.setValue(true);
    StatusBarSettings::instance().showClock.setValue(true);
  }

  void layoutOfTheBar()
  {
    // Never connected: this is the bar as it looks without a world, with no indicators and a clock
    // of dashes.
    Session session;
    MainWindowStatusBar* bar = session.statusBar();
    QVERIFY(bar);
    QCOMPARE(bar->parent(), &session.window);
    QCOMPARE(session.clock()->text(), QStringLiteral("--:--"));
    QCOMPARE(session.clock()->alignment(), Qt::AlignRight);
    // Room for five characters, the longest time being of the form "14:30", so the label need not
    // grow when the hour gets a second digit.
    QCOMPARE(session.clock()->minimumWidth(), session.clock()->fontMetrics().averageCharWidth() * 5);
    QCOMPARE(session.container()->layout()->contentsMargins(), QMargins());
    session.window.show();
    // Positions are only meaningful once the window has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    // the clock is the rightmost
    QVERIFY(session.clock()->isVisible());
    // QRect::right() is the last column inside the rectangle, so a clock directly beside the
    // container starts one further and still passes.
    QVERIFY(session.clock()->geometry().left() >= session.container()->geometry().right());
    QVERIFY(session.indicators().isEmpty());
  }

  void indicatorsByClassId_data()
  {
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("three") << QStringList{"status_interface", "status_lua", "status_simulation"} << QStringList{"interface", "lua", "simulation"};
    // The order differs from that in which the objects were added to the world, and two statuses
    // share a class, so neither sorting nor one widget per class would pass.
    QTest::newRow("server order") << QStringList{"status_simulation", "status_interface_2", "status_lua", "status_interface"}
                                  << QStringList{"simulation", "interface", "lua", "interface"};
    QTest::newRow("other class skipped") << QStringList{"status_other", "status_lua"} << QStringList{"lua"};
    QTest::newRow("none") << QStringList{} << QStringList{};
  }

  void indicatorsByClassId()
  {
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, kinds);
    Layout layout;
    layout.statuses = statuses;
    Session session(layout);
    QVERIFY(session.connect());
    if(kinds.isEmpty())
    {
      // An empty list must not even cause a request.
      QCOMPARE(session.fetches(), 0); // nothing to fetch
      QVERIFY(session.indicators().isEmpty());
      return;
    }
    QTRY_COMPARE(session.kinds(), kinds);
    // The whole list comes with a single request, however many statuses it has.
    QCOMPARE(session.fetches(), 1);
    for(QWidget* indicator : session.indicators())
      QCOMPARE(indicator->parentWidget(), session.container());
  }

  void statusesFollowTheWorld()
  {
    Session session;
    QVERIFY(session.connect());
    QTRY_COMPARE(session.kinds(), (QStringList{"interface", "lua", "simulation"}));

    // a change of the list fetches again
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_lua"}));
    QTRY_COMPARE(session.kinds(), QStringList{"lua"});
    QCOMPARE(session.fetches(), 2);
    // Emptying the list removes the indicators without asking the server, so the count stays at 2.
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{}));
    QTRY_VERIFY(session.indicators().isEmpty());
    QCOMPARE(session.fetches(), 2);

    // the world goes: the indicators at once
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_interface"}));
    QTRY_COMPARE(session.kinds(), QStringList{"interface"});
    // An empty id for the root's world property closes the world in the client.
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QString()));
    QTRY_VERIFY(!session.window.world());
    // Not retried: as soon as the window has no world the indicators must already be gone.
    QVERIFY(session.indicators().isEmpty());

    // and come back with it, connected once
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QStringLiteral("world")));
    QTRY_COMPARE(session.kinds(), QStringList{"interface"});
    // The base for the next check. Had the returned world been connected twice, the single change
    // below would raise the count by two.
    const int before = session.fetches();
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_lua"}));
    QTRY_COMPARE(session.kinds(), QStringList{"lua"});
    QCOMPARE(session.fetches(), before + 1);
  }

  void fetchOvertakenOrOrphaned()
  {
    Session session;
    QVERIFY(session.connect());
    QTRY_COMPARE(session.kinds().size(), 3);
    // A connected session may have requests open for other reasons, so later counts are compared
    // with this one and not with zero.
    const int pendingBefore = session.window.connection()->pendingRequestCount();

    // two changes in quick succession: only the newer fetch is waited for
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects);
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_lua"}));
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_simulation", "status_lua"}));
    // The server holds both requests, while the client has only one open: the second change
    // dropped the first request.
    QTRY_COMPARE(session.server.heldCount(Message::Command::GetVectorPropertyObjects), 2);
    QCOMPARE(session.window.connection()->pendingRequestCount(), pendingBefore + 1);
    QCOMPARE(session.kinds().size(), 3); // the old ones until the reply
    // Holding is switched off before the release, so that later requests are answered at once.
    // Both held replies now go out, and the one for the dropped request must not show "lua" alone.
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session.server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    QTRY_COMPARE(session.kinds(), (QStringList{"simulation", "lua"}));

    // a fetch still out when the world closes never brings indicators back
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects);
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_interface"}));
    QTRY_COMPARE(session.server.heldCount(Message::Command::GetVectorPropertyObjects), 1);
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QString()));
    QTRY_VERIFY(!session.window.world());
    QVERIFY(session.indicators().isEmpty());
    session.server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session.server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    // Lets the released reply arrive before the checks. Without it an empty bar would prove
    // nothing, as it was empty already.
    QVERIFY(session.sync());
    // Back at the base, so the request that lost its world is not left open.
    QCOMPARE(session.window.connection()->pendingRequestCount(), pendingBefore);
    QVERIFY(session.indicators().isEmpty());
  }

  void failedFetchShowsNothing()
  {
    Layout layout;
    // One unknown id spoils the whole fetch: status_lua exists, but is not shown either.
    layout.statuses = {"status_lua", "no_such_status"};
    Session session(layout);
    QVERIFY(session.connect());
    // First waits until the request has reached the server, then syncs so that the reply is in.
    // Checking for an empty bar straight away would pass before anything had happened.
    QTRY_COMPARE(session.fetches(), 1);
    QVERIFY(session.sync());
    QVERIFY(session.indicators().isEmpty());
  }

  void interfaceStates_data()
  {
    QTest::addColumn<qint64>("state");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("word");
    QTest::newRow("offline") << qint64(0) << iconFile("interface_state.offline") << "offline";
    QTest::newRow("initializing") << qint64(1) << iconFile("interface_state.initializing") << "initializing";
    QTest::newRow("online") << qint64(2) << iconFile("interface_state.online") << "online";
    QTest::newRow("error") << qint64(255) << iconFile("interface_state.error") << "error";
    // 258 is 0x102; its low eight bits are 2, so it reads as online.
    QTest::newRow("low 8 bits count") << qint64(256 + 2) << iconFile("interface_state.online") << "online";
    // A value outside the known set falls back to the application icon, and its empty word means
    // that the tooltip is the label alone.
    QTest::newRow("unknown") << qint64(7) << QStringLiteral(":/appicon.svg") << "";
  }

  void interfaceStates()
  {
    QFETCH(qint64, state);
    QFETCH(QString, image);
    QFETCH(QString, word);
    Layout layout;
    layout.statuses = {"status_interface"};
    layout.interfaceState = state;
    Session session(layout);
    QVERIFY(session.connect());
    QTRY_COMPARE(session.kinds(), QStringList{"interface"});
    auto* indicator = dynamic_cast<InterfaceStatusWidget*>(session.indicators().first());
    QVERIFY(!image.isEmpty());
    QVERIFY(shows(indicator, image));
    // the label is shown as it is, never as markup
    const QString label = QStringLiteral("DCC <b>box</b>");
    // For state 2 this is the label, ": " and the translation of interface_state:online.
    const QString tip = word.isEmpty() ? label : label + QStringLiteral(": ") + Locale::tr(QStringLiteral("interface_state:") + word);
    QCOMPARE(indicator->toolTip(), Editor::plainToolTip(tip));
    // A key without a translation comes back as itself. The tooltip check would then still pass,
    // with the raw key on both sides, so this makes sure that the text exists.
    if(!word.isEmpty())
      QVERIFY(Locale::tr(QStringLiteral("interface_state:") + word) != QStringLiteral("interface_state:") + word);
  }

  void interfaceFollowsItsObject()
  {
    Layout layout;
    layout.statuses = {"status_interface"};
    layout.interfaceState = 0;
    Session session(layout);
    QVERIFY(session.connect());
    QTRY_COMPARE(session.kinds(), QStringList{"interface"});
    // The same pointer is used through all the changes below: the indicator has to update itself
    // and not be replaced by a new one.
    auto* indicator = dynamic_cast<InterfaceStatusWidget*>(session.indicators().first());
    QVERIFY(shows(indicator, iconFile("interface_state.offline")));

    QVERIFY(session.server.pushChange(interfaceHandle, QStringLiteral("state"), qint64(255)));
    QTRY_VERIFY(shows(indicator, iconFile("interface_state.error")));
    // Not retried, so the picture and the tooltip have to change together.
    QCOMPARE(indicator->toolTip(), Editor::plainToolTip(QStringLiteral("DCC <b>box</b>: Error")));
    QVERIFY(session.server.pushChange(interfaceHandle, QStringLiteral("label"), QStringLiteral("Booster")));
    QTRY_COMPARE(indicator->toolTip(), Editor::plainToolTip(QStringLiteral("Booster: Error")));
    // Going from a known state to an unknown one must drop the word as well as the picture;
    // otherwise the tooltip would still say "Error".
    QVERIFY(session.server.pushChange(interfaceHandle, QStringLiteral("state"), qint64(9)));
    QTRY_VERIFY(shows(indicator, QStringLiteral(":/appicon.svg")));
    QCOMPARE(indicator->toolTip(), Editor::plainToolTip(QStringLiteral("Booster")));

    // square at whatever height the bar gives it
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    // The width is derived from the height, which is only settled after the window is shown, so
    // the check retries.
    QTRY_COMPARE(indicator->width(), indicator->height());
  }

  void luaCounts_data()
  {
    QTest::addColumn<qint64>("running");
    QTest::addColumn<qint64>("errors");
    QTest::newRow("no errors") << qint64(3) << qint64(0);
    // Errors present from the start must show without any change being pushed; the other row
    // covers a count that only appears later.
    QTest::newRow("built in error") << qint64(3) << qint64(2);
  }

  void luaCounts()
  {
    QFETCH(qint64, running);
    QFETCH(qint64, errors);
    Layout layout;
    layout.statuses = {"status_lua"};
    layout.running = running;
    layout.errors = errors;
    Session session(layout);
    QVERIFY(session.connect());
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QTRY_COMPARE(session.kinds(), QStringList{"lua"});
    auto* indicator = dynamic_cast<LuaStatusWidget*>(session.indicators().first());
    auto* runningLabel = indicator->findChild<QLabel*>(QStringLiteral("running"));
    auto* errorLabel = indicator->findChild<QLabel*>(QStringLiteral("error"));
    QVERIFY(shows(indicator->findChild<QSvgWidget*>(), iconFile("lua")));
    QCOMPARE(runningLabel->text(), QString::number(running));
    // Asks whether the label would show if the indicator did, so the state of the window around it
    // does not matter. With no errors it is hidden and its text is not checked.
    QCOMPARE(errorLabel->isVisibleTo(indicator), errors > 0);
    if(errors > 0)
      QCOMPARE(errorLabel->text(), QStringLiteral("(%1)").arg(errors));
    QCOMPARE(errorLabel->styleSheet(), QStringLiteral("QLabel { color: #DC143C; }"));
    // Three lines: the translated label, the running count and the error count. The last one is
    // there for zero errors too.
    const QString tip = trKey("world:lua_scripts") + QLatin1Char('\n') + trKey("status.lua:x_running").arg(running) + QLatin1Char('\n') +
      trKey("status.lua:x_in_error").arg(errors);
    QCOMPARE(indicator->toolTip(), Editor::plainToolTip(tip));

    // both counts follow the server
    QVERIFY(session.server.pushChange(luaHandle, QStringLiteral("error"), qint64(5)));
    QTRY_COMPARE(errorLabel->text(), QStringLiteral("(5)"));
    QTRY_VERIFY(errorLabel->isVisible());
    QVERIFY(session.server.pushChange(luaHandle, QStringLiteral("running"), qint64(4)));
    QTRY_COMPARE(runningLabel->text(), QStringLiteral("4"));
    QVERIFY(indicator->toolTip().contains(trKey("status.lua:x_running").arg(4)));
    // Back to zero has to hide the label again.
    QVERIFY(session.server.pushChange(luaHandle, QStringLiteral("error"), qint64(0)));
    QTRY_VERIFY(!errorLabel->isVisibleTo(indicator));

    // a square icon as tall as the indicator
    QTRY_COMPARE(indicator->findChild<QSvgWidget*>()->size(), QSize(indicator->height(), indicator->height()));
  }

  void luaClickOpensScriptList()
  {
    Layout layout;
    layout.statuses = {"status_lua"};
    Session session(layout);
    QVERIFY(session.connect());
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QTRY_COMPARE(session.kinds(), QStringList{"lua"});
    QWidget* indicator = session.indicators().first();
    // Counts requests for the script list alone, as the client sends GetObject for other objects
    // too.
    const auto scriptListFetches = [&]()
    {
      int count = 0;
      for(const auto& frame : session.server.frames(Message::Command::GetObject))
        if(frame.message()->read<QByteArray>() == "world.lua_scripts")
          ++count;
      return count;
    };
    // laid out: the icon is as tall as the indicator
    QTRY_VERIFY(indicator->height() > 0 && indicator->findChild<QSvgWidget*>()->width() == indicator->height());
    // Taken after the layout has settled, or the point could lie outside the indicator's final
    // size.
    const QPoint inside = indicator->rect().center();

    // moved off before the release, the right button, a release without a press: nothing
    QTest::mousePress(indicator, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, QPoint(-3, inside.y()));
    QTest::mousePress(indicator, Qt::RightButton, {}, inside);
    QTest::mouseRelease(indicator, Qt::RightButton, {}, inside);
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, inside);
    // Gives any request wrongly sent by these events time to reach the server before the count is
    // read.
    QVERIFY(session.sync());
    QCOMPARE(scriptListFetches(), 0);

    QTest::mouseClick(indicator, Qt::LeftButton, {}, inside);
    QTRY_COMPARE(scriptListFetches(), 1);
  }

  void simulationIndicator()
  {
    Layout layout;
    layout.statuses = {"status_simulation"};
    Session session(layout);
    QVERIFY(session.connect());
    QTRY_COMPARE(session.kinds(), QStringList{"simulation"});
    auto* indicator = dynamic_cast<SimulationStatusWidget*>(session.indicators().first());
    QVERIFY(shows(indicator, iconFile("simulation")));
    QCOMPARE(indicator->toolTip(), Editor::plainToolTip(trKey("world:simulation")));
    // Replaces the translated label by one with markup, so this covers following the object as
    // well as showing the text as it is.
    QVERIFY(session.server.pushChange(simulationHandle, QStringLiteral("label"), QStringLiteral("<i>sim</i>")));
    QTRY_COMPARE(indicator->toolTip(), Editor::plainToolTip(QStringLiteral("<i>sim</i>")));
  }

  void clockTexts()
  {
    Session session;
    QCOMPARE(session.clock()->text(), QStringLiteral("--:--"));
    QVERIFY(session.connect());
    // a new clock shows its time at once
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("7:03"));

    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), qint64(30)));
    // Only the minute was pushed; the hour has to be kept from before.
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("7:30"));
    // a jump of whole hours changes the hour alone
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("hour"), qint64(14)));
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("14:30"));
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), qint64(0)));
    // Zero minutes are written as "00", not "0".
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("14:00"));

    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QString()));
    QTRY_VERIFY(!session.window.world());
    // Not retried: the dashes must be back by the time the world is gone.
    QCOMPARE(session.clock()->text(), QStringLiteral("--:--"));
    // the clock is still asked for and still answered, but without a world it
    // is dropped: the label neither shows nor follows it
    QVERIFY(session.sync());
    QVERIFY(!session.window.clock());
    // The served clock still changes, which would show as "14:01" if the label were following it.
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), qint64(1)));
    QVERIFY(session.sync());
    QCOMPARE(session.clock()->text(), QStringLiteral("--:--"));
    // Puts the minute back before the world returns, so the expected text is the old 14:00, the
    // hour having stayed at 14 on the server.
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), qint64(0)));
    QVERIFY(session.server.pushChange(rootHandle, QStringLiteral("world"), QStringLiteral("world")));
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("14:00"));

    // gone with the connection
    session.server.closeClient();
    // Allows ten seconds, twice the default wait of the macro, for the window to notice the closed
    // connection.
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    QCOMPARE(session.clock()->text(), QStringLiteral("--:--"));
  }

  void clockWithoutTimeFields()
  {
    Session session;
    // Taken out of the served object before connecting, so the client never gets an hour. It has
    // to read as 0, giving "0:03", and not blank out the whole time.
    session.world.object(clockHandle)->items.removeIf([](const ItemDescription& item) { return item.name == QStringLiteral("hour"); });
    QVERIFY(session.connect());
    QTRY_VERIFY(session.window.clock());
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("0:03"));
  }

  void clockSetting()
  {
    // Switched off before the window exists, so the setting must be read when the bar is built and
    // not only when it changes.
    StatusBarSettings::instance().showClock.setValue(false);
    Session session;
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QVERIFY(!session.clock()->isVisible());
    // A widget is also not visible when its parent is hidden; this shows that the label itself was
    // hidden.
    QVERIFY(session.clock()->isHidden());

    StatusBarSettings::instance().showClock.setValue(true);
    QVERIFY(session.clock()->isVisible());
    QCOMPARE(session.clock()->text(), QStringLiteral("--:--"));

    QVERIFY(session.connect());
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("7:03"));
    StatusBarSettings::instance().showClock.setValue(false);
    QVERIFY(!session.clock()->isVisible());
    // switched on again: never with a stale text
    QVERIFY(session.server.pushChange(clockHandle, QStringLiteral("minute"), qint64(4)));
    // Waits on the client's clock object, as the hidden label cannot show that the change has
    // arrived. The default of -1 can never be taken for the expected 4.
    QTRY_COMPARE(session.window.clock()->getPropertyValueInt(QStringLiteral("minute"), -1), 4);
    StatusBarSettings::instance().showClock.setValue(true);
    // Not retried: the text has to be right at the moment the label appears.
    QCOMPARE(session.clock()->text(), QStringLiteral("7:04"));
    QVERIFY(session.clock()->isVisible());
  }

  void statusesSetting()
  {
    Session session;
    QVERIFY(session.connect());
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QTRY_COMPARE(session.kinds().size(), 3);
    QCOMPARE(session.fetches(), 1);

    StatusBarSettings::instance().showStatuses.setValue(false);
    QVERIFY(session.container()->isHidden());
    // Switching off removes the indicators at once and does not merely hide the container around
    // them.
    QVERIFY(session.indicators().isEmpty());
    // a change of the list while hidden fetches nothing
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("statuses"), QVariantList{"status_lua"}));
    // Makes sure that the client has received the new list; the unchanged fetch count after it
    // would mean nothing if read too early.
    QTRY_VERIFY(session.window.world()->getObjectVectorProperty(QStringLiteral("statuses"))->size() == 1);
    QCOMPARE(session.fetches(), 1);
    QVERIFY(session.indicators().isEmpty());

    StatusBarSettings::instance().showStatuses.setValue(true);
    QVERIFY(!session.container()->isHidden());
    // The list that changed while hidden is fetched now, so one indicator appears and not the
    // former three.
    QTRY_COMPARE(session.kinds(), QStringList{"lua"});
    QCOMPARE(session.fetches(), 2);
  }

  void screenshot()
  {
    Layout layout;
    layout.statuses = {"status_interface", "status_interface_2", "status_lua", "status_simulation"};
    layout.errors = 1;
    layout.hour = 9;
    layout.minute = 5;
    Session session(layout);
    QVERIFY(session.connect());
    session.window.resize(800, 500);
    session.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QTRY_COMPARE(session.kinds().size(), 4);
    QTRY_COMPARE(session.clock()->text(), QStringLiteral("9:05"));
    // Waits until the indicators have been laid out as squares, so that the picture does not catch
    // a half-arranged bar.
    QTRY_COMPARE(session.indicators().first()->width(), session.indicators().first()->height());

    const QImage image = session.statusBar()->grab().toImage();
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT");
    // The folder for the picture has to come from the environment; without it the test fails and
    // writes nothing.
    QVERIFY(!dir.isEmpty());
    const QString path = dir + QStringLiteral("/statusbar.png");
    QVERIFY(image.save(path));
    QVERIFY(QFileInfo(path).size() > 0);
  }
};

// Supplies the main function with a QApplication, which the widgets need. The moc output is
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(StatusBarTest)
#include "tst_statusbar.moc"
