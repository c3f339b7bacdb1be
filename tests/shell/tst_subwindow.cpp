/*
 * Drives MDI sub-windows against a scripted server and checks what they show, ask for and leave
 * behind in QSettings. Items from fill() travel through the session's connection into a window;
 * when it closes, its geometry lands in a settings group made of world uuid, type and object id.
 * init() has to see the world loaded before a test starts, because that uuid is part of the group
 * name. cleanup() removes the area before the session, so windows go while their connection still
 * exists. Several tests park server replies to look at a window between its request and the
 * answer.
 */
#include <QMdiArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <limits>
#include <memory>

#include "editors/alertwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "mirror/object.hpp"
#include "shell/boardsubwindow.hpp"
#include "shell/objectsubwindow.hpp"
#include "shell/startup.hpp"
#include "shell/throttlesubwindow.hpp"
#include "shell/workspace.hpp"
#include "testsession.hpp"


namespace
{
using I = ItemDescription;

constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t otherWorldHandle = 3;
constexpr uint32_t trainHandle = 10;

// Two different uuids, so a test can show that geometry went to one world's group and not to the
// other's.
const QString uuidA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString uuidB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");

// The root refers to its world by id, so tests switch worlds by pushing another id to the root's
// "world" property. The fixed handles are what pushChange() and pushEvent() address.
void fill(TestWorld& world)
{
  world.rootHandle = rootHandle;
  world.add({rootHandle, "root", {I::objectProperty("world", "world_a", PropertyFlags::AccessRead)}});
  world.add({worldHandle, "world", {I::property("id", ValueType::String, "world_a"), I::property("uuid", ValueType::String, uuidA)}});
  // Nothing refers to this world at first. It is here so that geometryStaysWithItsWorld() can
  // switch to it.
  world.add({otherWorldHandle, "world", {I::property("id", ValueType::String, "world_b"), I::property("uuid", ValueType::String, uuidB)}});
  world.add({trainHandle, "train",
    {I::property("id", ValueType::String, "train_1"), I::property("name", ValueType::String, "Express"),
      I::property("speed", ValueType::Integer, 0)}});
}

// Reads the size straight from the settings. The default of (-7, -7) is a size no test stores, so
// getting it back means the key is absent from that group.
QSize storedSize(const QString& group)
{
  QSettings settings;
  settings.beginGroup(group);
  return settings.value(QStringLiteral("size"), QSize(-7, -7)).toSize();
}

// Uses the same marker as storedSize(). As a position (-7, -7) would be legal, so a test must not
// place a window there.
QPoint storedPos(const QString& group)
{
  QSettings settings;
  settings.beginGroup(group);
  return settings.value(QStringLiteral("pos"), QPoint(-7, -7)).toPoint();
}

// Writes both keys with no window involved, which shows where a group name lands in the settings
// tree. A slash in the group name makes a nested group.
void store(const QString& group, const QVariant& size, const QVariant& pos)
{
  QSettings settings;
  settings.beginGroup(group);
  settings.setValue(QStringLiteral("size"), size);
  settings.setValue(QStringLiteral("pos"), pos);
}
}

