/*
 * Parses the command line into options, starts a DemoServer with them and hands control to the Qt
 * event loop until it quits. Without options the process exits with 0 for help and 2 otherwise,
 * and a failed start exits with 1.
 */
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "demoserver.hpp"

// morvikelund-demo-server [--listen HOST:PORT] [--allow-remote] [--name NAME] [--clock-interval MS]
int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("morvikelund-demo-server"));

  QTextStream out(stdout);
  QTextStream err(stderr);
  QString error;
  const auto options = DemoServerOptions::parse(QCoreApplication::arguments(), &error);
  if(!options)
  {
    // A request for help also arrives here without options, so the raw arguments decide the stream
    // and the exit code.
    const bool help = QCoreApplication::arguments().contains(QStringLiteral("--help")) || QCoreApplication::arguments().contains(QStringLiteral("-h"));
    (help ? out : err) << error << Qt::endl;
    return help ? 0 : 2;
  }

  DemoServer server(*options);
  if(!server.start(&error))
  {
    err << "morvikelund-demo-server: " << error << Qt::endl;
    return 1;
  }
  if(!options->address.isLoopback())
    err << "morvikelund-demo-server: other machines can reach this server, and it accepts any login" << Qt::endl;
  out << "morvikelund-demo-server: serving the demo world on " << server.url().toString() << Qt::endl;
  return app.exec();
}
