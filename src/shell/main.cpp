#include <QApplication>
#include <memory>
#include <optional>

#include "foundation/developersettings.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "tools/screenshotsettings.hpp"

int main(int argc, char** argv)
{
  Startup::setApplicationIdentity();
  Startup::answerHelpAndVersion(argc, argv);
  QApplication application(argc, argv);

  Options options;
  Startup::parseOptions(application, options);
  // before any settings are read: a documentation run must not change the
  // user's window and workspace
  std::optional<ScreenShotSettings> screenshotSettings;
  if(options.screenshot)
    screenshotSettings.emplace();

  // read once: a change in the settings dialog counts from the next start
  const bool logMissing = DeveloperSettings::instance().logMissingStrings.value();
  if(!Startup::loadTranslations(logMissing))
    return 1;

  Startup::chooseIconSet(QApplication::palette());

  auto window = std::make_unique<MainWindow>();
  Startup::showMainWindow(*window, options);
  Startup::connectOrIntroduce(*window, options);

  const int exitCode = application.exec();

  Startup::saveMissingTranslations(logMissing);

  window.reset();
  return exitCode;
}
