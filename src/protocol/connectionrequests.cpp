// Sending requests and ending each of them once: object, list and method
// requests and the diagnostic report.
#include "protocol/connection.hpp"

#include <QWebSocket>

#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/unitproperty.hpp"
#include "protocol/message.hpp"

namespace
{

// Writes the handle of the owning object, then the item's name as Latin-1 bytes. The callers put
// this first and append their own fields after it, so the order here is part of the layout of each
// of those messages.
void writeItemAddress(Message& message, const InterfaceItem& item)
{
  message.write<uint32_t>(item.object().handle());
  message.write(item.name().toLatin1());
}

}

// Only the serialized bytes are handed to the socket. The message is taken by reference and not
// moved from, so the caller still owns it afterwards.
void Connection::send(std::unique_ptr<Message>& message)
{
  webSocket->sendBinaryMessage(message->toByteArray());
}

void Connection::send(std::unique_ptr<Message>& message, ReplyCallback callback, ReplyCallback cancelledReader)
{
  Q_ASSERT(callback);
  // The entry is added before the bytes go out, so a reply finds its handler in place. Both
  // callables are moved into the table and live there until the request ends.
  m_requests.add(message->requestId(), std::move(callback), std::move(cancelledReader));
  send(message);
}

void Connection::cancelRequest(int requestId)
{
  // Callers may pass the -1 that sendCallMethod returns when no reply is expected. Without this
  // check the cast would turn -1 into 65535, and 65536 into 0, and end a request that has nothing
  // to do with the caller.
  if(requestId < 0 || requestId > 0xFFFF)
    return;
  // dropped once the table is consistent: it may hold what cancels others
  const ReplyCallback dropped = m_requests.cancel(static_cast<uint16_t>(requestId));
}

void Connection::cancelRequest(uint16_t requestId, uint64_t serial)
{
  // As in the overload above, what the entry held is destroyed on return, after the table has
  // finished its change.
  const ReplyCallback dropped = m_requests.cancel(requestId, serial);
}

// Sends a request whose reply is one object block. The callback gets either an object or an error,
// and the returned id can be passed to cancelRequest.
int Connection::sendObjectRequest(std::unique_ptr<Message>& request, ObjectCallback callback)
{
  const int requestId = request->requestId();
  send(
    request,
    [this, callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback(ObjectPtr(), Error::fromReply(*reply));
        return;
      }
      // A block cut short can still yield a mirror while the reply is marked failed. The callback
      // then gets only the error, and this last reference ends with the handler, which sends the
      // release through releaseObject.
      ObjectPtr object = readObject(*reply);
      if(reply->failed() || !object)
        callback(ObjectPtr(), Error::malformedReply());
      else
        callback(object, std::nullopt);
    },
    // the server counts the object as sent: it is read, and so released
    [this](const std::shared_ptr<Message>& reply) { readObject(*reply); });
  return requestId;
}

// Reads exactly count blocks or marks the reply as failed. The count comes from the request, as
// the reply is not read for one.
std::vector<ObjectPtr> Connection::readObjects(const Message& reply, uint32_t count)
{
  std::vector<ObjectPtr> objects;
  // an object block takes at least its length and its handle
  if(!reply.checkCount(count, 2 * sizeof(uint32_t)))
    return objects;
  // Reserved only after the check above: 1000 objects need at least 8000 bytes of payload, so a
  // large count alone cannot cause a large allocation.
  objects.reserve(count);
  for(uint32_t i = 0; i < count; ++i)
  {
    ObjectPtr object = readObject(reply);
    if(reply.failed() || !object)
    {
      // Marks the whole reply as failed, so the caller reports an error instead of passing on a
      // shortened list.
      reply.fail();
      break;
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

int Connection::sendObjectsRequest(std::unique_ptr<Message>& request, uint32_t count, ObjectsCallback callback)
{
  const int requestId = request->requestId();
  send(
    request,
    [this, count, callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback({}, Error::fromReply(*reply));
        return;
      }
      // Holds the references while the callback runs. Mirrors the callback does not keep, or that
      // were read before a failure, are released when this handler returns.
      const std::vector<ObjectPtr> objects = readObjects(*reply, count);
      if(reply->failed())
        callback({}, Error::malformedReply());
      else
        callback(objects, std::nullopt);
    },
    [this, count](const std::shared_ptr<Message>& reply) { readObjects(*reply, count); });
  return requestId;
}

int Connection::createObject(const QString& classId, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::CreateObject);
  message->write(classId.toLatin1());
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObject(const QString& id, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetObject);
  message->write(id.toLatin1());
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObject(const ObjectProperty& property, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetObjectPropertyObject);
  writeItemAddress(*message, property);
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObject(const ObjectVectorProperty& property, unsigned int index, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetVectorPropertyObjects);
  writeItemAddress(*message, property);
  // The command takes a first and a last index, both included. Index 3 is sent as 3 and 3, so a
  // single object block is expected back.
  message->write<uint32_t>(index);
  message->write<uint32_t>(index);
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObjects(const Object& object, unsigned int first, unsigned int last, ObjectsCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetObjects);
  message->write<uint32_t>(object.handle());
  message->write<uint32_t>(first);
  message->write<uint32_t>(last);
  // Both ends are included: 10 to 19 gives 19 + 1 - 10 = 10 objects. The arithmetic is unsigned,
  // so first must not exceed last + 1, or the count wraps to a huge number.
  return sendObjectsRequest(message, last + 1u - first, std::move(callback));
}

int Connection::getObjects(const ObjectVectorProperty& property, unsigned int first, unsigned int last, ObjectsCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetVectorPropertyObjects);
  writeItemAddress(*message, property);
  message->write<uint32_t>(first);
  message->write<uint32_t>(last);
  return sendObjectsRequest(message, last + 1u - first, std::move(callback));
}

