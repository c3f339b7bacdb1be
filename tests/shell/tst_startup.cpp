/*
 * Checks the start-up functions by calling them in the test process, and the command line by
 * running the built client as a child process. One temporary folder of small language files,
 * written once before the tests, feeds the translation tests, which build a chain of tables and
 * look keys up through it. The chain hangs off the global Locale::instance, so it is dropped after
 * every test. Tests with a _data partner run once per row and compare against that row's expected
 * columns. The last tests open a real main window and check where it and the screenshot dialog are
 * placed.
 */
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "langfile.hpp"
#include "foundation/developersettings.hpp"
#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "shell/mainwindow.hpp"
#include "tools/screenshotdialog.hpp"
#include "shell/startup.hpp"
#include "modalboxes.hpp"

namespace
{
// File names of the active translation chain, active table first.
QStringList chain()
{
  // Walks from the active table through its parents, so the order is the lookup order. With no
  // active table the list is empty.
  QStringList names;
  for(const Locale* table = Locale::instance.get(); table; table = table->parent.get())
    names.append(QString::fromStdString(table->filename.filename().string()));
  return names;
}

QByteArray readAll(const QString& path)
{
  // The marker text keeps a file that cannot be opened apart from an empty one, which
  // missingKeys() expects for the neutral table.
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}

// Start-up: options, translation chain, icon set, window placement, missing keys.
class StartupTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_lang;

private Q_SLOTS:
  void initTestCase()
  {
    // Has to come first: a default-constructed QSettings takes its location from the application's
    // organisation and name, and later tests use such objects.
    Startup::setApplicationIdentity();
    QVERIFY(m_lang.isValid());
    // Each file holds one key made of "language:" and its own name, with that name as value, so a
    // lookup shows which table answered. EN-US is there beside en-us for the row about letter
    // case.
    for(const char* language : {"neutral", "en-us", "de-de", "EN-US"})
      QVERIFY(LangFile::write(m_lang.filePath(QString::fromLatin1(language) + QStringLiteral(".lang")),
        LangFile::bytes({{QByteArray("language:") + language, QByteArray(language)}})));
  }

  // Runs after every test function and every data row, even when a check has failed and returned
  // early, so neither the chain nor the folder override reaches the next test.
  void cleanup()
  {
    Locale::instance.reset();
    qunsetenv("MORVIKELUND_LOCALE_PATH");
  }

  // The out and err columns are regular expressions. An empty one means that stream is not
  // compared.
  void commandLine_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("display");

