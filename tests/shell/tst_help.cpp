/*
 * Triggers the help, forum and about actions and checks which address gets opened or which text a
 * box shows. The URL opener is swapped for a lambda that appends to m_opened, so a test reads the
 * address from that list and no browser starts. Before each case the list and the settings are
 * cleared and the manual directory is emptied; the case then installs languages with makeManual
 * and writes the language setting before it asks for the manual. Connected cases fill a test world
 * first and connect through TestSession or HelpSession. The opener captures the test object, so it
 * is taken out again at the end.
 */
#include <QApplication>
#include <QDir>
#include <filesystem>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>

#include "testserverwindow.hpp"
#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "modalboxes.hpp"
#include "protocol/connection.hpp"
#include "shell/about.hpp"
#include "shell/connectdialog.hpp"
#include "shell/fullversion.hpp"
#include "shell/help.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "windowtests.hpp"

// Lets std::optional<QString> serve as a test data column and be fetched with QFETCH. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and ahead of the
// first use of the type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace
{
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;

using Item = ItemDescription;

//! A root with an optional "about" text and a world.
void fillWorld(TestWorld& world, const std::optional<QString>& about = std::nullopt)
{
  // The test world has to be told which of its objects is the root; the value matches the handle
  // given to the root description in the next statement.
  world.rootHandle = rootHandle;
  ObjectDescription root(rootHandle, QStringLiteral("root"), {Item::objectProperty(QStringLiteral("world"), QStringLiteral("world"), PropertyFlags::AccessRead)});
  // Without a text the property is left out altogether, which is not the same as an empty text.
  // The "no about property" row of serverAboutBox depends on this difference.
  if(about)
    root.add(Item::property(QStringLiteral("about"), ValueType::String, *about, PropertyFlags::AccessRead));
  world.add(root);
  world.add(ObjectDescription(worldHandle, QStringLiteral("world"),
    {
      Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead),
      Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Yard")),
    }));
}

// A main window connected to the test double, on a world with that about text.
struct HelpSession : TestServerWindow
{
  // The base class, and with it the world, is built before this body runs, so the objects are in
  // place before a test calls connect().
  explicit HelpSession(const std::optional<QString>& about = std::nullopt) { fillWorld(world, about); }
};

// Finds an action by object name at any depth below the window. A missing name ends the whole run
// through qFatal, so callers can use the result without a null check.
QAction* action(const QWidget& window, const char* name)
{
  auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
  if(!a)
    qFatal("no action %s", name);
  return a;
}

//! What a rich text shows.
QString shown(const QString& richText)
{
  // Goes through the HTML parser and back: tags vanish, entities become characters. Escaped markup
  // such as "&lt;b&gt;" therefore comes out as the visible text "<b>", which is how the tests tell
  // shown markup from interpreted markup.
  QTextDocument document;
  document.setHtml(richText);
  return document.toPlainText();
}
}

// The manual, the forum and the about boxes of the Help and Tools menus.
class HelpTest : public QObject
{
  Q_OBJECT

  QList<QUrl> m_opened;
  // Owns the directory on disk and removes it when the test object goes. The path stays the same
  // for the whole run, although init deletes and recreates the directory behind it.
  QTemporaryDir m_manual;

  //! Makes <manual>/<language>/index.html for each language.
  void makeManual(const QStringList& languages)
  {
    for(const QString& language : languages)
    {
      // QFile::open creates a file but no directories, so the language directory has to exist
      // first.
      QVERIFY(QDir(m_manual.path()).mkpath(language));
      QFile file(m_manual.path() + QLatin1Char('/') + language + QStringLiteral("/index.html"));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("<html></html>");
    }
  }

