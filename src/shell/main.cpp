#include <QApplication>
#include <memory>

#include "foundation/developersettings.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"

int main(int argc, char** argv)
{
  Startup::setApplicationIdentity();
  Startup::answerHelpAndVersion(argc, argv);
  QApplication application(argc, argv);

  Options options;
  Startup::parseOptions(application, options);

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