    // The middle group takes any number of option lines, so other options may be listed, but
    // --fullscreen and --connect have to be the last two.
    const QString help = QStringLiteral("^Usage: \\S*morvikelund-client \\[options\\]\\nMorvikelund client\\n\\nOptions:\\n"
                                        "(.*\\n)*  --fullscreen +Start application fullscreen\\.\\n"
                                        "  -c, --connect <hostname\\[:port\\]> +Connect to server\\.\\n$");
    // Escaped because the dots of a version number would otherwise match any character.
    const QString version = QStringLiteral("^morvikelund-client %1\\n$").arg(QRegularExpression::escape(QStringLiteral(MORV_FULL_VERSION)));
    // help and version need no display
    QTest::newRow("help, no display") << QStringList{QStringLiteral("--help")} << 0 << help << QString() << false;
    QTest::newRow("-h, no display") << QStringList{QStringLiteral("-h")} << 0 << help << QString() << false;
    QTest::newRow("version, no display") << QStringList{QStringLiteral("--version")} << 0 << version << QString() << false;
    QTest::newRow("version after another option, no display")
      << QStringList{QStringLiteral("--fullscreen"), QStringLiteral("-v")} << 0 << version << QString() << false;
    // with a display, help and version are the same
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << help << QString() << true;
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << version << QString() << true;
    // Other lines may come before the message on the error stream, but the message has to start a
    // line and be the last one.
    QTest::newRow("unknown") << QStringList{QStringLiteral("--bogus")} << 1 << QString()
                             << QStringLiteral("(^|\\n)morvikelund-client: Unknown option 'bogus'\\.\\n$") << true;
    QTest::newRow("missing value") << QStringList{QStringLiteral("-c")} << 1 << QString()
                                   << QStringLiteral("(^|\\n)morvikelund-client: Missing value after '-c'\\.\\n$") << true;
    // a platform option is the application's: it does not hide the help
    QTest::newRow("help after a platform option")
      << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")} << 0 << help << QString() << true;
  }

  void commandLine()
  {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(bool, display);

    QProcess process;
    // Starts from the tester's own environment so that library paths and the like still reach the
    // client. Rows without a display then lose the three variables through which Qt would pick a
    // platform or find an X11 or Wayland server.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if(display)
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
      for(const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    // A leak report at exit would change the exit code and add text to the error stream, failing
    // rows that have nothing to do with leaks.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MORV_CLIENT_PATH), arguments);
    QVERIFY(process.waitForFinished(60000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    if(!out.isEmpty())
      QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), qPrintable(stdOut));
    if(!err.isEmpty())
      QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), qPrintable(stdErr));
    // The option is accepted, as parseOptions() shows, but the help must not list it. This holds
    // for every row, whatever its patterns are.
    QVERIFY2(!stdOut.contains(QLatin1String("--screenshot")), qPrintable(stdOut));
  }

  void parseOptions_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fullscreen");
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<QString>("connectTo");

    QTest::newRow("none") << QStringList{} << false << false << QString();
    QTest::newRow("short connect") << QStringList{QStringLiteral("-c"), QStringLiteral("host:5741")} << false << false
                                   << QStringLiteral("host:5741");
    QTest::newRow("long connect") << QStringList{QStringLiteral("--connect=10.0.0.7")} << false << false
                                  << QStringLiteral("10.0.0.7");
    QTest::newRow("all") << QStringList{QStringLiteral("--fullscreen"), QStringLiteral("--screenshot"), QStringLiteral("-c"), QStringLiteral("x")}
                         << true << true << QStringLiteral("x");
  }

  void parseOptions()
  {
    QFETCH(QStringList, arguments);
    Options options;
    // The program name goes first, as in the argument list of an application, so that the row's
    // arguments start at the second place.
    Startup::parseOptions(QStringList{QStringLiteral("morvikelund-client")} + arguments, options);
    QTEST(options.fullscreen, "fullscreen");
    QTEST(options.screenshot, "screenshot");
    QTEST(options.connectTo, "connectTo");
  }

  // Expected order is the chosen language, then en-us if the fallback is wanted, then neutral,
  // which ends the chain in each row.
  void translationChain_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("loadFallback");
    QTest::addColumn<QStringList>("expected");

    // The chosen language is the fallback itself here, so it must appear once and not twice.
    QTest::newRow("en-us") << QStringLiteral("en-us") << true << QStringList{QStringLiteral("en-us.lang"), QStringLiteral("neutral.lang")};
    QTest::newRow("de-de") << QStringLiteral("de-de") << true
                           << QStringList{QStringLiteral("de-de.lang"), QStringLiteral("en-us.lang"), QStringLiteral("neutral.lang")};
    QTest::newRow("de-de without fallback") << QStringLiteral("de-de") << false
                                            << QStringList{QStringLiteral("de-de.lang"), QStringLiteral("neutral.lang")};
    // Names are compared with regard to case: EN-US does not count as en-us, so the fallback is
    // still added and the chain has three tables.
    QTest::newRow("case differs") << QStringLiteral("EN-US") << true
                                  << QStringList{QStringLiteral("EN-US.lang"), QStringLiteral("en-us.lang"), QStringLiteral("neutral.lang")};
  }

  void translationChain()
  {
    QFETCH(QString, language);
    QFETCH(bool, loadFallback);
    Startup::buildTranslationChain(m_lang.path().toStdString(), language, loadFallback, false);
    QTEST(chain(), "expected");
    // Only neutral.lang holds this key, so the lookup has to fall through every table before it.
    // For de-de with fallback that is de-de, then en-us, then neutral.
    QCOMPARE(Locale::tr(QStringLiteral("language:neutral")), QStringLiteral("neutral"));
  }

  // Each row provides all the files its chain needs but one, and names that one as the file the
  // error must report.
  void translationFailure_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("missingFile");

    QTest::newRow("no neutral") << QStringLiteral("en-us") << QStringList{QStringLiteral("en-us.lang")} << QStringLiteral("neutral.lang");
    QTest::newRow("no fallback") << QStringLiteral("de-de") << QStringList{QStringLiteral("neutral.lang"), QStringLiteral("de-de.lang")}
                                 << QStringLiteral("en-us.lang");
    QTest::newRow("no chosen") << QStringLiteral("fr-fr") << QStringList{QStringLiteral("neutral.lang"), QStringLiteral("en-us.lang")}
                               << QStringLiteral("fr-fr.lang");
    // An empty language is not replaced by a default: the file name is the language plus ".lang",
    // which leaves just ".lang".
    QTest::newRow("empty language") << QString() << QStringList{QStringLiteral("neutral.lang"), QStringLiteral("en-us.lang")}
                                    << QStringLiteral(".lang");
  }

  void translationFailure()
  {
    QFETCH(QString, language);
    QFETCH(QStringList, files);
    QFETCH(QString, missingFile);

    QTemporaryDir dir;
    for(const QString& file : files)
      QVERIFY(QFile::copy(m_lang.filePath(file), dir.filePath(file)));
    // Makes loadTranslations() read from this test's folder, which holds only the files copied
    // above.
    qputenv("MORVIKELUND_LOCALE_PATH", QFile::encodeName(dir.path()));
    {
      // The block ends the object's life, and its destructor writes pending changes out before
      // start-up reads the language.
      QSettings settings;
      settings.setValue(QStringLiteral("general_/language"), language);
    }
    // Taken after the language is stored, so the later comparison shows that a failed load neither
    // adds nor removes a setting.
    const QStringList keysBefore = QSettings().allKeys();

    // Has to exist before the call, as the error box appears while loadTranslations() is still
    // running.
    MessageBoxCatcher catcher;
    QVERIFY(!Startup::loadTranslations(false));
    // One failure gives one box. The count is checked first because taking the first element of an
    // empty list is not allowed.
    QCOMPARE(catcher.boxes.size(), 1);
    const auto& box = catcher.boxes.first();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QStringLiteral("Failed loading language file: ") + dir.path() + QLatin1Char('/') + missingFile);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(QSettings().allKeys(), keysBefore);
    QCOMPARE(QSettings().value(QStringLiteral("general_/language")).toString(), language);
    // Leaves no chosen language behind for the tests that follow.
    QSettings().remove(QStringLiteral("general_/language"));
  }

  // Files are written for the active table and its direct parent, not for the whole chain. With
  // de-de these are de-de and en-us, and neutral gets none; with en-us they are en-us and neutral.
  void missingKeys_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("de-de") << QStringLiteral("de-de") << true
                           << QStringList{QStringLiteral("missing.de-de.lang"), QStringLiteral("missing.en-us.lang")};
    QTest::newRow("en-us") << QStringLiteral("en-us") << true
                           << QStringList{QStringLiteral("missing.en-us.lang"), QStringLiteral("missing.neutral.lang")};
    QTest::newRow("logging off") << QStringLiteral("de-de") << false << QStringList{};
  }

  void missingKeys()
  {
    QFETCH(QString, language);
    QFETCH(bool, logging);
    QFETCH(QStringList, files);

    QTemporaryDir out;
    DeveloperSettings::instance().logMissingStringsDir.setValue(out.path());
    Startup::buildTranslationChain(m_lang.path().toStdString(), language, true, logging);
    // Asked for out of order and with a:y twice: the files must come out sorted, with each key
    // once. A miss falls through to the parent, so de-de and en-us record the same keys.
    for(const char* key : {"b:x", "a:y", "a:x", "a:y"})
      Locale::tr(QString::fromLatin1(key));
    Startup::saveMissingTranslations(logging);

    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), files);
    for(const QString& file : files)
    {
      // the neutral table never records
      const QByteArray expected = file == QLatin1String("missing.neutral.lang") ? QByteArray() : QByteArray("a:x=\na:y=\nb:x=\n");
      QCOMPARE(readAll(out.filePath(file)), expected);
    }
  }

  void missingKeysFolderGone()
  {
    QString path;
    {
      // The folder is deleted at the end of this block, leaving a path that was valid a moment
      // ago.
      QTemporaryDir out;
      path = out.path();
    }
    DeveloperSettings::instance().logMissingStringsDir.setValue(path);
    Startup::buildTranslationChain(m_lang.path().toStdString(), QStringLiteral("de-de"), true, true);
    // Records one key so that there is something to save. Saving must then leave the folder absent
    // and not create it again.
    Locale::tr(QStringLiteral("a:x"));
    Startup::saveMissingTranslations(true);
    QVERIFY(!QFileInfo::exists(path));
  }

  void saveMissingReplaces()
  {
    QTemporaryDir out;
    // The old file is longer than the new content, so both appending and writing without
    // truncating would leave traces of it.
    QVERIFY(LangFile::write(out.filePath(QStringLiteral("missing.de-de.lang")), QByteArray("old=\nlines=\n")));
    Locale table(m_lang.filePath(QStringLiteral("de-de.lang")).toStdString());
    table.enableMissingLogging();
    // A key outside ASCII shows the encoding: U+00E9 has to arrive in the file as the two UTF-8
    // bytes C3 A9.
    table.translate(QStringLiteral("z:\u00e9"));
    Startup::saveMissing(QDir(out.path()), table);
    QCOMPARE(readAll(out.filePath(QStringLiteral("missing.de-de.lang"))), QByteArray("z:\xc3\xa9=\n"));
  }

  // The set for dark desktops is chosen when the text is lighter than the window behind it. Equal
  // colours count as light.
  void iconSet_data()
  {
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");

    QTest::newRow("dark desktop") << QColor(Qt::white) << QColor(40, 40, 40) << true;
    QTest::newRow("light desktop") << QColor(Qt::black) << QColor(240, 240, 240) << false;
    QTest::newRow("equal") << QColor(128, 128, 128) << QColor(128, 128, 128) << false;
  }

  void iconSet()
  {
    QFETCH(QColor, text);
    QFETCH(QColor, window);
    QPalette palette;
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, window);
    Startup::chooseIconSet(palette);
    QTEST(Theme::isDark(), "dark");
    // The choice is global, so it is put back to light for whatever runs next.
    Theme::setDark(false);
  }

  void screenshotLayout()
  {
    // Removes the whole stored group, so that no placement saved earlier can influence the window.
    QSettings().remove(QStringLiteral("mainwindow"));
    MainWindow window;
    Options options;
    options.screenshot = true;
    // Both options are set on purpose: the screenshot layout wins and the window does not go
    // fullscreen.
    options.fullscreen = true;
    Startup::showMainWindow(window, options);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isFullScreen());
    QCOMPARE(window.pos(), QPoint(50, 50));
    QCOMPARE(window.size(), QSize(1024, 768));
    // the screenshot creator stands beside the window, not started
    auto* dialog = window.findChild<ScreenShotDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    // With the window at 50,50 and 1024 wide, the dialog starts at x = 50 + 1024 + 50 = 1124 and y
    // = 50. It is 400 wide and as tall as its minimum size hint.
    QCOMPARE(dialog->geometry(), QRect(window.x() + window.width() + 50, window.y(), 400, dialog->minimumSizeHint().height()));
    QVERIFY(!dialog->isRunning());
  }

  void fullscreen()
  {
    QSettings().remove(QStringLiteral("mainwindow"));
    MainWindow window;
    Options options;
    options.fullscreen = true;
    Startup::showMainWindow(window, options);
    QVERIFY(window.isFullScreen());
  }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