  // Builds the path exactly as makeManual does, but does not look at the disk, so it can also name
  // an index that was not made.
  QUrl localIndex(const QString& language) const
  {
    return QUrl::fromLocalFile(m_manual.path() + QLatin1Char('/') + language + QStringLiteral("/index.html"));
  }

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
    // The return value tells Help whether a browser took the address. Returning true keeps the "no
    // browser" box away; manualWithoutBrowserSaysWhere installs an opener that returns false to
    // get it.
    Help::setUrlOpener([this](const QUrl& url)
      {
        m_opened.append(url);
        return true;
      });
    QVERIFY(m_manual.isValid());
  }

  void init()
  {
    m_opened.clear();
    // Removes the language setting left by an earlier case. Cases that set no language rely on
    // this, as they expect the default "en".
    QSettings().clear();
    // a fresh, empty manual directory for each case
    QVERIFY(QDir(m_manual.path()).removeRecursively());
    // removeRecursively deletes the directory itself along with its contents, so it has to be made
    // again.
    QVERIFY(QDir().mkpath(m_manual.path()));
    // Set anew for each case because missingManualDirectory points the variable at a path that
    // does not exist.
    qputenv("MORVIKELUND_MANUAL_PATH", QFile::encodeName(m_manual.path()));
  }

  void manualLanguage_data()
  {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("language");

    // The null string here and the empty one in the last row are different cases: null leaves the
    // setting unwritten, giving the default "en", while "" is stored and gives an empty language.
    // Otherwise the result is the first two characters, "de-de" to "de", and a shorter value such
    // as "x" is kept whole.
    QTest::newRow("default") << QString() << "en";
    QTest::newRow("de-de") << "de-de" << "de";
    QTest::newRow("one character") << "x" << "x";
    QTest::newRow("empty") << "" << "";
  }

  void manualLanguage()
  {
    QFETCH(QString, setting);
    QFETCH(QString, language);
    // Has to be isNull, not isEmpty, or the "empty" row would skip the write and test the default
    // a second time.
    if(!setting.isNull())
      GeneralSettings::instance().language.setValue(setting);
    QCOMPARE(Help::manualLanguage(), language);
  }

  void manualFromTheConnectedServer_data()
  {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("path");

    QTest::newRow("de-de") << "de-de" << "/manual/de";
    QTest::newRow("en-us") << "en-us" << "/manual/en";
    QTest::newRow("one character") << "n" << "/manual/n";
  }

  void manualFromTheConnectedServer()
  {
    QFETCH(QString, setting);
    QFETCH(QString, path);

    makeManual({QStringLiteral("de"), QStringLiteral("en")}); // a local manual does not matter while connected
    GeneralSettings::instance().language.setValue(setting);
    TestSession session;
    fillWorld(session.world);
    QVERIFY(session.start());

    const QUrl url = Help::manualUrl(session.connection);
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.port(), int(session.server.port()));
    QCOMPARE(url.path(), path);
    // Comparing the whole address also rules out a query, fragment or user name, which the checks
    // of the single parts would let through.
    QCOMPARE(url, QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(session.server.port()).arg(path)));
  }

  void manualFromAServerOnIPv6()
  {
    TestSession session;
    fillWorld(session.world);
    // Port 0 lets the system choose a free port, which is read back through server.port() below. A
    // machine without an IPv6 loopback skips the case and does not fail it.
    if(!session.server.listen(QHostAddress::LocalHostIPv6, 0))
      QSKIP("no IPv6 loopback here");
    session.connection = std::make_shared<Connection>();
    session.connection->connectToHost(session.server.url(), QStringLiteral("user"), QString());
    QVERIFY(session.waitForState(Connection::State::Connected));

    const QUrl url = Help::manualUrl(session.connection);
    QVERIFY(url.isValid());
    // An IPv6 address contains colons, so it needs brackets in a URL to keep it apart from the
    // port. The path ends in "en" because no language was set.
    QCOMPARE(url.toString(), QStringLiteral("http://[::1]:%1/manual/en").arg(session.server.port()));
  }

  void localAndOnlineManual_data()
  {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("opened"); // a local language, or empty for the online manual
    QTest::addColumn<QString>("language");

    QTest::newRow("in the language") << QStringList{"de", "en"} << "de-de" << "de" << "de";
    // The language asked for is "nl", but only English is installed, so the local English manual
    // wins over the online Dutch one.
    QTest::newRow("only English") << QStringList{"en"} << "nl-nl" << "en" << "nl";
    QTest::newRow("none") << QStringList{} << "nl-nl" << QString() << "nl";
    // English is the sole fallback on disk. An installed "de" does not help a user with "nl-nl",
    // who gets the online manual in "nl".
    QTest::newRow("another language only") << QStringList{"de"} << "nl-nl" << QString() << "nl";
    QTest::newRow("one character") << QStringList{"n", "en"} << "n" << "n" << "n";
    QTest::newRow("English itself") << QStringList{"en"} << "en-us" << "en" << "en";
  }

  void localAndOnlineManual()
  {
    QFETCH(QStringList, installed);
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    QFETCH(QString, language);

    makeManual(installed);
    GeneralSettings::instance().language.setValue(setting);
    MainWindow window;
    action(window, "help")->trigger();
    QCOMPARE(m_opened.size(), 1);
    if(!opened.isEmpty())
    {
      QCOMPARE(m_opened.front(), localIndex(opened));
      QVERIFY(QFile::exists(m_opened.front().toLocalFile()));
    }
    else
      QCOMPARE(m_opened.front(), Help::onlineManualUrl(language));
  }

  void languageDirectoryWithoutIndex()
  {
    // A language directory alone does not count as an installed manual: the lookup has to find
    // index.html in it, and otherwise moves on to English.
    QVERIFY(QDir(m_manual.path()).mkpath(QStringLiteral("de")));
    makeManual({QStringLiteral("en")});
    GeneralSettings::instance().language.setValue(QStringLiteral("de-de"));
    QCOMPARE(Help::manualUrl(nullptr), localIndex(QStringLiteral("en")));
  }

  void missingManualDirectory()
  {
    qputenv("MORVIKELUND_MANUAL_PATH", QFile::encodeName(m_manual.path() + QStringLiteral("/nowhere")));
    QCOMPARE(Help::manualUrl(nullptr), Help::onlineManualUrl(QStringLiteral("en")));
  }

  void onlineManualAddress()
  {
    const QUrl url = Help::onlineManualUrl(QStringLiteral("nl"));
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QVERIFY(!url.host().isEmpty());
    QCOMPARE(url.path(), QStringLiteral("/manual"));
    const QUrlQuery query(url);
    // queryItems keeps the order of the address, so this fixes the order, version before language,
    // as well as the values.
    const QList<std::pair<QString, QString>> items{{QStringLiteral("version"), fullVersionText()}, {QStringLiteral("language"), QStringLiteral("nl")}};
    QCOMPARE(query.queryItems(), items);
    QVERIFY(fullVersionText().startsWith(QStringLiteral("0.4.0-")));
  }

  void connectionThatNeverReachedAServer()
  {
    // no peer to ask: the local manual is used
    makeManual({QStringLiteral("en")});
    auto connection = std::make_shared<Connection>();
    QCOMPARE(Help::manualUrl(connection), localIndex(QStringLiteral("en")));
  }

  void settingReadOnEachUse()
  {
    makeManual({QStringLiteral("de"), QStringLiteral("fr")});
    // One window serves both triggers while the setting changes between them, so a language
    // remembered by the window or the action would open "de" twice.
    MainWindow window;
    GeneralSettings::instance().language.setValue(QStringLiteral("de-de"));
    action(window, "help")->trigger();
    GeneralSettings::instance().language.setValue(QStringLiteral("fr-fr"));
    action(window, "help")->trigger();
    QCOMPARE(m_opened, (QList<QUrl>{localIndex(QStringLiteral("de")), localIndex(QStringLiteral("fr"))}));
  }

  void helpEntryWhileConnected()
  {
    // Only English is installed while the setting is "de-de". The two sources thus give different
    // answers: "/manual/de" from the server, and the local "en" once disconnected.
    makeManual({QStringLiteral("en")});
    GeneralSettings::instance().language.setValue(QStringLiteral("de-de"));
    HelpSession session;
    QVERIFY(session.connect());
    QAction* help = action(session.window, "help");
    QVERIFY(help->isEnabled());
    QCOMPARE(help->shortcut(), QKeySequence(QKeySequence::HelpContents));
    help->trigger();
    QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:%1/manual/de").arg(session.server.port()))}));

    // once the session is gone the local manual is used again
    session.window.connection()->disconnectFromHost();
    // The window lets go of its connection some time after disconnectFromHost, so this waits;
    // triggering the entry earlier could still reach the server's manual.
    QTRY_VERIFY(!session.window.connection());
    help->trigger();
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.back(), localIndex(QStringLiteral("en")));
  }

  void manualWithoutBrowserSaysWhere_data()
  {
    QTest::addColumn<bool>("local");
    QTest::newRow("local manual: its path") << true;
    QTest::newRow("online manual: its address") << false;
  }

  //! No browser took the manual: a box that does not wait says where it is.
  void manualWithoutBrowserSaysWhere()
  {
    QFETCH(bool, local);
    if(local)
      makeManual({QStringLiteral("en")});
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    // A failed QVERIFY or QCOMPARE returns from the test at once, so the cleanup sits in a
    // destructor. Otherwise later cases would keep an opener that returns false and the loaded
    // translations.
    struct Restore
    {
      HelpTest& test;
      ~Restore()
      {
        Locale::instance.reset();
        // The new opener outlives this Restore object, so it captures a reference to the HelpTest
        // behind the member and not the Restore itself.
        Help::setUrlOpener([&test = test](const QUrl& url)
          {
            test.m_opened.append(url);
            return true;
          });
      }
    } restore{*this};
    Help::setUrlOpener([this](const QUrl& url)
      {
        m_opened.append(url);
        return false;
      });
    // Declared after restore and so destroyed before it: the window is gone by the time the
    // translations are reset.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    MessageBoxCatcher catcher;
    action(window, "help")->trigger();
    // the entry has returned with the box up
    QVERIFY(shownModal<QMessageBox>());
    QCOMPARE(m_opened.size(), 1);
    QTRY_COMPARE(catcher.boxes.size(), 1);
    // A local manual is named by its path with the platform's separators, not by a file URL, while
    // the online manual is named by its full address.
    const QString where = local ? QDir::toNativeSeparators(localIndex(QStringLiteral("en")).toLocalFile()) : Help::onlineManualUrl(QStringLiteral("en")).toString();
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Help"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("No web browser could be opened. The manual is at:\n") + where);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(catcher.boxes[0].textFormat, Qt::PlainText);
    QTRY_VERIFY(!shownModal<QWidget>());
  }

  void forum()
  {
    MainWindow window;
    QAction* forum = action(window, "community_forum");
    QVERIFY(forum->isEnabled());
    forum->trigger();
    QCOMPARE(m_opened, QList<QUrl>{Help::forumUrl()});
    QCOMPARE(Help::forumUrl().scheme(), QStringLiteral("https"));
    QVERIFY(Help::forumUrl().isValid());
  }

  void clientAboutText()
  {
    const QString text = About::clientText();
    const QString full = fullVersionText();
    // Takes what follows the first dash. With "0.4.0-abc", the dash is at index 5 and mid(6) gives
    // "abc".
    const QString label = full.mid(full.indexOf(QLatin1Char('-')) + 1);
    QVERIFY2(text.startsWith(QStringLiteral("<h2>Morvikelund v0.4.0 <small>") + label + QStringLiteral("</small></h2>")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("(c)")));
    QVERIFY(text.contains(QStringLiteral("&copy;")));
    QVERIFY(text.contains(QStringLiteral("<a href=\"") + Help::websiteUrl().toString() + QStringLiteral("\">")));
    // A message box left on automatic text format uses this same test to choose between rich and
    // plain text, so a false here would mean visible tags.
    QVERIFY(Qt::mightBeRichText(text));
    const QString plain = shown(text);
    QVERIFY(plain.contains(QStringLiteral("Morvikelund v0.4.0 ") + label));
    QVERIFY(plain.contains(QChar(0x00A9)));
  }

  void clientAboutBox()
  {
    MainWindow window;
    QAction* about = action(window, "about");
    QVERIFY(about->isEnabled());
    QVERIFY(about->text().endsWith(QStringLiteral("...")));
    MessageBoxCatcher catcher;
    about->trigger();
    // Compared without waiting, so the box must have been recorded by the time trigger() returns,
    // unlike the box about a missing browser.
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.front().title, QStringLiteral("About Morvikelund"));
    QCOMPARE(catcher.boxes.front().text, About::clientText());
  }

  void serverAboutText_data()
  {
    QTest::addColumn<QString>("about");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "Morvikelund server v0.4.0" << "Morvikelund server v0.4.0";
    // "(c)" is the one sequence that gets turned into something else. The rows below expect
    // markup, entities and line breaks sent by the server to show up character for character.
    QTest::newRow("two (c)") << "(c) 2019-2024 A. Maker (c)" << QStringLiteral("\u00A9 2019-2024 A. Maker \u00A9");
    QTest::newRow("markup") << "<b>bold</b> <a href=\"file:///etc/passwd\">x</a>" << "<b>bold</b> <a href=\"file:///etc/passwd\">x</a>";
    QTest::newRow("entities") << "&copy; &amp; &lt;" << "&copy; &amp; &lt;";
    QTest::newRow("script") << "<script>alert(1)</script><img src=x>" << "<script>alert(1)</script><img src=x>";
    // HTML folds a bare newline into a space, so this row fails if the line break is not carried
    // over into the rich text.
    QTest::newRow("lines") << "first\nsecond" << "first\nsecond";
    QTest::newRow("empty") << "" << "";
  }

  void serverAboutText()
  {
    QFETCH(QString, about);
    // This local hides the helper function of the same name, which is why the call below is
    // written ::shown.
    QFETCH(QString, shown);
    const QString text = About::serverText(about);
    // rendered as rich text, so that the sign shows, and the server's own markup as text
    QVERIFY(Qt::mightBeRichText(text) || about.isEmpty());
    QCOMPARE(::shown(text), shown);
  }

  void serverAboutBox_data()
  {
    QTest::addColumn<std::optional<QString>>("about");
    QTest::addColumn<QString>("shown");

    QTest::newRow("(c) twice") << std::optional<QString>(QStringLiteral("Server (c) 2024, (c) maker")) << QStringLiteral("Server \u00A9 2024, \u00A9 maker");
    QTest::newRow("markup") << std::optional<QString>(QStringLiteral("<i>hi</i>")) << QStringLiteral("<i>hi</i>");
    // A server without the property still gets its box, with an empty text: the test expects one
    // box for this row too.
    QTest::newRow("no about property") << std::optional<QString>() << QString();
  }

  void serverAboutBox()
  {
    QFETCH(std::optional<QString>, about);
    QFETCH(QString, shown);

    HelpSession session(about);
    QVERIFY(session.connect());
    QAction* aboutServer = action(session.window, "about_server");
    QVERIFY(aboutServer->isEnabled());
    MessageBoxCatcher catcher;
    aboutServer->trigger();
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.front().title, Locale::tr(QStringLiteral("qtapp.about:morvikelund_server")));
    QCOMPARE(::shown(catcher.boxes.front().text), shown);
  }

  void serverAboutBoxWithoutConnection()
  {
    MainWindow window;
    MessageBoxCatcher catcher;
    action(window, "about_server")->trigger();
    QCoreApplication::processEvents();
    QVERIFY(catcher.boxes.isEmpty());
    // QAction::trigger does nothing on a disabled action, so these direct calls make sure that
    // showServerAbout itself copes with a null connection and with one that has not connected.
    About::showServerAbout(&window, nullptr);
    About::showServerAbout(&window, std::make_shared<Connection>()); // no root object yet
    QVERIFY(catcher.boxes.isEmpty());
  }

  void cleanupTestCase()
  {
    // The installed lambda holds a pointer to this test object, so it is dropped before the object
    // is destroyed.
    Help::setUrlOpener({});
  }
};

// Defines main with a QApplication, which the widgets need. The class with Q_OBJECT lives in this
// .cpp, so its generated moc code has to be included below it.
QTEST_MAIN(HelpTest)
#include "tst_help.moc"
