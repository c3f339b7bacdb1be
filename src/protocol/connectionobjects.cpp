// The handle registry and the decoding of object blocks.
#include "protocol/connection.hpp"

#include "mirror/event.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/unitproperty.hpp"
#include "mirror/vectorproperty.hpp"
#include "protocol/attributetype.hpp"
#include "protocol/createobject.hpp"
#include "protocol/interfaceitemtype.hpp"
#include "protocol/message.hpp"
#include "protocol/wirevalues.hpp"

using namespace WireValues;

ObjectPtr Connection::liveObject(uint32_t handle) const
{
  const auto* extra = objects.extra(handle);
  return extra ? extra->weak.lock() : ObjectPtr();
}

uint32_t Connection::receiveCount(uint32_t handle) const
{
  auto it = handleReceiveCounts.find(handle);
  return it != handleReceiveCounts.end() ? it->second : 0;
}

ObjectPtr Connection::wrap(Object* object)
{
  ObjectPtr ptr(object, [this](Object* o) { releaseObject(o); });
  objects.insert(object->handle(), object, {ptr, object->m_interfaceItems.view()});
  return ptr;
}

void Connection::releaseObject(Object* object)
{
  // deleting a mirror may drop the last reference to this connection
  const std::shared_ptr<Connection> keepAlive = object->connection();
  const uint32_t handle = object->handle();

  if(objects.find(handle) == object)
    objects.erase(handle);

  if(m_sessionEnded)
  {
    handleReceiveCounts.erase(handle);
    delete object;
    return;
  }

  if(releasedObjects.count(handle) != 0)
    delete object;
  else
    releasedObjects.emplace(handle, std::unique_ptr<Object>(object));

  auto message = Message::newEvent(Message::Command::ReleaseObject);
  message->write<uint32_t>(handle);
  message->write<uint32_t>(receiveCount(handle));
  send(message);
}

void Connection::confirmRelease(uint32_t handle)
{
  handleReceiveCounts.erase(handle);
  // taken out before it is deleted, so the registry is consistent meanwhile
  auto parked = releasedObjects.extract(handle);
}

ObjectPtr Connection::readObject(const Message& message)
{
  message.readBlock();
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return {};

  if(ObjectPtr live = liveObject(handle))
  {
    ++handleReceiveCounts[handle];
    message.readBlockEnd();
    return live;
  }

  if(auto it = releasedObjects.find(handle); it != releasedObjects.end())
  {
    Object* revived = it->second.release();
    releasedObjects.erase(it);
    ++handleReceiveCounts[handle];
    ObjectPtr object = wrap(revived);
    message.readBlockEnd();
    return object;
  }

  const QString classId = internName(message.read<QByteArrayView>());
  if(message.failed())
    return {};
  handleReceiveCounts[handle] = 1;
  ObjectPtr object = wrap(::createObject(shared_from_this(), handle, classId));

  message.readBlock();
  while(!message.atBlockEnd())
    readItem(*object, message);
  message.readBlockEnd();
  object->m_interfaceItems.shrink(m_sharedKeys);
  // the items moved while they were read
  if(MirrorExtra* extra = objects.extra(handle))
    extra->items = object->m_interfaceItems.view();
  // a mirror cut short stays as far as it was read, but is not announced
  if(!message.failed())
    object->created();
  message.readBlockEnd();
  return object;
}

