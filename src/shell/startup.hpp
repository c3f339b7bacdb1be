#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <filesystem>

class Locale;
class MainWindow;
class QCoreApplication;
class QPalette;

// What the command line asked for.
struct Options
{
  bool fullscreen = false;
  bool screenshot = false;
  //! "hostname[:port]", empty when not given.
  QString connectTo;
};

// The steps of the program's start and end, in the order main runs them.
namespace Startup
{
//! Organisation and application names and the version; before the
//! application object exists, since they decide where settings live.
void setApplicationIdentity();

//! Before any application object: prints the help or the version and ends
//! the program when the arguments ask for it, so neither needs a display.
//! Other options are left to parseOptions.
void answerHelpAndVersion(int& argc, char** argv);

//! Defines the options and processes the arguments; help, version and
//! unknown options print their text and end the program.
void parseOptions(QCoreApplication& application, Options& options);
//! The same on the given arguments, the program name first.
void parseOptions(const QStringList& arguments, Options& options);

//! Loads neutral.lang, the fallback table (unless the language is the
//! fallback or it is switched off) and the chosen language from folder into
//! Locale::instance, each table the parent of the next. Throws
//! std::runtime_error when a table cannot be loaded.
void buildTranslationChain(const std::filesystem::path& folder, const QString& language, bool loadFallback, bool logMissing);

//! The chain from the settings and the translation folder; on failure the
//! error box, and false.
bool loadTranslations(bool logMissing);

//! Dark icons when the palette's text is lighter than its window.
void chooseIconSet(const QPalette& palette);

void showMainWindow(MainWindow& window, const Options& options);

//! The first-run or connect step before the event loop.
void connectOrIntroduce(MainWindow& window, const Options& options);

//! After the event loop: the missing keys of the active table's parent and
//! of the active table, when logging was on and the folder exists.
void saveMissingTranslations(bool logMissing);

//! Writes "missing.<table file name>": one "key=" line per missing key, in
//! byte order.
void saveMissing(QDir dir, const Locale& locale);
}