// The callback decides the form: with one, a request is sent and its id returned; without one, an
// event that gets no reply handler.
int Connection::sendCallMethod(Method& method, const QString* argument, ObjectCallback callback)
{
  auto message = callback ? Message::newRequest(Message::Command::CallMethod) : Message::newEvent(Message::Command::CallMethod);
  writeItemAddress(*message, method);
  // An object is asked for only when there is a callback, because sendObjectRequest reads the
  // reply as an object block.
  message->write(callback ? ValueType::Object : ValueType::Invalid);
  message->write<uint8_t>(argument ? 1 : 0);
  if(argument)
  {
    // The argument's type precedes its value. Its text goes out as UTF-8, unlike the item's name,
    // which is Latin-1.
    message->write(ValueType::String);
    message->write(argument->toUtf8());
  }
  if(!callback)
  {
    send(message);
    // Lies outside the range of request ids, so cancelRequest ignores it.
    return -1;
  }
  return sendObjectRequest(message, std::move(callback));
}

void Connection::callMethod(Method& method)
{
  sendCallMethod(method, nullptr, {});
}

void Connection::callMethod(Method& method, const QString& argument)
{
  // The pointer is needed only during the call, as the text is copied into the message before it
  // returns.
  sendCallMethod(method, &argument, {});
}

int Connection::callMethod(Method& method, ObjectCallback callback)
{
  // An empty callback would select the event form and return -1 instead of a request id.
  Q_ASSERT(callback);
  return sendCallMethod(method, nullptr, std::move(callback));
}

int Connection::callMethod(Method& method, const QString& argument, ObjectCallback callback)
{
  Q_ASSERT(callback);
  return sendCallMethod(method, &argument, std::move(callback));
}

void Connection::setUnitPropertyUnit(UnitProperty& property, long value)
{
  auto message = Message::newEvent(Message::Command::SetUnitPropertyUnit);
  writeItemAddress(*message, property);
  // Widened explicitly because long has 32 bits on some platforms, while the field is always eight
  // bytes.
  message->write(static_cast<int64_t>(value));
  send(message);
}

void Connection::setObjectPropertyById(const ObjectProperty& property, const QString& id)
{
  auto message = Message::newEvent(Message::Command::SetObjectPropertyById);
  writeItemAddress(*message, property);
  message->write(id.toLatin1());
  send(message);
}

int Connection::getServerDiagnosticReport(DiagnosticReportCallback callback)
{
  Q_ASSERT(callback);
  auto message = Message::newRequest(Message::Command::GetServerDiagnosticReport);
  const int requestId = message->requestId();
  // No reader for a cancelled reply is given: this reply carries texts and bytes, no objects that
  // would have to be released.
  send(message,
    [callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback({}, {}, {}, Error::fromReply(*reply));
        return;
      }
      // The three fields are read in wire order and checked once afterwards, so a reply that ends
      // early delivers none of them. The last one is passed on as raw bytes.
      const QString serverInfo = QString::fromUtf8(reply->read<QByteArray>());
      const QString serverLog = QString::fromUtf8(reply->read<QByteArray>());
      const QByteArray world = reply->read<QByteArray>();
      if(reply->failed())
        callback({}, {}, {}, Error::malformedReply());
      else
        callback(serverInfo, serverLog, world, std::nullopt);
    });
  return requestId;
}
