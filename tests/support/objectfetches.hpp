#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "testserver.hpp"
#include "wait.hpp"

//! What a fetch by id brought, or that no reply came in time.
struct FetchedObject
{
  bool answered = false;
  ObjectPtr object;
  std::optional<Error> error;
};

//! Fetches an object by id and waits for the reply. The state is shared with
//! the callback, so a reply after the time-out writes into nothing freed.
inline FetchedObject fetchObject(Connection& connection, const QString& id, int timeoutMs = 10000)
{
  auto reply = std::make_shared<FetchedObject>();
  connection.getObject(id,
    [reply](const ObjectPtr& object, std::optional<const Error> error)
    {
      reply->answered = true;
      reply->object = object;
      if(error)
        reply->error.emplace(*error);
    });
  if(!waitUntil([reply] { return reply->answered; }, timeoutMs))
    return {};
  return *reply;
}

//! Ids of the GetObject requests the server received, in order.
inline QStringList requestedObjectIds(const TestServer& server)
{
  QStringList ids;
  for(const auto& frame : server.frames(Message::Command::GetObject))
  {
    auto message = frame.message();
    const QByteArray id = message ? message->read<QByteArray>() : QByteArray();
    ids.append(QString::fromLatin1(id));
  }
  return ids;
}
