#pragma once

#include <QStringList>

#include "testserver.hpp"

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
