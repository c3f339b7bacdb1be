/*
 * Checks the text block that getSystemInfo returns, by handing it small made-up files in place of
 * the system's own sources. Each test writes its sources through file() into one temporary folder
 * and passes the paths on. The returned text is then cut into lines by lines() and narrowed by
 * withPrefix(), so that a test compares just the lines it is about. Since the folder is shared by
 * all tests, a source that should be missing has to be removed again, which file() does. The last
 * test calls getSystemInfo without arguments and checks what the running machine gives.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#include <unistd.h>

#include "tools/systeminfo.hpp"

namespace
{
// Lines of the block, without their line feeds.
QStringList lines(const std::string& text)
{
  // Splitting "a\nb\n" gives "a", "b" and an empty third entry, because the text ends in a line
  // feed. One such entry is dropped; blank lines inside the block stay and count in the order
  // test.
  QStringList result = QString::fromStdString(text).split(QLatin1Char('\n'));
  if(!result.isEmpty() && result.last().isEmpty())
    result.removeLast();
  return result;
}

QStringList withPrefix(const QStringList& lines, const QString& prefix)
{
  QStringList result;
  for(const QString& line : lines)
    if(line.startsWith(prefix))
      result.append(line);
  return result;
}
}

// The system information block, with its sources injected as files.
class SystemInfoTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

  //! Writes a file into the test's folder; a null content writes none.
  std::string file(const char* name, const QByteArray& content)
  {
    const QString path = m_dir.filePath(QString::fromLatin1(name));
    // The folder outlives the single test, so a file left by an earlier row must go first.
    // Otherwise a null content would leave the old file to be read.
    QFile::remove(path);
    // Null and empty differ here: QByteArray("") writes an empty file, while QByteArray() or {}
    // leaves no file at all, and only its path is returned.
    if(!content.isNull())
    {
      QFile f(path);
      // QVERIFY cannot be used in a function that returns a value, so a failed write ends the
      // whole run.
      if(!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    }
    return path.toStdString();
  }

private Q_SLOTS:
  void blockOrder()
  {
    const std::string text = getSystemInfo(file("os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
      file("meminfo", "MemTotal:       16318412 kB\nMemFree:         1234567 kB\nMemAvailable:    8159206 kB\n"),
      file("statm", "1000 256 100 10 0 500 0\n"));
    // The block has to end in a line feed; lines() would hide a missing one.
    QVERIFY(text.size() > 0 && text.back() == '\n');
    const QStringList l = lines(text);

    // Lines are reduced to the part before their first colon, so the order can be compared
    // whatever the values are. Variables are kept whole, as their values may hold colons too.
    QStringList labels;
    for(const QString& line : l)
      labels.append(line.isEmpty() || line.startsWith(QLatin1String("MORVIKELUND_")) ? line : line.section(QLatin1Char(':'), 0, 0));
    QStringList expected{"### System info ###", "OS", "Release", "Version", "Machine", "Distro", "Memory total", "Memory available",
      "Process memory", "CPU cores", "", "### Environment (MORVIKELUND_*) ###"};
    // the environment section lists what the process has
    for(const QString& line : l)
      if(line.startsWith(QLatin1String("MORVIKELUND_")))
        expected.append(line);
    expected += QStringList{"", "### Compiler ###", "Compiler", "Version", "Architecture"};
    // Comparing whole lists catches a line that is missing, added or out of place.
    QCOMPARE(labels, expected);

    QVERIFY(l.contains(QStringLiteral("Distro: Debian GNU/Linux 12 (bookworm)")));
    // Division by 1024 drops the remainder: 16318412 / 1024 is 15935.9 and gives 15935, and
    // 8159206 / 1024 is 7967.9 and gives 7967.
    QVERIFY(l.contains(QStringLiteral("Memory total: 15935 MB")));
    QVERIFY(l.contains(QStringLiteral("Memory available: 7967 MB")));
    // The second field of statm is the resident size in pages, here 256. With pages of 4096 bytes
    // that makes exactly 1 MB.
    QVERIFY(l.contains(QStringLiteral("Process memory: %1 MB").arg(256LL * sysconf(_SC_PAGESIZE) / 1048576)));
    QVERIFY(l.contains(QStringLiteral("CPU cores: %1").arg(std::thread::hardware_concurrency())));
#if defined(__GNUC__) && !defined(__clang__)
    // Clang defines __GNUC__ as well, so it has to be ruled out by name.
    QVERIFY(l.contains(QStringLiteral("Compiler: GCC")));
    QVERIFY(l.contains(QStringLiteral("Version: %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__)));
#endif
#if defined(__x86_64__)
    QVERIFY(l.contains(QStringLiteral("Architecture: x86_64")));
#endif
  }

  void distro_data()
  {
    QTest::addColumn<QByteArray>("osRelease");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("quoted") << QByteArray("PRETTY_NAME=\"Ubuntu 24.04 LTS\"\n") << QStringList{"Distro: Ubuntu 24.04 LTS"};
    QTest::newRow("first line wins") << QByteArray("ID=ubuntu\nPRETTY_NAME=\"Ubuntu 24.04 LTS\"\nPRETTY_NAME=\"Other\"\n")
                                     << QStringList{"Distro: Ubuntu 24.04 LTS"};
    QTest::newRow("single quotes") << QByteArray("PRETTY_NAME='Arch Linux'\n") << QStringList{"Distro: Arch Linux"};
    QTest::newRow("unquoted keeps its ends") << QByteArray("PRETTY_NAME=Gentoo\n") << QStringList{"Distro: Gentoo"};
    QTest::newRow("empty quotes") << QByteArray("PRETTY_NAME=\"\"\n") << QStringList{"Distro: "};
    QTest::newRow("empty value") << QByteArray("PRETTY_NAME=\n") << QStringList{"Distro: "};
    QTest::newRow("no final line feed") << QByteArray("PRETTY_NAME=\"Alpine\"") << QStringList{"Distro: Alpine"};
    // The key counts only at the start of a line.
    QTest::newRow("key inside a line") << QByteArray("X_PRETTY_NAME=\"No\"\n") << QStringList{};
    QTest::newRow("no such line") << QByteArray("NAME=Debian\n") << QStringList{};
    // An empty file and a missing one give the same result: no Distro line, unlike an empty value,
    // which gives a line with nothing after the label.
    QTest::newRow("empty file") << QByteArray("") << QStringList{};
    QTest::newRow("no file") << QByteArray() << QStringList{};
  }

  void distro()
  {
    QFETCH(QByteArray, osRelease);
    // The other two sources are missing, which must not disturb the Distro line.
    const std::string text = getSystemInfo(file("os-release", osRelease), file("meminfo", {}), file("statm", {}));
    QTEST(withPrefix(lines(text), QStringLiteral("Distro:")), "expected");
  }

  void memory_data()
  {
    QTest::addColumn<QByteArray>("memInfo");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one GiB") << QByteArray("MemTotal: 1048576 kB\nMemAvailable: 524288 kB\n")
                             << QStringList{"Memory total: 1024 MB", "Memory available: 512 MB"};
    // A positive amount below 1024 kB still gets its line, rounded down to 0 MB. An amount of zero
    // or less, as in a row below, gets none.
    QTest::newRow("below one MB") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 1023 kB\n")
                                  << QStringList{"Memory total: 0 MB", "Memory available: 0 MB"};
    // MemFree does not stand in for a missing MemAvailable.
    QTest::newRow("no available") << QByteArray("MemTotal: 1048576 kB\nMemFree: 1000 kB\n") << QStringList{"Memory total: 1024 MB"};
    QTest::newRow("zero and negative") << QByteArray("MemTotal: 0 kB\nMemAvailable: -5 kB\n") << QStringList{};
    // The last MemTotal counts, 2097152 / 1024 = 2048, whereas for the distribution the first line
    // wins.
    QTest::newRow("later key overwrites") << QByteArray("MemTotal: 1048576 kB\nMemTotal: 2097152 kB\n") << QStringList{"Memory total: 2048 MB"};
    QTest::newRow("line without a unit ends the reading")
      << QByteArray("MemTotal: 1048576 kB\nHugePages_Total: 0\nHugePages_Free: 0\nMemAvailable: 524288 kB\n")
      << QStringList{"Memory total: 1024 MB"};
    // The bad first value also costs the good MemAvailable line after it.
    QTest::newRow("not numbers") << QByteArray("MemTotal: lots kB\nMemAvailable: 524288 kB\n") << QStringList{};
    QTest::newRow("no file") << QByteArray() << QStringList{};
  }

  void memory()
  {
    QFETCH(QByteArray, memInfo);
    const std::string text = getSystemInfo(file("os-release", {}), file("meminfo", memInfo), file("statm", {}));
    // The prefix ends in a space and is matched with its case, so it takes both memory lines but
    // not "Process memory".
    QTEST(withPrefix(lines(text), QStringLiteral("Memory ")), "expected");
  }

  void processMemory_data()
  {
    QTest::addColumn<QByteArray>("statm");
    QTest::addColumn<qint64>("megabytes");

    // The expected value follows the page size of the machine, so the row holds on systems with
    // larger pages too.
    QTest::newRow("30000 pages") << QByteArray("50000 30000 100 10 0 500 0\n") << 30000LL * sysconf(_SC_PAGESIZE) / 1048576;
    // Unlike the other memory lines, this one stays when its source is unusable and then shows 0
    // MB.
    QTest::newRow("one field") << QByteArray("50000\n") << 0LL;
    QTest::newRow("garbage") << QByteArray("x y\n") << 0LL;
    QTest::newRow("no file") << QByteArray() << 0LL;
  }

  void processMemory()
  {
    QFETCH(QByteArray, statm);
    QFETCH(qint64, megabytes);
    const std::string text = getSystemInfo(file("os-release", {}), file("meminfo", {}), file("statm", statm));
    QCOMPARE(withPrefix(lines(text), QStringLiteral("Process memory:")), QStringList{QStringLiteral("Process memory: %1 MB").arg(megabytes)});
    // A number worked out by hand backs up the formula of the row: 30000 * 4096 / 1048576 is
    // 117.2, cut to 117.
    if(sysconf(_SC_PAGESIZE) == 4096 && statm.startsWith("50000 30000"))
      QCOMPARE(megabytes, 117);
  }

  void environment()
  {
    // Two variables belong in the block: one with nothing after the prefix and no value, and one
    // whose value holds an equals sign and a space. The other two lack the underscore or have the
    // prefix further in, and must stay out.
    qputenv("MORVIKELUND_", "");
    qputenv("MORVIKELUND_TEST_VALUE", "a=b c");
    qputenv("MORVIKELUNDX", "no");
    qputenv("XMORVIKELUND_Y", "no");
    const QStringList l = lines(getSystemInfo(file("os-release", {}), file("meminfo", {}), file("statm", {})));
    // The variables are removed before the first check, since a failing check leaves the function
    // at once and would pass them on to later tests.
    qunsetenv("MORVIKELUND_");
    qunsetenv("MORVIKELUND_TEST_VALUE");
    qunsetenv("MORVIKELUNDX");
    qunsetenv("XMORVIKELUND_Y");

    const auto heading = l.indexOf(QStringLiteral("### Environment (MORVIKELUND_*) ###"));
    const auto compiler = l.indexOf(QStringLiteral("### Compiler ###"));
    QVERIFY(heading > 0 && compiler > heading);
    // Takes the lines between the headings without the blank one before the second. With headings
    // at 10 and 14 that is two lines, 11 and 12, and 13 is the blank.
    const QStringList section = l.mid(heading + 1, compiler - heading - 2);
    QVERIFY(section.contains(QStringLiteral("MORVIKELUND_=")));
    QVERIFY(section.contains(QStringLiteral("MORVIKELUND_TEST_VALUE=a=b c")));
    for(const QString& line : section)
      QVERIFY2(line.startsWith(QLatin1String("MORVIKELUND_")), qPrintable(line));
    QCOMPARE(l.at(compiler - 1), QString());
  }

  void realMachine()
  {
    // what this machine gives: never empty, the fixed sections always there
    const QStringList l = lines(getSystemInfo());
    QCOMPARE(l.first(), QStringLiteral("### System info ###"));
    QCOMPARE(withPrefix(l, QStringLiteral("OS: ")), QStringList{QStringLiteral("OS: Linux")});
    QCOMPARE(withPrefix(l, QStringLiteral("Process memory: ")).size(), 1);
    // A running test program takes up at least one megabyte, so 0 here would mean that the real
    // source was not read.
    QVERIFY(withPrefix(l, QStringLiteral("Process memory: 0 MB")).isEmpty());
    QCOMPARE(withPrefix(l, QStringLiteral("Memory total: ")).size(), 1);
    QCOMPARE(l.last().section(QLatin1Char(':'), 0, 0), QStringLiteral("Architecture"));
  }
};

// No window is needed, so the tests run without a display.
QTEST_GUILESS_MAIN(SystemInfoTest)
#include "tst_systeminfo.moc"
