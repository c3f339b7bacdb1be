#pragma once

#include <QTest>
#include <QUrl>
#include <memory>

#include "mirror/abstractproperty.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

// A real client session with the demo server, for tests.
struct DemoClient
{
  static constexpr int timeout = 10000;

  std::shared_ptr<Connection> connection = std::make_shared<Connection>();

  explicit DemoClient(const QUrl& url) { connection->connectToHost(url, QStringLiteral("demo"), QString()); }

  ~DemoClient()
  {
    // root object and world hold the connection until the session ends; a
    // socket that failed before it was open reports no disconnect
    using State = Connection::State;
    if(connection->state() != State::Disconnected)
    {
      connection->disconnectFromHost();
      if(!QTest::qWaitFor([this]() { return connection->state() == State::Disconnected || connection->state() == State::SocketError; }, timeout))
        QTest::qFail("the session did not end in time", __FILE__, __LINE__);
    }
  }

  bool waitConnected() const
  {
    return QTest::qWaitFor([this]() { return connection->state() == Connection::State::Connected; }, timeout) && connection->world();
  }

  const ObjectPtr& world() const { return connection->world(); }
  qint64 state() const { return world()->getProperty(QStringLiteral("state"))->toInt64(); }

  ObjectPtr getObject(const QString& id) const
  {
    ObjectPtr result;
    bool done = false;
    connection->getObject(id,
      [&](const ObjectPtr& object, std::optional<const Error>)
      {
        result = object;
        done = true;
      });
    (void)QTest::qWaitFor([&]() { return done; }, timeout);
    return result;
  }
};
