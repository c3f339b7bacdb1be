/*
 * Checks that each of three path getters returns its environment variable unchanged when it is set
 * and a fixed directory when it is not. The rows carry the getter itself as data, so one test body
 * serves all three. The environment belongs to the whole process, which is why the variables are
 * removed again after each row.
 */
#include <functional>

#include <QTest>

#include "foundation/standardpaths.hpp"

// Lets Qt Test carry the getter in a data column. It has to come before the first use of the type
// as a column.
Q_DECLARE_METATYPE(std::function<std::filesystem::path()>)

class StandardPathsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Runs after each row, even a failed one, so that a value set there cannot reach a later row
  // that expects the fallback.
  void cleanup()
  {
    qunsetenv("MORVIKELUND_LOCALE_PATH");
    qunsetenv("MORVIKELUND_MANUAL_PATH");
    qunsetenv("MORVIKELUND_LNCVXML_PATH");
  }

  void paths_data()
  {
    using Getter = std::function<std::filesystem::path()>;
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QByteArray>("variable");
    // Kept apart from the value because an unset variable and an empty one have different results.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    const struct
    {
      const char* name;
      Getter get;
      const char* variable;
      const char* fallback;
    } paths[] = {
      {"locale", &getLocalePath, "MORVIKELUND_LOCALE_PATH", "/opt/morvikelund/translations"},
      {"manual", &getManualPath, "MORVIKELUND_MANUAL_PATH", "/opt/morvikelund/manual"},
      {"lncv", &getLNCVXMLPath, "MORVIKELUND_LNCVXML_PATH", "/opt/morvikelund/lncv"},
    };
    // Seven rows for each getter, 21 in all.
    for(const auto& p : paths)
    {
      QTest::addRow("%s unset", p.name) << p.get << QByteArray(p.variable) << false << QByteArray() << QString::fromLatin1(p.fallback);
      QTest::addRow("%s absolute", p.name) << p.get << QByteArray(p.variable) << true << QByteArray("/data/x") << "/data/x";
      QTest::addRow("%s relative", p.name) << p.get << QByteArray(p.variable) << true << QByteArray("build/lang") << "build/lang";
      QTest::addRow("%s trailing slash", p.name) << p.get << QByteArray(p.variable) << true << QByteArray("/data/x/") << "/data/x/";
      QTest::addRow("%s tilde kept", p.name) << p.get << QByteArray(p.variable) << true << QByteArray("~/lang") << "~/lang";
      QTest::addRow("%s spaces kept", p.name) << p.get << QByteArray(p.variable) << true << QByteArray(" /x ") << " /x ";
      QTest::addRow("%s empty", p.name) << p.get << QByteArray(p.variable) << true << QByteArray("") << "";
    }
  }

  void paths()
  {
    QFETCH(std::function<std::filesystem::path()>, get);
    QFETCH(QByteArray, variable);
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    if(set)
      qputenv(variable.constData(), value);
    // native() gives the path text as stored, so a lost trailing slash or space would show.
    QCOMPARE(QString::fromStdString(get().native()), expected);
  }

  void nothingIsCached()
  {
    qputenv("MORVIKELUND_MANUAL_PATH", "/first");
    QCOMPARE(getManualPath(), std::filesystem::path("/first"));
    // Changing the variable between two calls must change the result, so the getter has to read
    // the environment on each call.
    qputenv("MORVIKELUND_MANUAL_PATH", "/second");
    QCOMPARE(getManualPath(), std::filesystem::path("/second"));
    qunsetenv("MORVIKELUND_MANUAL_PATH");
    QCOMPARE(getManualPath(), std::filesystem::path("/opt/morvikelund/manual"));
    // an empty variable is a value: files are then found relative to the working directory
    qputenv("MORVIKELUND_MANUAL_PATH", "");
    QVERIFY(getManualPath().empty());
    QCOMPARE(getManualPath() / "index.html", std::filesystem::path("index.html"));
  }
};

QTEST_GUILESS_MAIN(StandardPathsTest)
#include "tst_standardpaths.moc"