// Sub-windows against the test double: fetching, the error banner, the
// object's death, id changes, and size and position kept per world and id.
class SubWindowTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<TestSession> m_session;
  // Owns the windows passed to add(). A test that needs a window gone at a known moment closes it
  // and waits; the others leave it to the area.
  std::unique_ptr<QMdiArea> m_area;

  //! Adds the window to the area the way the main window does.
  template<class W>
  W* add(W* window)
  {
    // The area becomes the parent here. Qt does not set WA_DeleteOnClose on a sub-window the
    // caller created, and without it close() would leave the window alive and the waits for a null
    // QPointer would time out.
    m_area->addSubWindow(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
  }

private Q_SLOTS:
  void initTestCase()
  {
    // Has to run before the first init(), since a default-constructed QSettings finds its store
    // through the application's organization and name.
    Startup::setApplicationIdentity();
  }

  void init()
  {
    // The store outlives a test. Geometry left for train_1 by an earlier one would replace the
    // default sizes that fromObject() and others compare with.
    QSettings().clear();
    m_session = std::make_unique<TestSession>();
    fill(m_session->world);
    QVERIFY(m_session->start());
    QTRY_VERIFY_WITH_TIMEOUT(m_session->connection->world() != nullptr, 10000);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1200, 900);
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
  }

  void cleanup()
  {
    m_area.reset();
    m_session.reset();
  }

  // A key is valid with exactly one slash, a known prefix in lower case and an id that is not
  // empty. In the invalid rows the type and id are fillers, because parseKey() reads them for
  // valid rows alone.
  void parseKey_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<SubWindowType>("type");
    QTest::addColumn<QString>("id");

    QTest::newRow("object") << "object/world.lua_scripts" << true << SubWindowType::Object << "world.lua_scripts";
    QTest::newRow("board") << "board/board_1" << true << SubWindowType::Board << "board_1";
    QTest::newRow("throttle") << "throttle/train_1" << true << SubWindowType::Throttle << "train_1";
    QTest::newRow("no slash") << "object" << false << SubWindowType::Object << "";
    QTest::newRow("two slashes") << "object/a/b" << false << SubWindowType::Object << "";
    QTest::newRow("trailing slash") << "object/a/" << false << SubWindowType::Object << "";
    QTest::newRow("empty id") << "object/" << false << SubWindowType::Object << "";
    QTest::newRow("empty prefix") << "/train_1" << false << SubWindowType::Object << "";
    QTest::newRow("unknown prefix") << "window/train_1" << false << SubWindowType::Object << "";
    QTest::newRow("letter case") << "Object/train_1" << false << SubWindowType::Object << "";
    QTest::newRow("empty") << "" << false << SubWindowType::Object << "";
  }

  void parseKey()
  {
    QFETCH(QString, key);
    QFETCH(bool, valid);
    const auto entry = Workspace::parseKey(key);
    QCOMPARE(entry.has_value(), valid);
    if(valid)
    {
      QTEST(entry->type, "type");
      QTEST(entry->id, "id");
      // Checks the way back too: "board/board_1" parses to Board and "board_1", and those two must
      // give the same text again.
      QCOMPARE(Workspace::subWindowKey(entry->type, entry->id), key);
    }
  }

  // A group is uuid, type prefix and id joined by two slashes. Any slash inside the uuid or the id
  // must therefore come out escaped, or it would add a level.
  void windowGroup_data()
  {
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<SubWindowType>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("group");

    QTest::newRow("plain") << uuidA << SubWindowType::Object << "world.lua_scripts" << uuidA + "/object/world.lua_scripts";
    QTest::newRow("board") << uuidA << SubWindowType::Board << "board_1" << uuidA + "/board/board_1";
    QTest::newRow("no world") << "" << SubWindowType::Throttle << "train_1" << "00000000-0000-0000-0000-000000000000/throttle/train_1";
    // server text cannot climb out of, or into, another group
    QTest::newRow("slash in id") << uuidA << SubWindowType::Object << "../x/y" << uuidA + "/object/..%2Fx%2Fy";
    // QSettings can treat a backslash as a separator as well, so it is escaped like a slash.
    QTest::newRow("backslash in id") << uuidA << SubWindowType::Object << "a\\b" << uuidA + "/object/a%5Cb";
    QTest::newRow("slash in uuid") << "u/../v" << SubWindowType::Object << "x" << "u%2F..%2Fv/object/x";
    // The percent sign must be escaped too. The id "a/b" becomes "a%2Fb"; if the literal id
    // "a%2Fb" were left as it is, both would share one group. It becomes "a%252Fb" instead.
    QTest::newRow("percent in id") << uuidA << SubWindowType::Object << "a%2Fb" << uuidA + "/object/a%252Fb";
  }

  void windowGroup()
  {
    QFETCH(QString, uuid);
    QFETCH(SubWindowType, type);
    QFETCH(QString, id);
    QTEST(Workspace::windowGroup(uuid, type, id), "group");
  }

  // An unknown type gives an empty prefix, and an empty prefix must not lead back to a type.
  // Together they keep a key such as "/train_1" from naming a window.
  void unknownTypeHasNoPrefix()
  {
    QCOMPARE(Workspace::typePrefix(static_cast<SubWindowType>(3)), QString());
    QVERIFY(!Workspace::typeFromPrefix(QString()));
  }

  void escapedGroupsStaySeparate()
  {
    // two ids that would meet in one group unescaped
    store(Workspace::windowGroup(uuidA, SubWindowType::Object, "a/b"), QSize(10, 20), QPoint(1, 2));
    QSettings settings;
    QCOMPARE(settings.childGroups(), QStringList{uuidA});
    settings.beginGroup(uuidA + "/object");
    // childGroups() lists one level, so a single child "a%2Fb" shows that the id took one level.
    // Unescaped, the list would hold "a" with "b" below it.
    QCOMPARE(settings.childGroups(), QStringList{"a%2Fb"});
    QVERIFY(!settings.contains("a/b/size"));
  }

  void workspaceListGroups()
  {
    Workspace::save(uuidA, {"object/train_1"});
    Workspace::save("x/../y", {"object/train_2"});
    // Without a uuid the list is a plain key at the root of the settings. windowGroup() differs
    // here: it puts the zero uuid in the group name.
    Workspace::save(QString(), {"object/train_3"});
    QCOMPARE(Workspace::read(uuidA), QStringList{"object/train_1"});
    QCOMPARE(Workspace::read("x/../y"), QStringList{"object/train_2"});
    QCOMPARE(Workspace::read(QString()), QStringList{"object/train_3"});
    QSettings settings;
    // Three lists were saved but two groups exist, since the list without a world made no group.
    QCOMPARE(settings.childGroups(), (QStringList{uuidA, "x%2F..%2Fy"}));
    QCOMPARE(settings.value("sub_windows").toStringList(), QStringList{"object/train_3"});
    QCOMPARE(settings.value(uuidA + "/sub_windows").toStringList(), QStringList{"object/train_1"});
  }

  // A window given its object has its content at once, so everything up to the rename is compared
  // without waiting. The rename comes from the server and has to be waited for.
  void fromObject()
  {
    ObjectPtr train = m_session->getObject("train_1");
    QVERIFY(train);
    auto* window = add(ObjectSubWindow::create(train));
    QCOMPARE(window->type(), SubWindowType::Object);
    QCOMPARE(window->id(), "train_1");
    QCOMPARE(window->connection(), m_session->connection);
    QVERIFY(qobject_cast<ObjectEditWidget*>(window->widget()));
    // the title comes from the content, which follows the train's name
    QCOMPARE(window->windowTitle(), "Express");
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(window->size(), QSize(400, 300));
    QCOMPARE(window->settingsGroupName(), uuidA + "/object/train_1");

    QVERIFY(m_session->server.pushChange(trainHandle, "name", "Night train"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), "Night train", 10000);
  }

  // The object is made by hand with handle 999, which fill() does not use, so the server has no
  // part in naming this window.
  void withoutIdTakesTheClassId()
  {
    // an object without "id" is keyed by its class id
    auto object = std::make_shared<Object>(m_session->connection, 999, QStringLiteral("no_id_class"));
    auto* window = add(ThrottleSubWindow::create(object));
    QCOMPARE(window->id(), "no_id_class");
    QCOMPARE(window->settingsGroupName(), uuidA + "/throttle/no_id_class");
    window->close();
  }

  void byIdWithSpinner()
  {
    // Held before the window exists, because the window asks for its object as it is made and the
    // answer could otherwise replace the spinner before the checks.
    m_session->server.holdReplies(Message::Command::GetObject);
    auto* window = add(BoardSubWindow::create(m_session->connection, "train_1"));
    QCOMPARE(window->id(), "train_1");
    QCOMPARE(window->size(), QSize(800, 600));
    auto* spinner = window->findChild<WaitingSpinnerWidget*>();
    QVERIFY(spinner);
    QVERIFY(spinner->isSpinning());
    // The window stays enabled while it waits, so the user can still close it.
    QVERIFY(window->isEnabled());
    QVERIFY(!window->widget());

    // The request must have arrived at the server before the release, or there would be no parked
    // reply to send and the content would not come.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->server.heldCount(Message::Command::GetObject), 1, 10000);
    m_session->server.holdReplies(Message::Command::GetObject, false);
    m_session->server.releaseHeld(Message::Command::GetObject);
    QTRY_VERIFY_WITH_TIMEOUT(window->widget() != nullptr, 10000);
    QVERIFY(!window->findChild<WaitingSpinnerWidget*>());
    QCOMPARE(window->windowTitle(), "Express");
  }

  // A failed fetch leaves the window open with a banner instead of content. The expected text
  // comes from asking for the same id a second time, so it need not be spelled out here.
  void unknownIdShowsBanner()
  {
    auto* window = add(ObjectSubWindow::create(m_session->connection, "no_such_object"));
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<AlertWidget*>() != nullptr, 10000);
    auto* banner = window->findChild<AlertWidget*>();
    std::optional<Error> error;
    QVERIFY(!m_session->getObject("no_such_object", &error));
    QVERIFY(error);
    QCOMPARE(banner->text(), error->toString());
    QVERIFY(!banner->text().isEmpty());
    QVERIFY(!window->findChild<WaitingSpinnerWidget*>());
    QVERIFY(!window->widget());
    QVERIFY(window->isVisible());
  }

  void destroyedWhileFetching()
  {
    m_session->server.holdReplies(Message::Command::GetObject);
    // Counted before the window is made, so requests of the session itself do not matter: the
    // count goes up by one with the window and must come back down when it is deleted.
    const int pending = m_session->connection->pendingRequestCount();
    QPointer<SubWindow> window = add(ObjectSubWindow::create(m_session->connection, "train_1"));
    QCOMPARE(m_session->connection->pendingRequestCount(), pending + 1);
    delete window.data();
    QCOMPARE(m_session->connection->pendingRequestCount(), pending);
    // The server still holds the request of the deleted window. Its reply is released on purpose,
    // to reach a client that no longer waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->server.heldCount(Message::Command::GetObject), 1, 10000);
    m_session->server.holdReplies(Message::Command::GetObject, false);
    m_session->server.releaseHeld(Message::Command::GetObject);
    std::optional<Error> error;
    // A second round trip after the release: its answer follows the late reply on the same
    // connection, so that reply has been handled by the time this returns.
    QVERIFY(!m_session->getObject("no_such_object", &error));
  }

  void closesWhenObjectDies()
  {
    ObjectPtr train = m_session->getObject("train_1");
    QPointer<SubWindow> window = add(ObjectSubWindow::create(train));
    // Dropped so that the test does not keep the train's mirror alive while the server reports it
    // destroyed.
    train.reset();
    QSignalSpy closing(window.data(), &SubWindow::closing);
    m_session->server.pushEvent(Message::Command::ObjectDestroyed, [](Message& m) { m.write<uint32_t>(trainHandle); });
    QVERIFY(closing.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
  }

  void geometryStoredAndRestored()
  {
    const QString group = uuidA + "/object/train_1";
    {
      QPointer<SubWindow> window = add(ObjectSubWindow::create(m_session->connection, "train_1"));
      QTRY_VERIFY_WITH_TIMEOUT(window->widget() != nullptr, 10000);
      window->resize(520, 330);
      window->move(31, 42);
      window->close();
      // The settings are read once the window is gone, so whatever it stores on its way out is
      // included.
      QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    }
    QCOMPARE(storedSize(group), QSize(520, 330));
    QCOMPARE(storedPos(group), QPoint(31, 42));

    // the stored size shows as soon as the window does, before its object
    m_session->server.holdReplies(Message::Command::GetObject);
    auto* window = add(ObjectSubWindow::create(m_session->connection, "train_1"));
    QCOMPARE(window->size(), QSize(520, 330));
    QCOMPARE(window->pos(), QPoint(31, 42));
    m_session->server.holdReplies(Message::Command::GetObject, false);
    m_session->server.releaseHeld(Message::Command::GetObject);
    QTRY_VERIFY_WITH_TIMEOUT(window->widget() != nullptr, 10000);
    // The content arrives after the geometry was restored and must not resize or move the window.
    QCOMPARE(window->size(), QSize(520, 330));
    QCOMPARE(window->pos(), QPoint(31, 42));
  }

  // Nothing is stored for this train, so restoring on a later show would bring back 400 by 300 and
  // lose the user's 555 by 345. Hiding and minimizing are both tried.
  void showingAgainKeepsTheUsersSize()
  {
    ObjectPtr train = m_session->getObject("train_1");
    auto* window = add(ObjectSubWindow::create(train));
    QCOMPARE(window->size(), QSize(400, 300));
    window->resize(555, 345);
    window->hide();
    window->show();
    QCOMPARE(window->size(), QSize(555, 345));
    window->showMinimized();
    window->showNormal();
    QCOMPARE(window->size(), QSize(555, 345));
  }

  void partialGeometry_data()
  {
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QVariant>("pos");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QPoint>("expectedPos");

    // Marks a coordinate as not set. A position counts as missing when both coordinates have this
    // value: (none, 0) is applied as it stands, while (none, none) leaves the window where it is.
    constexpr int none = std::numeric_limits<int>::min();
    // One bad dimension rejects the whole size, so -1 by 300 falls back to 400 by 300. The
    // position is judged separately and still applies.
    QTest::newRow("negative width") << QVariant(QSize(-1, 300)) << QVariant(QPoint(5, 6)) << QSize(400, 300) << true << QPoint(5, 6);
    // An invalid QVariant means that partialGeometry() does not write the key at all.
    QTest::newRow("negative height") << QVariant(QSize(450, -1)) << QVariant() << QSize(400, 300) << false << QPoint();
    QTest::newRow("half a position") << QVariant(QSize(450, 320)) << QVariant(QPoint(none, 0)) << QSize(450, 320) << true << QPoint(none, 0);
    QTest::newRow("no position") << QVariant(QSize(450, 320)) << QVariant(QPoint(none, none)) << QSize(450, 320) << false << QPoint();
  }

  void partialGeometry()
  {
    QFETCH(QVariant, size);
    QFETCH(QVariant, pos);
    QFETCH(bool, moved);

    const QString group = uuidA + "/object/train_1";
    QSettings().remove(group);
    {
      QSettings settings;
      settings.beginGroup(group);
      if(size.isValid())
        settings.setValue("size", size);
      if(pos.isValid())
        settings.setValue("pos", pos);
    }
    ObjectPtr train = m_session->getObject("train_1");
    // The window is neither added to the area nor shown, so restoreSizeFromSettings() is called
    // directly and the test deletes the window itself.
    auto* window = ObjectSubWindow::create(train);
    // Moved to a known place first, so that "not moved" can be told from a restored position.
    window->move(77, 88);
    window->restoreSizeFromSettings();
    QTEST(window->size(), "expectedSize");
    if(moved)
      QTEST(window->pos(), "expectedPos");
    else
      QCOMPARE(window->pos(), QPoint(77, 88));
    delete window;
  }

  void geometryStaysWithItsWorld()
  {
    // a window opened under world A that is destroyed after the switch to B
    ObjectPtr train = m_session->getObject("train_1");
    QPointer<SubWindow> window = add(ObjectSubWindow::create(train));
    train.reset();
    window->resize(444, 333);

    QSignalSpy worldChanged(m_session->connection.get(), &Connection::worldChanged);
    QVERIFY(m_session->server.pushChange(rootHandle, "world", "world_b"));
    QVERIFY(worldChanged.wait(10000));
    QCOMPARE(m_session->connection->worldUUID(), uuidB);

    // The connection already reports world B here. The group must still be the one from the time
    // the window opened, so 444 by 333 belongs under uuidA and uuidB gets nothing.
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(storedSize(uuidA + "/object/train_1"), QSize(444, 333));
    QCOMPARE(storedSize(uuidB + "/object/train_1"), QSize(-7, -7));
  }

  // Geometry goes to the group of the id the window has when it closes. The old id's group stays
  // empty, as this window had stored nothing before the change.
  void geometryFollowsIdChange()
  {
    ObjectPtr train = m_session->getObject("train_1");
    QPointer<SubWindow> window = add(ObjectSubWindow::create(train));
    QSignalSpy idChanged(window.data(), &SubWindow::objectIdChanged);
    QVERIFY(m_session->server.pushChange(trainHandle, "id", "train_renamed"));
    QVERIFY(idChanged.wait(10000));
    QCOMPARE(idChanged.at(0).at(0).value<SubWindow*>(), window.data());
    QCOMPARE(idChanged.at(0).at(1).toString(), "train_renamed");
    QCOMPARE(window->id(), "train_renamed");

    window->resize(410, 310);
    window->close();
    train.reset();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(storedSize(uuidA + "/object/train_renamed"), QSize(410, 310));
    QCOMPARE(storedSize(uuidA + "/object/train_1"), QSize(-7, -7));
  }

  void windowWithoutWorld()
  {
    // no world loaded: the zero uuid names the group
    QSignalSpy worldChanged(m_session->connection.get(), &Connection::worldChanged);
    // An empty id takes the world away while the session goes on, so a window can still be opened
    // by id.
    QVERIFY(m_session->server.pushChange(rootHandle, "world", ""));
    QVERIFY(worldChanged.wait(10000));
    QVERIFY(!m_session->connection->world());
    QPointer<SubWindow> window = add(ThrottleSubWindow::create(m_session->connection, "train_1"));
    QCOMPARE(window->settingsGroupName(), "00000000-0000-0000-0000-000000000000/throttle/train_1");
    window->resize(401, 301);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(storedSize("00000000-0000-0000-0000-000000000000/throttle/train_1"), QSize(401, 301));
  }
};

QTEST_MAIN(SubWindowTest)
#include "tst_subwindow.moc"
