#pragma once

#include <QTest>
#include <QUrl>
#include <memory>

#include "foundation/locale.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "demoserver.hpp"
#include "objectfetches.hpp"

//! Demo server options for tests: any free port, no clock ticks.
inline DemoServerOptions demoTestOptions()
{
  DemoServerOptions options;
  options.port = 0;
  options.clockInterval = 0;
  return options;
}

//! The object of that id, waited for; null when the server has none.
//! answered tells whether a reply came in time.
inline ObjectPtr fetchDemoObject(Connection& connection, const QString& id, int timeout = 10000, bool* answered = nullptr)
{
  FetchedObject fetched = fetchObject(connection, id, timeout);
  if(answered)
    *answered = fetched.answered;
  return std::move(fetched.object);
}

//! The keys asked for since the last call that no table of the chain
//! holds, help texts included: a label without one shows no help button.
inline QStringList takeMissingTexts()
{
  QStringList keys;
  if(!Locale::instance || !Locale::instance->missing)
    return keys;
  for(const std::string& key : *Locale::instance->missing)
  {
    const QString id = QString::fromStdString(key);
    if(!Locale::instance->exists(id))
      keys.append(id);
  }
  Locale::instance->missing->clear();
  return keys;
}

//! Creates an entry of the list through its "create", of the class when one
//! is given; the new entry's id, empty when none came.
inline QString createDemoEntry(Connection& connection, const QString& listId, const QString& classId = {}, int timeout = 10000)
{
  const ObjectPtr list = fetchDemoObject(connection, listId, timeout);
  Method* method = list ? list->getMethod(QStringLiteral("create")) : nullptr;
  if(!method)
    return {};
  ObjectPtr created;
  bool done = false;
  const auto received = [&](const ObjectPtr& object, std::optional<const Error>)
  {
    created = object;
    done = true;
  };
  if(classId.isEmpty())
    method->call(received);
  else
    method->call(classId, received);
  (void)QTest::qWaitFor([&]() { return done; }, timeout);
  return created ? created->getPropertyValueString(QStringLiteral("id"), {}) : QString();
}

//! Asks for a new world; true once the session holds it.
inline bool openNewDemoWorld(Connection& connection, int timeout = 10000)
{
  const ObjectPtr& world = connection.world();
  const uint32_t before = world ? world->handle() : 0;
  connection.rootObject()->callMethod(QStringLiteral("new_world"));
  return QTest::qWaitFor([&]() { return connection.world() && connection.world()->handle() != before; }, timeout);
}

// A real client session with the demo server, for tests.
struct DemoClient
{
  static constexpr int timeout = 10000;

  std::shared_ptr<Connection> connection = std::make_shared<Connection>();

  DemoClient() = default;
  explicit DemoClient(const QUrl& url) { connectTo(url); }

  void connectTo(const QUrl& url) { connection->connectToHost(url, QStringLiteral("demo"), QString()); }

  ~DemoClient()
  {
    // root object and world hold the connection until the session ends
    if(!end())
      QTest::qFail("the session did not end in time", __FILE__, __LINE__);
  }

  //! Ends the session; true once it has ended.
  bool end() const
  {
    using State = Connection::State;
    if(connection->state() == State::Disconnected)
      return true;
    connection->disconnectFromHost();
    // a socket that failed before it was open reports no disconnect
    return QTest::qWaitFor([this]() { return connection->state() == State::Disconnected || connection->state() == State::SocketError; }, timeout);
  }

  bool waitConnected() const
  {
    return QTest::qWaitFor([this]() { return connection->state() == Connection::State::Connected; }, timeout) && connection->world();
  }

  const ObjectPtr& world() const { return connection->world(); }
  qint64 state() const { return world()->getProperty(QStringLiteral("state"))->toInt64(); }

  ObjectPtr getObject(const QString& id) const { return fetchDemoObject(*connection, id, timeout); }
};
