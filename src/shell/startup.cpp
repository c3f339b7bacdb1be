/*
 * Takes the program from its command line to a shown main window and, after the event loop, writes
 * out the translation keys that were missed. One set of option definitions serves both the early
 * help and version answer and the full parse, whose results in Options steer how the window is
 * shown and which server is contacted. Translations form a chain of tables headed by
 * Locale::instance, and the saving step visits the head and its direct parent.
 */
#include "shell/startup.hpp"

#include "shell/fullversion.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QPalette>
#include <stdexcept>

#include "foundation/developersettings.hpp"
#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "foundation/standardpaths.hpp"
#include "foundation/theme.hpp"
#include "foundation/version.hpp"
#include "shell/mainwindow.hpp"
#include "tools/screenshotdialog.hpp"
#include "wizard/introductionwizard.hpp"

namespace
{
constexpr const char* organizationDomain = "morvikelund.example";

std::filesystem::path tablePath(const std::filesystem::path& folder, const QString& language)
{
  return folder / (language + QStringLiteral(".lang")).toStdString();
}

// The first registered name of each option, so that lookups need not repeat the literals; for the
// connect option that is "c".
struct OptionNames
{
  QString help;
  QString version;
  QString fullscreen;
  QString connect;
  QString screenshot;
};

OptionNames defineOptions(QCommandLineParser& parser)
{
  parser.setApplicationDescription(QStringLiteral("Morvikelund client"));
  OptionNames names;
  names.help = parser.addHelpOption().names().constFirst();
  names.version = parser.addVersionOption().names().constFirst();

  const QCommandLineOption fullscreen(QStringLiteral("fullscreen"), QStringLiteral("Start application fullscreen."));
  parser.addOption(fullscreen);
  names.fullscreen = fullscreen.names().constFirst();

  const QCommandLineOption connect({QStringLiteral("c"), QStringLiteral("connect")}, QStringLiteral("Connect to server."),
    QStringLiteral("hostname[:port]"));
  parser.addOption(connect);
  names.connect = connect.names().constFirst();

  QCommandLineOption screenshot(QStringLiteral("screenshot"));
  screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(screenshot);
  names.screenshot = screenshot.names().constFirst();
  return names;
}

void pushTable(const std::filesystem::path& file, bool logMissing)
{
  // The new table takes over the current chain as its parent, so the order of the calls sets the
  // order of fallback, with the table pushed last at the head.
  auto table = std::make_unique<Locale>(file, std::move(Locale::instance));
  if(logMissing)
    table->enableMissingLogging();
  Locale::instance = std::move(table);
}
}

namespace Startup
{
void setApplicationIdentity()
{
  QCoreApplication::setOrganizationName(QString::fromLatin1(Version::organizationName()));
  QCoreApplication::setOrganizationDomain(QString::fromLatin1(organizationDomain));
  QCoreApplication::setApplicationName(QString::fromLatin1(Version::applicationName()));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(Version::versionString()));
}

void parseOptions(QCoreApplication& application, Options& options)
{
  parseOptions(application.arguments(), options);
}

void answerHelpAndVersion(int& argc, char** argv)
{
  // a core application: it needs no display, and names the program in the help
  const QCoreApplication probe(argc, argv);
  QCommandLineParser parser;
  const OptionNames names = defineOptions(parser);
  // anything else, Qt's own options and "--help-all" among them, waits for
  // the real parse
  (void)parser.parse(QCoreApplication::arguments());
  // showHelp() and showVersion() do not return, so help wins when both are given, and the caller
  // continues only when neither is.
  if(parser.isSet(names.help))
    parser.showHelp(0);
  if(parser.isSet(names.version))
  {
    // the same full version the main window's title shows
    QCoreApplication::setApplicationVersion(fullVersionText());
    parser.showVersion();
  }
}

