/*
 * Checks how Locale loads its binary language files, refuses malformed ones, falls back to parent
 * tables and replaces keys inside a text. Tests write their files into one temporary directory
 * through file() or load(), which overwrite a file of the same name. A parent table is moved into
 * its child, so a chain is built from the root down and its upper tables are then reached through
 * the parent member. WarningCollector catches the warnings that a lookup writes.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/locale.hpp"
#include "langfile.hpp"

Q_DECLARE_METATYPE(LangFile::Records)

namespace
{
// Collects the Qt warnings written while it lives.
class WarningCollector
{
public:
  // Clearing the shared list makes a collector start from nothing. The list is static, so two
  // collectors alive at once would write into the same one.
  WarningCollector()
  {
    s_warnings.clear();
    m_previous = qInstallMessageHandler(&WarningCollector::handler);
  }
  // Puts the former handler back, also when a failed check leaves the test early.
  ~WarningCollector() { qInstallMessageHandler(m_previous); }

  // Static because Qt takes the handler as a plain function pointer, which has no object to store
  // into.
  static QStringList s_warnings;

private:
  // Messages are not passed on to the previous handler: warnings end up in the list only, and
  // other types are dropped while a collector lives.
  static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
  {
    if(type == QtWarningMsg)
      s_warnings.append(message);
  }

  QtMessageHandler m_previous;
};
QStringList WarningCollector::s_warnings;

// Writes the lowest byte first, so 8 becomes 08 00 00 00. It lets the corrupt samples state
// lengths that do not fit their data.
QByteArray le32(uint32_t v)
{
  QByteArray out;
  for(int i = 0; i < 4; ++i)
    out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// The record is a null pointer until logging is enabled; that case is returned as an empty set.
std::set<std::string> recorded(const Locale& locale)
{
  return locale.missing ? *locale.missing : std::set<std::string>{};
}
}

class LocaleTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

  // QVERIFY cannot be used in a function that returns a value, so a failed write ends the whole
  // run through qFatal.
  std::filesystem::path file(const QString& name, const QByteArray& contents)
  {
    const QString path = m_dir.filePath(name);
    if(!LangFile::write(path, contents))
      qFatal("cannot write %s", qPrintable(path));
    return path.toStdString();
  }

  // Takes ownership of the parent; the caller's pointer is empty afterwards.
  std::unique_ptr<Locale> load(const QString& name, const LangFile::Records& records, std::unique_ptr<const Locale> parent = {})
  {
    return std::make_unique<Locale>(file(name, LangFile::bytes(records)), std::move(parent));
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(m_dir.isValid());
  }

  void cleanup()
  {
    Locale::instance.reset();
  }

  // A record is a 4-byte length and the key, then a 4-byte length and the value, with both texts
  // padded to a multiple of 4 bytes.
  void records_data()
  {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");

    using LangFile::bytes;
    QTest::newRow("empty file") << QByteArray() << "a:b" << false << "";
    QTest::newRow("one record") << bytes({{"qtapp:quit", "Quit"}}) << "qtapp:quit" << true << "Quit";
    // A key of exactly 4 bytes has no padding. A reader that skipped 4 more bytes here would lose
    // its place and not find "e".
    QTest::newRow("key of 4 bytes, no padding") << bytes({{"abcd", "x"}, {"e", "yz"}}) << "e" << true << "yz";
    QTest::newRow("first of two records wins") << bytes({{"k", "first"}, {"k", "second"}}) << "k" << true << "first";
    // An empty text counts as found: it must neither fall through to the later record nor to the
    // parent.
    QTest::newRow("empty value") << bytes({{"k", ""}, {"k", "later"}}) << "k" << true << "";
    QTest::newRow("empty key") << bytes({{"", "nothing"}, {"k", "v"}}) << "" << true << "nothing";
    QTest::newRow("record after empty key") << bytes({{"", "nothing"}, {"k", "v"}}) << "k" << true << "v";
    // The literal is split before the "e" because a hex escape would otherwise take that letter as
    // one more digit.
    QTest::newRow("UTF-8 value") << bytes({{"k", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac"}}) << "k" << true << QString::fromUtf8("Größe €");
    // Keys are stored as Latin-1, one byte for the "é", while values are UTF-8.
    QTest::newRow("Latin-1 key") << bytes({{"caf\xe9", "coffee"}}) << QString::fromUtf8("café") << true << "coffee";
    QTest::newRow("key is not a prefix match") << bytes({{"abc", "v"}}) << "ab" << false << "";
    // the padding after the last value is skipped unread, so it may be absent
    QTest::newRow("last padding missing") << bytes({{"k", "v"}}).chopped(3) << "k" << true << "v";
  }

  void records()
  {
    QFETCH(QByteArray, contents);
    QFETCH(QString, id);
    QFETCH(bool, found);
    QFETCH(QString, text);

    // The parent knows the id of each row, so a failed lookup shows as "from parent" and cannot be
    // confused with an empty text that was found.
    auto parent = load(QStringLiteral("parent.lang"), {{id.toLatin1(), "from parent"}});
    Locale locale(file(QStringLiteral("records.lang"), contents), std::move(parent));
    locale.enableMissingLogging();
    QCOMPARE(locale.translate(id), found ? text : QStringLiteral("from parent"));
    QCOMPARE(locale.missing->count(id.toStdString()), found ? 0u : 1u);
  }

  // Each sample breaks the record layout at one point. Sizes are passed to QByteArray where the
  // bytes contain zeros, as the text would otherwise end at the first one.
  void corruptFilesAreRefused_data()
  {
    QTest::addColumn<QByteArray>("contents");

    const QByteArray valid = LangFile::bytes({{"key", "value"}});
    QTest::newRow("one stray byte") << valid + QByteArray(1, '\0');
    QTest::newRow("two stray bytes") << valid + QByteArray(2, '\x7f');
    QTest::newRow("three stray bytes") << valid + QByteArray(3, '\xff');
    QTest::newRow("key length past end") << le32(8) + QByteArray("abc");
    QTest::newRow("key length 0xffffffff") << le32(0xFFFFFFFF) + QByteArray(12, 'a');
    QTest::newRow("no value length") << le32(3) + QByteArray("abc", 4);
    QTest::newRow("value length cut") << le32(1) + QByteArray("a\0\0\0\1\0", 6);
    QTest::newRow("value length past end") << le32(1) + QByteArray("a\0\0\0", 4) + le32(5) + QByteArray("abcd");
    QTest::newRow("value length 0xffffffff") << le32(1) + QByteArray("a\0\0\0", 4) + le32(0xFFFFFFFF) + QByteArray(8, 'v');
    // Rounded up to a multiple of 4, 0xFFFFFFFD becomes 2^32, which is 0 in 32 bits. A length
    // check made after such rounding would let it pass.
    QTest::newRow("key length into the padding") << le32(0xFFFFFFFD) + QByteArray(4, 'a');
    QTest::newRow("good record then garbage") << valid + le32(100) + QByteArray(20, 'x');
    // The valid file has 4 + 4 + 4 + 8 = 20 bytes, so the cuts run from 1 to 16. At 17 only the
    // last padding is gone, which is allowed.
    for(int size = 1; size < valid.size() - 3; ++size)
      QTest::addRow("valid file cut to %d bytes", size) << valid.left(size);
  }

  void corruptFilesAreRefused()
  {
    QFETCH(QByteArray, contents);
    const auto path = file(QStringLiteral("corrupt.lang"), contents);
    try
    {
      Locale locale(path);
      QFAIL("a corrupt file was accepted");
    }
    catch(const std::runtime_error& e)
    {
      QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Failed loading language file: ") + QString::fromStdString(path.native()));
    }
  }

  void unreadableFilesAreRefused_data()
  {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "nonexistent.lang";
    QTest::newRow("directory") << "directory.lang";
  }

  void unreadableFilesAreRefused()
  {
    QFETCH(QString, name);
    // Runs for both rows; mkdir() just returns false when the directory is already there. The
    // directory row covers a path that exists but cannot be read as a file.
    QDir(m_dir.path()).mkdir(QStringLiteral("directory.lang"));
    const std::filesystem::path path = m_dir.filePath(name).toStdString();
    try
    {
      Locale locale(path);
      QFAIL("a missing file was accepted");
    }
    catch(const std::runtime_error& e)
    {
      QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Failed loading language file: ") + QString::fromStdString(path.native()));
    }
  }

  // A table records an id that it lacks itself, even if a parent has it. "world:stop" is found in
  // the first table, so the others are not asked; an id that is in no table is recorded by all
  // three, and one warning is written.
  void chainRecordsAndWarns_data()
  {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inEnUsRecord");
    QTest::addColumn<bool>("inDeDeRecord");
    QTest::addColumn<bool>("warns");

    QTest::newRow("only in neutral") << "language:neutral" << "Neutral" << true << true << false;
    QTest::newRow("in en-us") << "qtapp:quit" << "Quit" << false << true << false;
    QTest::newRow("in de-de") << "world:stop" << "Anhalten" << false << false << false;
    QTest::newRow("in no table") << "nowhere:at_all" << "nowhere:at_all" << true << true << true;
  }

  void chainRecordsAndWarns()
  {
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(bool, inEnUsRecord);
    QFETCH(bool, inDeDeRecord);
    QFETCH(bool, warns);

    auto neutral = load(QStringLiteral("neutral.lang"), {{"language:neutral", "Neutral"}, {"world:stop", "STOP"}});
    // Logging is switched on before the move, because the child holds its parent as const.
    neutral->enableMissingLogging();
    auto enUs = load(QStringLiteral("en-us.lang"), {{"qtapp:quit", "Quit"}, {"world:stop", "Stop"}}, std::move(neutral));
    enUs->enableMissingLogging();
    auto deDe = load(QStringLiteral("de-de.lang"), {{"world:stop", "Anhalten"}}, std::move(enUs));
    deDe->enableMissingLogging();

    WarningCollector warnings;
    QCOMPARE(deDe->translate(id), text);
    const Locale& en = *deDe->parent;
    const Locale& root = *en.parent;
    QCOMPARE(recorded(*deDe).count(id.toStdString()), inDeDeRecord ? 1u : 0u);
    QCOMPARE(recorded(en).count(id.toStdString()), inEnUsRecord ? 1u : 0u);
    QCOMPARE(recorded(root).count(id.toStdString()), warns ? 1u : 0u);
    if(warns)
      QCOMPARE(WarningCollector::s_warnings, QStringList{QStringLiteral("Locale: Missing translation for \"%1\"").arg(id)});
    else
      QVERIFY(WarningCollector::s_warnings.isEmpty());
  }

  void recordIsOffUntilEnabled()
  {
    auto parent = load(QStringLiteral("p.lang"), {{"a", "A"}});
    auto locale = load(QStringLiteral("c.lang"), {}, std::move(parent));
    QCOMPARE(locale->translate(QStringLiteral("a")), QStringLiteral("A"));
    QVERIFY(!locale->missing);

    locale->enableMissingLogging();
    locale->translate(QStringLiteral("a"));
    locale->translate(QStringLiteral("a"));
    // Enabling the record a second time must keep what it already holds. The two lookups before it
    // leave one entry, as the record is a set.
    locale->enableMissingLogging();
    QCOMPARE(recorded(*locale), (std::set<std::string>{"a"}));

    {
      // The id is in neither table, so its lookup warns; the collector keeps that warning out of
      // the test output.
      WarningCollector warnings;
      locale->translate(QString::fromUtf8("b:größe"));
    }
    // sorted byte-wise, kept as UTF-8
    QCOMPARE(recorded(*locale), (std::set<std::string>{"a", "b:gr\xc3\xb6\xc3\x9f" "e"}));
  }

  void existsNeitherWarnsNorRecords()
  {
    auto parent = load(QStringLiteral("p.lang"), {{"a", "A"}});
    parent->enableMissingLogging();
    // "b" has an empty text and still exists. "a" exists through the parent only, and asking for
    // it must not mark it as missing in the child.
    auto locale = load(QStringLiteral("c.lang"), {{"b", ""}}, std::move(parent));
    locale->enableMissingLogging();

    WarningCollector warnings;
    QVERIFY(locale->exists(QStringLiteral("a")));
    QVERIFY(locale->exists(QStringLiteral("b")));
    QVERIFY(!locale->exists(QStringLiteral("c")));
    QVERIFY(WarningCollector::s_warnings.isEmpty());
    QVERIFY(locale->missing->empty());
    QVERIFY(locale->parent->missing->empty());
  }

  // Without an installed table tr() returns the id itself and writes no warning, unlike a lookup
  // that fails in a loaded table.
  void trUsesTheInstalledTable()
  {
    {
      WarningCollector warnings;
      QCOMPARE(Locale::tr(QStringLiteral("qtapp:quit")), QStringLiteral("qtapp:quit"));
      QVERIFY(WarningCollector::s_warnings.isEmpty());
    }
    Locale::instance = load(QStringLiteral("i.lang"), {{"qtapp:quit", "Quit"}});
    QCOMPARE(Locale::tr(QStringLiteral("qtapp:quit")), QStringLiteral("Quit"));
  }

  // A key between dollars may hold lower case letters, digits, dots, colons and underscores;
  // anything else leaves the text as it is. An unknown key is replaced by its bare name, so
  // "$a$$b$" gives "ab".
  void parse_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("no dollar") << "plain text" << "plain text";
    QTest::newRow("key in sentence") << "Start $world:stop$ now" << "Start Stop now";
    QTest::newRow("whole text") << "$world:stop$" << "Stop";
    QTest::newRow("two dollars") << "$$" << "$$";
    QTest::newRow("upper case") << "$A$" << "$A$";
    QTest::newRow("space inside") << "$a b$" << "$a b$";
    QTest::newRow("back to back, unknown") << "$a$$b$" << "ab";
    QTest::newRow("back to back, known") << "$world:stop$$qtapp:quit$" << "StopQuit";
    QTest::newRow("lone dollar after key") << "$world:stop$ costs 5 $" << "Stop costs 5 $";
    QTest::newRow("digits, dot and underscore") << "$message:e1.x_2$" << "fine";
    QTest::newRow("translation not expanded again") << "$nested$ and $world:stop$" << "$world:stop$ and Stop";
    // "$dollar$" becomes "$" and the rest, "qtapp:quit$", has no opening dollar and is copied. The
    // result looks like a key but is not searched again.
    QTest::newRow("translation with dollar") << "$dollar$qtapp:quit$" << "$qtapp:quit$";
    QTest::newRow("empty translation") << "[$empty$]" << "[]";
  }

  void parse()
  {
    QFETCH(QString, text);
    QFETCH(QString, result);
    auto locale = load(QStringLiteral("parse.lang"),
      {{"world:stop", "Stop"}, {"qtapp:quit", "Quit"}, {"message:e1.x_2", "fine"}, {"nested", "$world:stop$"}, {"dollar", "$"}, {"empty", ""}});
    // Keeps the warnings about the unknown keys "a" and "b" out of the output; they are not
    // checked here.
    WarningCollector warnings;
    QCOMPARE(locale->parse(text), result);
  }
};

QTEST_GUILESS_MAIN(LocaleTest)
#include "tst_locale.moc"
