/*
 * Drives a real main window against a test server and checks how its sub windows are opened,
 * keyed, titled, saved and restored for each world. Each test builds a Session, opens it, acts
 * through showObject or through changes pushed by the server, then compares the window map, the
 * MDI area and the stored settings. Windows are keyed as type/id, and a world's workspace sits in
 * a settings group named after its uuid. The settings outlive a Session, so they are cleared
 * before each test, and a list meant to be restored has to be stored before its world is entered.
 * Replies arrive asynchronously, so loaded widgets and closed windows are waited for with a
 * timeout.
 */
#include <QMdiSubWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "langfile.hpp"
#include "connectwindow.hpp"
#include "editors/alertwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"

namespace
{
using I = ItemDescription;

// Handles address objects in pushed changes and events, so they must not overlap. The trains take
// 10, 11 and 12, and one test adds 20 and 21 for itself.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldAHandle = 2;
constexpr uint32_t worldBHandle = 3;
constexpr uint32_t worldNoUuidHandle = 4;
constexpr uint32_t clockHandle = 5;
constexpr uint32_t scriptsHandle = 6;
constexpr uint32_t firstTrainHandle = 10;

// The uuids double as settings group names, so the stored keys look like uuidA/sub_windows and
// uuidA/object/train_1/size.
const QString uuidA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString uuidB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");

// The name is the id in upper case, so world_a is called WORLD_A. An empty uuid leaves the
// property out altogether instead of adding an empty one.
ObjectDescription worldObject(uint32_t handle, const QString& id, const QString& uuid)
{
  ObjectDescription world(handle, "world",
    {I::property("id", ValueType::String, id, PropertyFlags::AccessRead), I::property("name", ValueType::String, id.toUpper())});
  if(!uuid.isEmpty())
    world.add(I::property("uuid", ValueType::String, uuid, PropertyFlags::AccessRead));
  return world;
}

void fill(TestWorld& world)
{
  world.rootHandle = rootHandle;
  // The world property of the root names the current world by id. Sessions start in world_a, and
  // switchWorld moves them by changing this property.
  world.add({rootHandle, "root", {I::objectProperty("world", "world_a", PropertyFlags::AccessRead)}});
  world.add(worldObject(worldAHandle, "world_a", uuidA));
  world.add(worldObject(worldBHandle, "world_b", uuidB));
  world.add(worldObject(worldNoUuidHandle, "world_c", QString()));
  world.add({clockHandle, "clock", {I::property("id", ValueType::String, "world.clock"), I::property("freeze", ValueType::Boolean, false)}});
  world.add({scriptsHandle, "lua.script_list", {I::property("id", ValueType::String, "world.lua_scripts")}});
  for(uint32_t i = 0; i < 3; ++i)
  {
    // The ids count from 1 but the handles from 10: i = 0 gives train_1 with handle 10 and the
    // name TRAIN_1, i = 2 gives train_3 with handle 12.
    const QString id = QStringLiteral("train_%1").arg(i + 1);
    world.add({firstTrainHandle + i, "train", {I::property("id", ValueType::String, id), I::property("name", ValueType::String, id.toUpper())}});
  }
}

QStringList storedList(const QString& group)
{
  QSettings settings;
  settings.beginGroup(group);
  // A missing entry reads as an empty list, so comparing with QStringList() cannot tell "never
  // written" from "written empty".
  return settings.value(QStringLiteral("sub_windows")).toStringList();
}

void storeList(const QString& group, const QStringList& keys)
{
  QSettings settings;
  settings.beginGroup(group);
  settings.setValue(QStringLiteral("sub_windows"), keys);
}

QSize storedSize(const QString& group)
{
  QSettings settings;
  settings.beginGroup(group);
  // The default is a size no window can have, so a result of (-7, -7) means that nothing was
  // stored for this group.
  return settings.value(QStringLiteral("size"), QSize(-7, -7)).toSize();
}

//! The open windows' titles, in the area's creation order.
QStringList titles(const MainWindow& window)
{
  QStringList result;
  for(QMdiSubWindow* sub : window.mdiArea()->subWindowList(QMdiArea::CreationOrder))
    result.append(sub->windowTitle());
  return result;
}

// A shown main window connected to a test double through the connect dialog.
struct Session
{
  // Declared before the server and therefore destroyed after it.
  TestWorld world;
  TestServer server;
  std::unique_ptr<MainWindow> window;
  // Keeps the connection alive after close() has destroyed the window, because the destructor
  // still has to end its session.
  std::shared_ptr<Connection> closedConnection;

