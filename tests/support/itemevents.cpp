/*
 * Writes messages about single items of an object, either broadcasting them to clients or
 * returning their payload for comparison with a captured frame. The attribute push changes the
 * served description before it sends the event, so both tell the same value. The two payload
 * functions touch no server; they build a whole message and cut off its header.
 */
#include "itemevents.hpp"

#include "objectdescription.hpp"
#include "protocol/attributetype.hpp"
#include "testserver.hpp"
#include "testworld.hpp"

namespace ItemEvents
{

void pushAttribute(TestServer& server, uint32_t handle, const QString& item, AttributeName name, ValueType type, const QVariant& value)
{
  if(TestWorld* world = server.world())
    if(ObjectDescription* object = world->object(handle))
      if(ItemDescription* description = object->item(item))
      {
        // An older attribute of the same name goes first, so the description ends up with one
        // entry for it.
        description->attributes.removeIf([name](const AttributeDescription& a) { return a.name == name; });
        description->attribute(name, type, value);
      }

  // The event goes out even when the world, object or item was not found and nothing was stored.
  Message message(Message::Command::AttributeChanged, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(item.toLatin1());
  message.write<uint16_t>(static_cast<uint16_t>(name));
  message.write(type);
  message.write(AttributeType::Single);
  writeValue(message, type, value);
  server.broadcast(message);
}

QByteArray setPropertyPayload(uint32_t handle, const QString& name, ValueType type, const QVariant& value)
{
  Message message(Message::Command::SetProperty, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(name.toLatin1());
  message.write(type);
  writeValue(message, type, value);
  return message.toByteArray().mid(Message::headerSize);
}

QByteArray callMethodPayload(uint32_t handle, const QString& name, ValueType resultType)
{
  Message message(Message::Command::CallMethod, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(name.toLatin1());
  message.write(resultType);
  // The argument count is zero, so no argument types or values follow.
  message.write<uint8_t>(0);
  return message.toByteArray().mid(Message::headerSize);
}

}
