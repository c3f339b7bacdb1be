#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include "discoveryresponder.hpp"
#include "testworld.hpp"
#include "mirrorserver.hpp"
#include "requestserver.hpp"
#include "testserver.hpp"

class DemoWorld;

//! The command line of the demo server.
struct DemoServerOptions
{
  static constexpr quint16 defaultPort = 5740;

  QHostAddress address = QHostAddress(QHostAddress::LocalHost);
  quint16 port = defaultPort;
  bool allowRemote = false;
  //! Name in the answers to discovery.
  QString name = QStringLiteral("Morvikelund demo server");
  //! Wall-clock milliseconds per model minute; 0 stops the model clock.
  int clockInterval = 1000;

  //! Reads "HOST:PORT" (an IPv6 host in brackets; "localhost" for
  //! 127.0.0.1). A host that is not a loopback address is refused unless
  //! allowRemote. Empty with error set when the text is not acceptable.
  static std::optional<DemoServerOptions> parseListen(const QString& text, bool allowRemote, QString* error);
  //! The program's arguments (the first is the program).
  static std::optional<DemoServerOptions> parse(const QStringList& arguments, QString* error);
};

// The demo server: the test double's session serving the demo world to any
// number of clients, and a discovery responder on the same address and port.
class DemoServer : public QObject
{
  Q_OBJECT

public:
  explicit DemoServer(const DemoServerOptions& options = {}, QObject* parent = nullptr);
  ~DemoServer() override;

  //! Listens for clients and discovery; false with error set when either fails.
  bool start(QString* error);
  //! ws://address:port/client
  QUrl url() const { return m_server.url(); }
  quint16 port() const { return m_server.port(); }

  TestServer& server() { return m_server; }
  TestWorld& world() { return m_world; }
  DemoWorld& demoWorld() { return *m_demoWorld; }
  RequestServer& requests() { return m_requests; }
  MirrorServer& mirror() { return m_mirror; }

private:
  DemoServerOptions m_options;
  TestWorld m_world;
  TestServer m_server;
  RequestServer m_requests;
  MirrorServer m_mirror;
  std::unique_ptr<DemoWorld> m_demoWorld;
  DiscoveryResponder m_discovery;
};
