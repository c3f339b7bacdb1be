/*
 * Runs trySetLocaleName on objects fetched from a test server and checks whether a SetProperty
 * request goes out and which name results. Each data row installs a small table of names, fills
 * the server's world, adds one object under handle 50 and only then logs in. Rows that expect a
 * new name wait for the write and its echo; the others make a failing lookup as a barrier and then
 * count zero writes. The table sits in a process-wide pointer, so it is dropped after each run.
 */
#include <QTemporaryDir>
#include <QTest>

#include "foundation/locale.hpp"
#include "foundation/trysetlocalename.hpp"
#include "langfile.hpp"
#include "sampleworld.hpp"
#include "testsession.hpp"

// trySetLocaleName against the test double: the name is written to the server
// and changes with its echo.
class TrySetLocaleNameTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

  // Drops the mirror and closes the session, so the connection lets go of
  // the mirrors that hold it.
  static bool finish(TestSession& session, ObjectPtr& object)
  {
    object.reset();
    session.connection->disconnectFromHost();
    return session.waitForState(Connection::State::Disconnected);
  }

  void installTable()
  {
    const QString path = m_dir.filePath(QStringLiteral("names.lang"));
    // Only the prefixes signal, rail_vehicle and marker have a key, so an id such as turnout_1
    // splits well but finds no text.
    QVERIFY(LangFile::write(path, LangFile::bytes({
      {"default_name:signal", "Signal"},
      {"default_name:rail_vehicle", "Rail vehicle"},
      {"default_name:marker", "Mark %1 and %2"},
    })));
    Locale::instance = std::make_unique<Locale>(path.toStdString());
  }

private Q_SLOTS:
  void cleanup()
  {
    // Runs after each data row too, so withoutTableNothingIsWritten starts with a null table
    // whatever ran before it.
    Locale::instance.reset();
  }

  void names_data()
  {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("newName"); // empty: nothing is written

    QTest::newRow("prefix and number") << "signal_3" << "signal_3" << "Signal 3";
    QTest::newRow("name already changed") << "signal_3" << "Home signal" << "";
    // The name must equal the id exactly; a difference in case already counts as a name of its
    // own.
    QTest::newRow("name differs in case") << "signal_3" << "Signal_3" << "";
    QTest::newRow("no underscore") << "signal3" << "signal3" << "";
    QTest::newRow("prefix without key") << "turnout_1" << "turnout_1" << "";
    // The suffix is empty but the joining space stays: "Signal" + " " + "".
    QTest::newRow("ends in underscore") << "signal_" << "signal_" << "Signal ";
    // A split at the first underscore would look up "rail", which has no key, and nothing would be
    // written.
    QTest::newRow("split at the last underscore") << "rail_vehicle_12" << "rail_vehicle_12" << "Rail vehicle 12";
    QTest::newRow("suffix of any text") << "signal_north" << "signal_north" << "Signal north";
    // placeholders inside the translation or the suffix are not filled
    QTest::newRow("placeholders in translation") << "marker_7" << "marker_7" << "Mark %1 and %2 7";
    QTest::newRow("placeholder in suffix") << "signal_%1" << "signal_%1" << "Signal %1";
  }

  void names()
  {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, newName);
    installTable();

    TestSession session;
    SampleWorld::fill(session.world);
    session.world.add({50, QStringLiteral("signal"), {
      ItemDescription::property(QStringLiteral("id"), ValueType::String, id),
      ItemDescription::property(QStringLiteral("name"), ValueType::String, name),
    }});
    QVERIFY(session.start());
    ObjectPtr object = session.getObject(id);
    QVERIFY(object);

    trySetLocaleName(*object);
    if(newName.isEmpty())
    {
      // a write would come before the next request; a round trip shows there was none
      QVERIFY(!session.getObject(QStringLiteral("no_such_object")));
      QCOMPARE(session.count(Message::Command::SetProperty), 0);
      QCOMPARE(object->getPropertyValueString(QStringLiteral("name"), {}), name);
    }
    else
    {
      QVERIFY(waitUntil([&] { return session.count(Message::Command::SetProperty) == 1; }));
      // the local name changes only with the server's echo
      QVERIFY(waitUntil([&] { return object->getPropertyValueString(QStringLiteral("name"), {}) == newName; }));
      // The server's own copy must hold the new name too, not just the client's mirror.
      QCOMPARE(session.world.object(50)->item(QStringLiteral("name"))->value.toString(), newName);
    }
    QVERIFY(finish(session, object));
  }

  void withoutTableNothingIsWritten()
  {
    TestSession session;
    SampleWorld::fill(session.world);
    session.world.add({50, QStringLiteral("signal"), {
      ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("signal_1")),
      ItemDescription::property(QStringLiteral("name"), ValueType::String, QStringLiteral("signal_1")),
    }});
    // This object has no name property; its prefix has a key, so the missing property alone must
    // hold back the write.
    session.world.add({51, QStringLiteral("signal"), {
      ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("signal_2")),
    }});
    QVERIFY(session.start());
    ObjectPtr first = session.getObject(QStringLiteral("signal_1"));
    ObjectPtr nameless = session.getObject(QStringLiteral("signal_2"));
    QVERIFY(first && nameless);

    // Must come before installTable: id and name match here, so only the missing table can stop
    // the write.
    trySetLocaleName(*first);
    installTable();
    trySetLocaleName(*nameless);
    QVERIFY(!session.getObject(QStringLiteral("no_such_object")));
    QCOMPARE(session.count(Message::Command::SetProperty), 0);
    // finish() drops just the mirror it is given, so the second one is let go here first.
    nameless.reset();
    QVERIFY(finish(session, first));
  }
};

QTEST_GUILESS_MAIN(TrySetLocaleNameTest)
#include "tst_trysetlocalename.moc"