void Connection::readItem(Object& object, const Message& message)
{
  message.readBlock();
  const QString name = internName(message.read<QByteArrayView>());
  const auto itemType = static_cast<InterfaceItemType>(message.read<uint8_t>());
  if(message.failed())
    return;

  InterfaceItem* item = nullptr;
  switch(itemType)
  {
    case InterfaceItemType::Property:
    case InterfaceItemType::UnitProperty:
    {
      const auto flags = static_cast<PropertyFlags>(message.read<uint16_t>());
      const auto type = message.read<ValueType>();
      const QString enumOrSetName = isEnumOrSet(type) ? internName(message.read<QByteArrayView>()) : QString();
      if(message.failed() || !isValidValueType(type))
        break;
      const QVariant value = readValue(message, type);
      if(itemType == InterfaceItemType::UnitProperty)
      {
        const QString unitName = internName(message.read<QByteArrayView>());
        const qint64 unitValue = message.read<int64_t>();
        if(!message.failed())
          item = new UnitProperty(object, name, type, flags, value, unitName, unitValue);
      }
      else if(message.failed())
        break;
      else if(type == ValueType::Object)
        item = new ObjectProperty(object, name, flags, value.toString());
      else
      {
        auto* property = new Property(object, name, type, flags, value);
        property->setEnumOrSetName(enumOrSetName);
        item = property;
      }
      break;
    }
    case InterfaceItemType::VectorProperty:
    {
      const auto flags = static_cast<PropertyFlags>(message.read<uint16_t>());
      const auto type = message.read<ValueType>();
      const QString enumOrSetName = isEnumOrSet(type) ? internName(message.read<QByteArrayView>()) : QString();
      const auto count = message.read<int32_t>();
      // elements of an unknown type cannot be stepped over, so the item's
      // attributes cannot be found either: the item is skipped as a whole
      if(message.failed() || !isValidValueType(type))
        break;
      if(type == ValueType::Object)
      {
        const QStringList ids = readObjectIdArray(message, count);
        if(!message.failed())
          item = new ObjectVectorProperty(object, name, flags, ids);
      }
      else
      {
        const QList<QVariant> values = readArray(message, type, count);
        if(!message.failed())
        {
          auto* property = new VectorProperty(object, name, type, flags, values);
          property->setEnumOrSetName(enumOrSetName);
          item = property;
        }
      }
      break;
    }
    case InterfaceItemType::Method:
    {
      const auto resultType = message.read<ValueType>();
      const auto count = message.read<uint8_t>();
      QList<ValueType> argumentTypes;
      for(uint8_t i = 0; i < count && !message.failed(); ++i)
        argumentTypes.append(message.read<ValueType>());
      if(!message.failed())
        item = new Method(object, name, resultType, argumentTypes);
      break;
    }
    case InterfaceItemType::Event:
    {
      const auto count = message.read<uint8_t>();
      std::vector<ValueType> argumentTypes;
      for(uint8_t i = 0; i < count && !message.failed(); ++i)
      {
        const auto type = message.read<ValueType>();
        if(isEnumOrSet(type))
          (void)message.read<QByteArray>(); // the type name is not kept
        argumentTypes.push_back(type);
      }
      if(!message.failed())
        item = new Event(object, name, std::move(argumentTypes));
      break;
    }
    default:
      break; // unknown kinds are skipped by the item block's length
  }

  if(item)
  {
    readAttributes(*item, message);
    object.m_interfaceItems.add(*item, m_sharedKeys);
  }
  message.readBlockEnd();
}

QString Connection::shareText(SharedTexts& texts, QByteArrayView bytes, bool utf8)
{
  const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
  if(auto it = texts.find(key); it != texts.end())
    return it->second;
  QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
  // names and keys are short; a server that keeps sending new texts gets
  // them unshared past these bounds, which keep the table below a few MB
  constexpr size_t maxSharedTexts = 16384;
  constexpr size_t maxSharedTextSize = 128;
  if(key.size() <= maxSharedTextSize && texts.size() < maxSharedTexts)
    texts.emplace(std::string(key), text);
  return text;
}

void Connection::readAttributes(InterfaceItem& item, const Message& message)
{
  message.readBlock();
  if(message.failed())
    return;

  // An item has the same attributes in every mirror of its class: a block
  // decoded before is not decoded again, its list is shared.
  const std::string_view block(reinterpret_cast<const char*>(message.data()) + Message::headerSize + message.readPosition(), message.bytesRemaining());
  if(auto it = m_sharedAttributes.find(block); it != m_sharedAttributes.end())
  {
    item.setAttributes(it->second);
    message.readBlockEnd();
    return;
  }

  // a later attribute of the same name replaces the earlier
  InterfaceItem::Attributes attributes;
  auto set = [&attributes](AttributeName name, QVariant value)
  {
    for(auto& attribute : attributes)
      if(attribute.first == name)
      {
        attribute.second = std::move(value);
        return;
      }
    attributes.append({name, std::move(value)});
  };

  while(!message.atBlockEnd())
  {
    message.readBlock();
    const auto name = static_cast<AttributeName>(message.read<uint16_t>());
    const auto type = message.read<ValueType>();
    const auto shape = static_cast<AttributeType>(message.read<uint8_t>());
    if(message.failed())
      break;
    if(shape == AttributeType::Single)
    {
      if(isAttributeValueType(type))
      {
        QVariant value = type == ValueType::String ? QVariant(internText(message.read<QByteArrayView>())) : readValue(message, type);
        if(!message.failed())
          set(name, std::move(value));
      }
    }
    else if(shape == AttributeType::Array)
    {
      const auto count = message.read<int32_t>();
      const QList<QVariant> values = readArray(message, type, count);
      if(!message.failed() && values.size() == count)
        set(name, QVariant(values));
    }
    message.readBlockEnd();
  }
  message.readBlockEnd();
  // what was read before a fault is kept, as each attribute is on its own
  attributes.squeeze();
  item.setAttributes(attributes);

  // a server that keeps sending new blocks gets them unshared past these
  // bounds, which keep the table below a few MB
  constexpr size_t maxSharedBlocks = 8192;
  constexpr size_t maxSharedBlockSize = 512;
  if(!message.failed() && block.size() <= maxSharedBlockSize && m_sharedAttributes.size() < maxSharedBlocks)
    m_sharedAttributes.emplace(std::string(block), attributes);
}