  Session()
  {
    fill(world);
    server.serve(world);
  }

  bool open()
  {
    // Port 0 means the server is not listening yet, so a port that is already open is kept.
    if(server.port() == 0 && !server.listen())
      return false;
    window = std::make_unique<MainWindow>();
    window->resize(1400, 1000);
    window->show();
    if(!QTest::qWaitForWindowExposed(window.get()))
      return false;
    // Being connected is not enough: the world has to be there too, since tests read the restored
    // windows straight after open().
    return connectWindow(*window, server) && waitUntil([this] { return window->world() != nullptr; });
  }

  //! Closes the main window the way the user does, then destroys it; the
  //! session it held is ended at teardown.
  void close()
  {
    // Must be taken first, as the window can no longer be asked once it is reset.
    closedConnection = window->connection();
    window->close();
    window.reset();
  }

  // A QMap sorts its keys, so comparisons with keys() expect alphabetical order, not the order of
  // opening. Use titles() or the area's window list to check the latter.
  const QMap<QString, SubWindow*>& map() const { return window->subWindows(); }

  bool switchWorld(const QString& id)
  {
    // The spy is set up before the change is pushed so that the signal cannot be missed. An empty
    // id switches to no world.
    QSignalSpy changed(window->connection().get(), &Connection::worldChanged);
    return server.pushChange(rootHandle, "world", id) && changed.wait(10000);
  }

  ~Session()
  {
    // Also runs when a failed QVERIFY returns early from a test. It uses the live window's
    // connection, or the one kept by close(), and ends the session before the window is destroyed.
    TestSession::endSession(window ? window->connection() : closedConnection, server);
    window.reset();
  }
};
}

