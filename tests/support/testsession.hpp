#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "testserver.hpp"
#include "testworld.hpp"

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
    if(connection && connection->state() != Connection::State::Disconnected)
    {
      connection->disconnectFromHost();
      waitForState(Connection::State::Disconnected, 5000);
    }
    connection.reset();
  }

  //! Listens, connects a new Connection and waits until it is Connected
  //! (or the timeout passed).
  bool start(const QString& user = QStringLiteral("user"), const QString& password = QString(), int timeoutMs = 10000)
  {
    if(!server.listen())
      return false;
    connection = std::make_shared<Connection>();
    connection->connectToHost(server.url(), user, password);
    return waitForState(Connection::State::Connected, timeoutMs);
  }

  bool waitForState(Connection::State state, int timeoutMs = 10000)
  {
    QDeadlineTimer deadline(timeoutMs);
    while(connection->state() != state)
    {
      if(deadline.hasExpired())
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  //! Waits until the condition holds.
  static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
  {
    QDeadlineTimer deadline(timeoutMs);
    while(!done())
    {
      if(deadline.hasExpired())
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  //! Fetches an object by id and waits for the reply; empty on error or timeout.
  ObjectPtr getObject(const QString& id, std::optional<Error>* error = nullptr)
  {
    bool done = false;
    ObjectPtr result;
    connection->getObject(id,
      [&](const ObjectPtr& object, std::optional<const Error> e)
      {
        done = true;
        result = object;
        if(error && e)
          error->emplace(*e);
      });
    waitUntil([&] { return done; });
    return result;
  }

  //! Number of frames of a command the server received so far.
  int count(Message::Command command) const { return server.count(command); }
};
