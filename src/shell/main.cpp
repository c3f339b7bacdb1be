#include <QApplication>

#include "foundation/version.hpp"
#include "shell/mainwindow.hpp"

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QString::fromLatin1(Version::organizationName()));
  QApplication::setApplicationName(QString::fromLatin1(Version::applicationName()));
  QApplication::setApplicationVersion(QString::fromLatin1(Version::versionString()));

  MainWindow window;
  window.show();
  return app.exec();
}