void parseOptions(const QStringList& arguments, Options& options)
{
  QCommandLineParser parser;
  const OptionNames names = defineOptions(parser);
  parser.process(arguments);

  options.fullscreen = parser.isSet(names.fullscreen);
  options.screenshot = parser.isSet(names.screenshot);
  // Empty without the option; when it is given more than once, the last value counts.
  options.connectTo = parser.value(names.connect);
}

void buildTranslationChain(const std::filesystem::path& folder, const QString& language, bool loadFallback, bool logMissing)
{
  const QString fallback = GeneralSettings::instance().language.defaultValue;

  // the neutral table never records misses: everything else falls back to it
  pushTable(folder / "neutral.lang", false);
  // With language "nl" and fallback "en" the chain becomes nl, en, neutral. When both are "en"
  // this step is skipped, or the same table would be in the chain twice.
  if(language != fallback && loadFallback)
    pushTable(tablePath(folder, fallback), logMissing);
  pushTable(tablePath(folder, language), logMissing);
}

bool loadTranslations(bool logMissing)
{
  const QString language = GeneralSettings::instance().language.value();
  const bool loadFallback = !DeveloperSettings::instance().dontLoadFallbackLanguage.value();
  try
  {
    buildTranslationChain(getLocalePath(), language, loadFallback, logMissing);
  }
  catch(const std::exception& e)
  {
    // The texts are plain literals, as the tables that would translate them are what failed to
    // load.
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromLatin1(e.what()), QMessageBox::Ok);
    return false;
  }
  return true;
}

void chooseIconSet(const QPalette& palette)
{
  // Lightness runs from 0 to 255: text at 230 on a window at 40 passes true, while equal values
  // pass false.
  Theme::setDark(palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness());
}

void showMainWindow(MainWindow& window, const Options& options)
{
  if(options.screenshot)
  {
    window.show();
    window.move(50, 50);
    window.resize(1024, 768);
    // lives as the window's child; a run goes on when it is hidden
    auto* dialog = new ScreenShotDialog(window);
    dialog->show();
    // Placed 50 pixels to the right of the window: at x 50 and 1024 wide, the dialog starts at x
    // 1124. The window's geometry must therefore be set first.
    dialog->setGeometry(window.x() + window.width() + 50, window.y(), 400, dialog->minimumSizeHint().height());
  }
  else if(options.fullscreen)
    window.showFullScreen();
  else
    window.show(); // geometry and state come from the window's settings
}

void connectOrIntroduce(MainWindow& window, const Options& options)
{
  auto& firstRun = GeneralSettings::instance().showIntroductionWizard;
  if(firstRun.value())
  {
    IntroductionWizard* wizard = window.showIntroductionWizard();
    // The address is copied into the handler because the wizard may finish after this function has
    // returned. A connection that exists by then is kept, and the window as context object drops
    // the handler if it is destroyed first.
    QObject::connect(wizard, &QDialog::finished, &window,
      [&window, url = options.connectTo]()
      {
        if(!window.connection())
          window.connectToServer(url);
      });
    // stored now: a run that ends before the wizard does shows it no more
    firstRun.setValue(false);
  }
  else if(!window.connection())
    window.connectToServer(options.connectTo);
}

void saveMissingTranslations(bool logMissing)
{
  if(!logMissing)
    return;
  const QDir dir(DeveloperSettings::instance().logMissingStringsDir.value());
  if(!Locale::instance || !dir.exists())
    return;
  if(Locale::instance->parent)
    saveMissing(dir, *Locale::instance->parent);
  saveMissing(dir, *Locale::instance);
}

void saveMissing(QDir dir, const Locale& locale)
{
  const QString fileName = QString::fromStdString(locale.filename.filename().string());
  QFile file(dir.path() + QStringLiteral("/missing.") + fileName);
  if(!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return;
  // Opening has already truncated the file, so a table without a record of misses leaves an empty
  // one.
  if(!locale.missing)
    return;
  for(const std::string& key : *locale.missing)
  {
    file.write(key.data(), static_cast<qint64>(key.size()));
    file.write("=\n", 2);
  }
}
}