// MainWindow::showObject and the per-world workspace against the test double.
class WorkspaceTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // A default constructed QSettings finds its storage by the application identity, so this has
    // to come before any test touches the settings.
    Startup::setApplicationIdentity();
    // An empty list gives the connect dialog no broadcast addresses to use during the tests.
    ConnectDialog::setBroadcastAddressProvider([]() { return QList<QHostAddress>(); });
  }

  void init()
  {
    // Otherwise the workspace saved by one test would be reopened by the next one that enters the
    // same world.
    QSettings().clear();
  }

  void sameIdOpensOnce()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("world.lua_scripts"), SubWindowType::Object);
    s.window->showObject(QStringLiteral("train_1"));
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 2);
    s.window->showObject(QStringLiteral("world.lua_scripts"), SubWindowType::Object);
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(s.map().keys(), (QStringList{"object/train_1", "object/world.lua_scripts"}));
    // Showing train_1 had made that window active, so this proves that a repeated call brings the
    // existing window forward instead of doing nothing.
    QCOMPARE(s.window->mdiArea()->activeSubWindow(), s.map().value("object/world.lua_scripts"));

    // the window already there is found by object as well
    ObjectPtr train;
    // The object arrives through the callback, which writes to the local variable, hence the wait
    // before it is used.
    s.window->connection()->getObject("train_1", [&train](const ObjectPtr& o, std::optional<const Error>) { train = o; });
    QTRY_VERIFY_WITH_TIMEOUT(train != nullptr, 10000);
    s.window->showObject(train);
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(s.window->mdiArea()->activeSubWindow(), s.map().value("object/train_1"));
  }

  void anyObjectOpensInItsEditor()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_2"));
    SubWindow* window = s.map().value("object/train_2");
    QVERIFY(window);
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The editor is only put into the window once the object has arrived, so the widget is waited
    // for while the window itself exists at once.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ObjectEditWidget*>(window->widget()) != nullptr, 10000);
    QCOMPARE(window->windowTitle(), "TRAIN_2");
  }

  void wellKnownTitleWhileFetching()
  {
    Session s;
    QVERIFY(s.open());
    // Holding the replies keeps the windows in their fetching state, so their provisional titles
    // can be compared without a race.
    s.server.holdReplies(Message::Command::GetObject);
    s.window->showObject(QStringLiteral("world.lua_scripts"));
    // Differs from the well known id only in its capital letter: it gets a window of its own and
    // no well known title, so ids are matched case-sensitively.
    s.window->showObject(QStringLiteral("World.lua_scripts"));
    s.window->showObject(QStringLiteral("train_3"));
    // no translation table: the key is its own translation; the others
    // show their id until their own title comes
    QCOMPARE(titles(*s.window), (QStringList{"world:lua_scripts", "World.lua_scripts", "train_3"}));
    s.server.holdReplies(Message::Command::GetObject, false);
    s.server.releaseHeld(Message::Command::GetObject);
    QTRY_VERIFY_WITH_TIMEOUT(s.map().value("object/train_3")->widget() != nullptr, 10000);
  }

  //! A window is never untitled: while fetching it shows the id, then a
  //! list without a name of its own is titled by what it is and an object
  //! whose name is empty by its id.
  void everyWindowIsTitled()
  {
    QTemporaryDir dir;
    const QString lang = dir.filePath(QStringLiteral("test.lang"));
    QVERIFY(LangFile::write(lang, LangFile::bytes({{"class_id:list.train_route", "Routes"}})));
    Locale::instance = std::make_unique<Locale>(lang.toStdString());
    // Resets the global locale however the test ends, so later tests run without a translation
    // table. It is declared before the session, so the window is destroyed while the locale still
    // exists.
    struct Texts
    {
      ~Texts() { Locale::instance.reset(); }
    } texts;

    Session s;
    // The two objects take different fallbacks: routes_2 has no name property and is titled by its
    // translated class id, while train_9 has an empty name and is titled by its id.
    s.world.add({20, "list.train_route", {I::property("id", ValueType::String, "routes_2", PropertyFlags::AccessRead)}});
    s.world.add({21, "train", {I::property("id", ValueType::String, "train_9"), I::property("name", ValueType::String, QString())}});
    QVERIFY(s.open());
    s.server.holdReplies(Message::Command::GetObject);
    s.window->showObject(QStringLiteral("routes_2"));
    s.window->showObject(QStringLiteral("train_9"));
    QCOMPARE(titles(*s.window), (QStringList{"routes_2", "train_9"}));
    s.server.holdReplies(Message::Command::GetObject, false);
    s.server.releaseHeld(Message::Command::GetObject);
    QTRY_VERIFY_WITH_TIMEOUT(s.map().value("object/train_9")->widget() && s.map().value("object/routes_2")->widget(), 10000);
    QCOMPARE(titles(*s.window), (QStringList{"Routes", "train_9"}));

    QVERIFY(s.server.pushChange(21, QStringLiteral("name"), QStringLiteral("Nine")));
    QTRY_COMPARE_WITH_TIMEOUT(titles(*s.window), (QStringList{"Routes", "Nine"}), 10000);
    // Clearing the name has to bring the id back as title, so the fallback applies to later
    // changes as well as to the first load.
    QVERIFY(s.server.pushChange(21, QStringLiteral("name"), QString()));
    QTRY_COMPARE_WITH_TIMEOUT(titles(*s.window), (QStringList{"Routes", "train_9"}), 10000);
  }

  void objectWithoutIdIsNeverFound()
  {
    Session s;
    QVERIFY(s.open());
    // Without an id there is no key to find the window by, so showing the same object twice gives
    // two windows, and neither enters the map or the stored list.
    auto object = std::make_shared<Object>(s.window->connection(), 999, QStringLiteral("no_id"));
    s.window->showObject(object);
    s.window->showObject(object);
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 2);
    QVERIFY(s.map().isEmpty());
    s.window->saveWorldWorkspace();
    QCOMPARE(storedList(uuidA), QStringList());
  }

  void boardAndObjectOfOneId()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_1"), SubWindowType::Board);
    s.window->showObject(QStringLiteral("train_1"), SubWindowType::Object);
    s.window->showObject(QStringLiteral("train_1"), SubWindowType::Throttle);
    // The value 7 is no type that opens a window, so four calls leave three windows. The other
    // three share an id but differ in the type part of the key.
    s.window->showObject(QStringLiteral("train_1"), static_cast<SubWindowType>(7));
    QCOMPARE(s.map().keys(), (QStringList{"board/train_1", "object/train_1", "throttle/train_1"}));
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 3);
  }

  void unknownIdShowsTheBanner()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("no_such_object"));
    SubWindow* window = s.map().value("object/no_such_object");
    QVERIFY(window);
    // A failed lookup leaves the window open with an alert in it, and its key stays in the map.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<AlertWidget*>() != nullptr, 10000);
    QVERIFY(!window->findChild<AlertWidget*>()->text().isEmpty());
    QVERIFY(window->isVisible());
    // it stays in the workspace until the user closes it
    s.window->saveWorldWorkspace();
    QCOMPARE(storedList(uuidA), QStringList{"object/no_such_object"});
  }

  void objectDestroyedClosesTheWindow()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_1"));
    // The QPointer turns null when the window is deleted, which is how the test sees that it has
    // really gone.
    QPointer<SubWindow> window = s.map().value("object/train_1");
    QTRY_VERIFY_WITH_TIMEOUT(window->widget() != nullptr, 10000);
    s.server.pushEvent(Message::Command::ObjectDestroyed, [](Message& m) { m.write<uint32_t>(firstTrainHandle); });
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QVERIFY(s.map().isEmpty());
    // and it opens anew afterwards
    s.window->showObject(QStringLiteral("train_1"));
    // The key is present as soon as showObject returns, without waiting for a reply.
    QVERIFY(s.map().contains("object/train_1"));
  }

  void idChangeRekeys()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_1"));
    SubWindow* window = s.map().value("object/train_1");
    QTRY_VERIFY_WITH_TIMEOUT(window->widget() != nullptr, 10000);
    QSignalSpy idChanged(window, &SubWindow::objectIdChanged);
    QVERIFY(s.server.pushChange(firstTrainHandle, "id", "train_9"));
    // By the time the signal has been received the map must already hold the new key, as it is
    // compared without further waiting.
    QVERIFY(idChanged.wait(10000));
    QCOMPARE(s.map().keys(), QStringList{"object/train_9"});
    QCOMPARE(s.map().value("object/train_9"), window);
    s.window->showObject(QStringLiteral("train_9"));
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 1);
    s.window->saveWorldWorkspace();
    QCOMPARE(storedList(uuidA), QStringList{"object/train_9"});

    // geometry follows the new id too
    window->resize(432, 321);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(s.map().isEmpty(), 10000);
    // Geometry is written when the window closes, under the id it has then, so it lands in train_9
    // and not in the train_1 it was opened as.
    QTRY_COMPARE_WITH_TIMEOUT(storedSize(uuidA + "/object/train_9"), QSize(432, 321), 10000);
  }

  void rekeyOntoAnotherWindow()
  {
    // the other window stays open but is no longer found or stored
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_1"));
    s.window->showObject(QStringLiteral("train_2"));
    SubWindow* first = s.map().value("object/train_1");
    QTRY_VERIFY_WITH_TIMEOUT(first->widget() != nullptr, 10000);
    QSignalSpy idChanged(first, &SubWindow::objectIdChanged);
    QVERIFY(s.server.pushChange(firstTrainHandle, "id", "train_2"));
    QVERIFY(idChanged.wait(10000));
    // Both windows now stand for train_2, but a key holds one window: the renamed one takes it
    // over and the other drops out of the map, leaving two windows and one key.
    QCOMPARE(s.map().keys(), QStringList{"object/train_2"});
    QCOMPARE(s.map().value("object/train_2"), first);
    QCOMPARE(s.window->mdiArea()->subWindowList().size(), 2);
  }

  void worldSwitchSavesAndRestores()
  {
    // Stored before the session starts, so that entering world_b finds a workspace to restore.
    storeList(uuidB, {"object/train_3", "throttle/train_2"});
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_1"));
    s.window->showObject(QStringLiteral("world.lua_scripts"));
    QPointer<SubWindow> old = s.map().value("object/train_1");
    QTRY_VERIFY_WITH_TIMEOUT(old->widget() != nullptr, 10000);
    old->resize(470, 310);

    QVERIFY(s.switchWorld("world_b"));
    QCOMPARE(storedList(uuidA), (QStringList{"object/train_1", "object/world.lua_scripts"}));
    // The map already describes the new world here, while the old windows may still be closing.
    // That is why their removal is waited for separately below.
    QCOMPARE(s.map().keys(), (QStringList{"object/train_3", "throttle/train_2"}));
    QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(s.window->mdiArea()->subWindowList().size(), 2, 10000);
    // the old world's window kept its geometry under the old world
    QCOMPARE(storedSize(uuidA + "/object/train_1"), QSize(470, 310));
    QCOMPARE(storedSize(uuidB + "/object/train_1"), QSize(-7, -7));

    // and back: a window of the same id in both worlds is reopened, not
    // mistaken for the one that is closing
    s.window->showObject(QStringLiteral("train_1"));
    QVERIFY(s.switchWorld("world_a"));
    // The list is saved in key order: train_1 was opened last in world_b but is stored first.
    QCOMPARE(storedList(uuidB), (QStringList{"object/train_1", "object/train_3", "throttle/train_2"}));
    QCOMPARE(s.map().keys(), (QStringList{"object/train_1", "object/world.lua_scripts"}));
    QTRY_COMPARE_WITH_TIMEOUT(s.window->mdiArea()->subWindowList().size(), 2, 10000);
    SubWindow* reopened = s.map().value("object/train_1");
    QTRY_VERIFY_WITH_TIMEOUT(reopened->widget() != nullptr, 10000);
    QCOMPARE(reopened->size(), QSize(470, 310));
  }

  void switchToNoWorldAndBack()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_1"));
    QVERIFY(s.switchWorld(""));
    QVERIFY(!s.window->world());
    QCOMPARE(storedList(uuidA), QStringList{"object/train_1"});
    QVERIFY(s.map().isEmpty());

    // without a world nothing is closed or written by the next switch
    s.window->showObject(QStringLiteral("train_2"));
    // The window opened without a world survives the switch, and world_a adds its stored train_1
    // to it, which gives the two keys compared below.
    QVERIFY(s.switchWorld("world_a"));
    // Checks that the workspace was not saved under a null uuid while there was no world.
    QCOMPARE(storedList("00000000-0000-0000-0000-000000000000"), QStringList());
    QCOMPARE(s.map().keys(), (QStringList{"object/train_1", "object/train_2"}));
  }

  void worldWithoutUuidUsesTheTopLevel()
  {
    Session s;
    QVERIFY(s.open());
    QVERIFY(s.switchWorld("world_c"));
    s.window->showObject(QStringLiteral("train_2"));
    QVERIFY(s.switchWorld("world_a"));
    // With no uuid to name a group, the list is stored under the plain sub_windows key.
    QCOMPARE(QSettings().value("sub_windows").toStringList(), QStringList{"object/train_2"});
  }

  void malformedEntriesAreSkipped()
  {
    // Of these eight entries two are restored. The others have one part or three parts, an unknown
    // type, an empty id, an empty type, or a type in the wrong case.
    storeList(uuidA,
      {"throttle/train_2", "object", "object/a/b", "window/train_1", "object/", "/train_1", "Board/train_1", "object/train_1"});
    Session s;
    QVERIFY(s.open());
    // stored order, not key order, and only the sound entries
    QCOMPARE(s.map().keys(), (QStringList{"object/train_1", "throttle/train_2"}));
    const auto windows = s.window->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 2);
    // The throttle comes first in the stored list but second in key order, so its place here shows
    // which order restoring follows.
    QCOMPARE(windows.at(0), s.map().value("throttle/train_2"));
  }

  void restartRestoresWindows()
  {
    {
      // This scope ends the first session completely before the second starts, so only the
      // settings can carry the windows over.
      Session s;
      QVERIFY(s.open());
      s.window->showObject(QStringLiteral("train_1"));
      s.window->showObject(QStringLiteral("train_2"), SubWindowType::Throttle);
      SubWindow* train = s.map().value("object/train_1");
      SubWindow* throttle = s.map().value("throttle/train_2");
      QTRY_VERIFY_WITH_TIMEOUT(train->widget() != nullptr && throttle->widget() != nullptr, 10000);
      train->resize(510, 320);
      train->move(20, 30);
      throttle->resize(300, 420);
      throttle->move(600, 40);
      // Closing the main window is what saves the list and the geometry. The session's destructor
      // then works with the connection kept by close().
      s.close();
    }
    QCOMPARE(storedList(uuidA), (QStringList{"object/train_1", "throttle/train_2"}));

    Session s;
    QVERIFY(s.open());
    QCOMPARE(s.map().keys(), (QStringList{"object/train_1", "throttle/train_2"}));
    SubWindow* train = s.map().value("object/train_1");
    SubWindow* throttle = s.map().value("throttle/train_2");
    QTRY_VERIFY_WITH_TIMEOUT(train->widget() != nullptr && throttle->widget() != nullptr, 10000);
    // Size and position both come back per window, which is why the two windows were given
    // different values.
    QCOMPARE(train->size(), QSize(510, 320));
    QCOMPARE(train->pos(), QPoint(20, 30));
    QCOMPARE(throttle->size(), QSize(300, 420));
    QCOMPARE(throttle->pos(), QPoint(600, 40));
    QCOMPARE(train->windowTitle(), "TRAIN_1");
  }

  void lostConnectionSavesTheWorkspace()
  {
    Session s;
    QVERIFY(s.open());
    s.window->showObject(QStringLiteral("train_3"));
    QPointer<SubWindow> window = s.map().value("object/train_3");
    s.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!s.window->connection(), 10000);
    // Not waited for: the list must already be stored when the connection is gone, before the
    // windows close and empty the map.
    QCOMPARE(storedList(uuidA), QStringList{"object/train_3"});
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QVERIFY(s.map().isEmpty());
  }
};

// Supplies a main() with an application object, which widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
