/*
 * Turns a command line into options and runs the demo world's server from them. parse reads the
 * arguments and leaves the address to parseListen; the constructor then wires session, requests,
 * mirror and world together, and nothing listens until start is called. start opens the client
 * socket first, since discovery needs the port that socket ended up with. Failures come back as an
 * empty or false result with the reason in error, which may be null.
 */
#include "demoserver.hpp"

#include <QCommandLineParser>

#include "demoworld.hpp"

namespace
{
// A client message is small; a larger one is dropped by the socket before
// anyone buffers it. World imports are the largest thing a client sends.
constexpr qint64 maxMessageSize = 64 * 1024 * 1024;

// The request handlers go on top of the served session's.
TestServer& served(TestServer& server, TestWorld& world)
{
  // Called from the constructor's initializer list, so that the world is being served before the
  // RequestServer is constructed. This relies on m_world and m_server being declared ahead of
  // m_requests.
  server.serve(world);
  return server;
}
}

std::optional<DemoServerOptions> DemoServerOptions::parseListen(const QString& text, bool allowRemote, QString* error)
{
  const auto fail = [error](const QString& why) -> std::optional<DemoServerOptions>
  {
    if(error)
      *error = why;
    return std::nullopt;
  };

  QString host;
  QString port;
  if(text.startsWith(QLatin1Char('[')))
  {
    // In "[H]:80" the closing pair is found at 2: the host is the one character from 1, the port
    // starts at 4.
    const auto close = text.indexOf(QStringLiteral("]:"));
    if(close < 0)
      return fail(QStringLiteral("expected [IPv6 address]:PORT, not \"%1\"").arg(text));
    host = text.mid(1, close - 1);
    port = text.mid(close + 2);
  }
  else
  {
    const auto colon = text.lastIndexOf(QLatin1Char(':'));
    // Refuses a text with no colon or with nothing before it. A second colon is refused as well,
    // so an IPv6 host without brackets is not split at the wrong place.
    if(colon <= 0 || text.indexOf(QLatin1Char(':')) != colon)
      return fail(QStringLiteral("expected HOST:PORT, not \"%1\"").arg(text));
    host = text.left(colon);
    port = text.mid(colon + 1);
  }

  DemoServerOptions options;
  bool ok = false;
  const uint number = port.toUInt(&ok);
  // toUInt would take "+80", hence the test for the sign. The limit is checked before the cast,
  // which would turn 65536 into 0. Port 0 itself passes and lets the system choose.
  if(!ok || number > 65535 || port.startsWith(QLatin1Char('+')))
    return fail(QStringLiteral("not a port number: \"%1\"").arg(port));
  options.port = static_cast<quint16>(number);

  // setAddress reads numeric addresses and looks up no names, so "localhost" needs its own case
  // and other host names are refused.
  if(host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    options.address = QHostAddress(QHostAddress::LocalHost);
  else if(!options.address.setAddress(host))
    return fail(QStringLiteral("not an IP address: \"%1\"").arg(host));
  if(!options.address.isLoopback() && !allowRemote)
    return fail(QStringLiteral("%1 is not a loopback address; give --allow-remote to serve other machines").arg(host));
  options.allowRemote = allowRemote;
  return options;
}

std::optional<DemoServerOptions> DemoServerOptions::parse(const QStringList& arguments, QString* error)
{
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Serves a demo world to Morvikelund clients."));
  const QCommandLineOption listen(QStringLiteral("listen"),
    QStringLiteral("Address and port to serve on (default 127.0.0.1:%1).").arg(defaultPort), QStringLiteral("HOST:PORT"));
  const QCommandLineOption allowRemote(QStringLiteral("allow-remote"), QStringLiteral("Allow an address other machines can reach."));
  const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Server name for discovery."), QStringLiteral("NAME"));
  const QCommandLineOption clock(QStringLiteral("clock-interval"),
    QStringLiteral("Milliseconds per model minute; 0 stops the model clock (default 1000)."), QStringLiteral("MS"));
  parser.addOptions({listen, allowRemote, name, clock});
  parser.addHelpOption();
  // parse(), unlike process(), neither prints nor exits, so errors and help are handled here and
  // the caller decides what to do with the text.
  if(!parser.parse(arguments))
  {
    if(error)
      *error = parser.errorText();
    return std::nullopt;
  }
  // Help returns an empty result too, with the help text in error; the result alone does not tell
  // it from a failure.
  if(parser.isSet(QStringLiteral("help")))
  {
    if(error)
      *error = parser.helpText();
    return std::nullopt;
  }
  if(!parser.positionalArguments().isEmpty())
  {
    if(error)
      *error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
    return std::nullopt;
  }

  // Without --listen the defaults of the struct stay in force.
  std::optional<DemoServerOptions> options = DemoServerOptions{};
  if(parser.isSet(listen))
    options = parseListen(parser.value(listen), parser.isSet(allowRemote), error);
  if(!options)
    return std::nullopt;
  // Set again because parseListen, which also sets it, is skipped when --listen is absent.
  options->allowRemote = parser.isSet(allowRemote);
  if(parser.isSet(name))
    options->name = parser.value(name);
  if(parser.isSet(clock))
  {
    bool ok = false;
    options->clockInterval = parser.value(clock).toInt(&ok);
    // Zero is allowed and stops the clock; a negative number, a fraction or an empty text is
    // refused.
    if(!ok || options->clockInterval < 0)
    {
      if(error)
        *error = QStringLiteral("not a number of milliseconds: \"%1\"").arg(parser.value(clock));
      return std::nullopt;
    }
  }
  return options;
}

DemoServer::DemoServer(const DemoServerOptions& options, QObject* parent)
  : QObject(parent)
  , m_options{options}
  , m_requests{served(m_server, m_world), m_world}
  , m_mirror{m_server, m_world}
  , m_discovery{options.name}
{
  m_server.setMultipleClients(true);
  m_server.setMaxMessageSize(maxMessageSize);
  // a server that runs for hours keeps no record of what it received
  m_server.setRecordFrames(false);
  m_discovery.record = false;
  // Made after the members it is given. Its pointer is declared after them as well, so the world
  // is destroyed while they still exist.
  m_demoWorld = std::make_unique<DemoWorld>(m_server, m_world, m_requests, m_mirror);
  m_demoWorld->setClockInterval(options.clockInterval);
}

// Defaulted here, where DemoWorld is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
DemoServer::~DemoServer() = default;

bool DemoServer::start(QString* error)
{
  // Checked again because options can also be filled in by hand, without parseListen.
  if(!m_options.address.isLoopback() && !m_options.allowRemote)
  {
    if(error)
      *error = QStringLiteral("%1 is not a loopback address").arg(m_options.address.toString());
    return false;
  }
  if(!m_server.listen(m_options.address, m_options.port))
  {
    if(error)
      *error = QStringLiteral("cannot listen on %1 port %2: %3").arg(m_options.address.toString()).arg(m_options.port).arg(m_server.errorString());
    return false;
  }
  // discovery on the port the clients connect to, whichever was chosen
  if(!m_discovery.bind(m_options.address, m_server.port()))
  {
    if(error)
      *error = QStringLiteral("cannot answer discovery on %1 port %2").arg(m_options.address.toString()).arg(m_server.port());
    return false;
  }
  return true;
}
