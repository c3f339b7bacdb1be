#pragma once

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "objectfetches.hpp"
#include "testserver.hpp"
#include "testworld.hpp"
#include "wait.hpp"

// A client Connection logged in to a TestServer that serves a TestWorld:
// describe the world, start(), then drive the connection and the server.
//
//   TestSession session;
//   session.world.add({1, "root", {ItemDescription::objectProperty("world", "")}});
//   session.world.rootHandle = 1;
//   QVERIFY(session.start());
class TestSession
{
public:
  TestServer server;
  TestWorld world;
  std::shared_ptr<Connection> connection;

  TestSession()
  {
    server.serve(world);
  }

  ~TestSession()
  {
    // The root object and the world hold the connection until its session
    // ends; end it while the server still runs, then let go.
    endSession(connection, server);
    connection.reset();
  }

  //! Ends the connection's session, as a fixture's teardown does, and checks
  //! that it ended: the connection is down and the server has no client. A
  //! wait that times out fails the running test function, at the caller.
  static void endSession(const std::shared_ptr<Connection>& connection, const TestServer& server, int timeoutMs = 10000,
    std::source_location where = std::source_location::current())
  {
    using State = Connection::State;
    if(connection && connection->state() != State::Disconnected)
      connection->disconnectFromHost();
    // a socket that failed before it was open reports no disconnect
    const bool ended = waitUntil(
      [&]()
      {
        const bool down = !connection || connection->state() == State::Disconnected || connection->state() == State::SocketError;
        return down && !server.hasClient();
      },
      timeoutMs);
    if(!ended)
      QTest::qFail("the session did not end in time", where.file_name(), static_cast<int>(where.line()));
  }

  //! Listens, connects a new Connection and waits until it is Connected
  //! (or the timeout passed).
  bool start(const QString& user = QStringLiteral("user"), const QString& password = QString(), int timeoutMs = 10000)
  {
    if(!server.listen())
      return false;
    connection = std::make_shared<Connection>();
    connection->connectToHost(server.url(), user, password);
    // the session is Connected before the tile-kind list has come; a test that
    // counts requests starts once the handshake has none left pending
    return waitForState(Connection::State::Connected, timeoutMs)
      && waitUntil([this] { return connection->pendingRequestCount() == 0; }, timeoutMs);
  }

  bool waitForState(Connection::State state, int timeoutMs = 10000)
  {
    return waitUntil([&] { return connection->state() == state; }, timeoutMs);
  }

  //! Returns once the server has handled every frame the connection sent
  //! before and the connection every frame the server sent before its reply.
  static bool roundTrip(Connection& connection, int timeoutMs = 10000)
  {
    // shared: a reply after the time-out finds it still there
    auto done = std::make_shared<bool>(false);
    connection.getObject(QStringLiteral("world"), [done](const ObjectPtr&, std::optional<const Error>) { *done = true; });
    return waitUntil([done] { return *done; }, timeoutMs);
  }

  //! Returns once the event loop has turned: events posted and zero timers
  //! started before the call have run, so what they would do has been done.
  static bool turnEventLoop(int timeoutMs = 10000)
  {
    auto turned = std::make_shared<bool>(false);
    QTimer::singleShot(0, [turned] { *turned = true; });
    return waitUntil([turned] { return *turned; }, timeoutMs);
  }

  //! Fetches an object by id and waits for the reply; empty on error or timeout.
  ObjectPtr getObject(const QString& id, std::optional<Error>* error = nullptr)
  {
    FetchedObject fetched = fetchObject(*connection, id);
    if(error && fetched.error)
      error->emplace(*fetched.error);
    return std::move(fetched.object);
  }

  //! Number of frames of a command the server received so far.
  int count(Message::Command command) const { return server.count(command); }
};
