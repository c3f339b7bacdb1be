/*
 * Keeps objects by handle, counts how often each handle was sent to each client, and turns
 * property writes into PropertyChanged messages. The three writes that carry a value or a unit
 * parse their request first; setProperty and setObjectPropertyById then go through change, the
 * other two edit the item themselves, and all of them build the echo with propertyChanged. The
 * counts that writeObject and countEvent raise are those release compares, so the right client has
 * to be selected before any of these calls.
 */
#include "testworld.hpp"

// Enum, Integer and Set share the 64-bit integer form. A type not listed gives an invalid
// QVariant, not the input unchanged.
QVariant convertValue(ValueType type, const QVariant& value)
{
  switch(type)
  {
    case ValueType::Boolean:
      return value.toBool();
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Set:
      return value.toLongLong();
    case ValueType::Float:
      return value.toDouble();
    case ValueType::String:
    case ValueType::Object:
      return value.toString();
    default:
      return {};
  }
}

TestWorld::TestWorld()
  : sessionUUID{QUuid::createUuid()}
{
}

ObjectDescription& TestWorld::add(const ObjectDescription& object)
{
  // Inserting under a handle already in use replaces that object. The old object's id stays in
  // m_byId, which does no harm because findById compares the id again.
  ObjectDescription& added = m_objects.insert(object.handle, object).value();
  if(const QString id = added.id(); !id.isEmpty())
    m_byId.insert(id, object.handle);
  return added;
}

ObjectDescription* TestWorld::object(uint32_t handle)
{
  auto it = m_objects.find(handle);
  return it != m_objects.end() ? &it.value() : nullptr;
}

const ObjectDescription* TestWorld::object(uint32_t handle) const
{
  auto it = m_objects.constFind(handle);
  return it != m_objects.cend() ? &it.value() : nullptr;
}

ObjectDescription* TestWorld::findById(const QString& id)
{
  if(id.isEmpty())
    return nullptr;
  // the index is a hint: an object's id may have changed since it was added
  if(const auto hint = m_byId.constFind(id); hint != m_byId.cend())
    if(auto* object = this->object(*hint); object && object->id() == id)
      return object;
  // Reached when the hint is absent or stale. If object 5 was added as "a" and now has the id "b",
  // looking up "b" finds it here. The scan runs in ascending handle order and does not update the
  // index, so a renamed object is scanned for on each lookup.
  for(auto& object : m_objects)
    if(object.id() == id)
      return &object;
  return nullptr;
}

ObjectDescription* TestWorld::resolve(uint32_t handle, const QString& property, int index)
{
  const auto* owner = object(handle);
  const auto* item = owner ? owner->item(property) : nullptr;
  if(!item || item->type != ValueType::Object)
    return nullptr;
  // A negative index, the default, reads the value as a single id; zero and above pick an element
  // of a vector.
  if(index < 0)
    return findById(item->value.toString());
  const QVariantList ids = item->value.toList();
  return index < ids.size() ? findById(ids[index].toString()) : nullptr;
}

std::optional<QList<uint32_t>> TestWorld::resolveRange(uint32_t handle, const QString& property, uint32_t first, uint32_t last)
{
  // An empty range succeeds with an empty list before the owner is looked at, so even an unknown
  // handle gives no nullopt here.
  if(first > last)
    return QList<uint32_t>();
  const auto* owner = object(handle);
  const auto* item = owner ? owner->item(property) : nullptr;
  if(!item || item->type != ValueType::Object)
    return std::nullopt;
  // shared, not converted: only the range's ids are read
  const QVariantList ids = item->value.toList();
  // Since first <= last, checking last bounds the whole range. With 5 ids, the range 2 to 4 passes
  // and yields three handles in vector order, while 2 to 5 is refused.
  if(last >= static_cast<uint32_t>(ids.size()))
    return std::nullopt;
  QList<uint32_t> handles;
  handles.reserve(static_cast<qsizetype>(last - first) + 1);
  for(uint32_t i = first; i <= last; ++i)
  {
    const auto* element = findById(ids[static_cast<qsizetype>(i)].toString());
    if(!element)
      return std::nullopt;
    handles.append(element->handle);
  }
  return handles;
}

void TestWorld::writeObject(Message& message, uint32_t handle)
{
  // The held check comes before the object lookup, so an object removed from the world is still
  // sent in the short form to a client that holds it. A handle that is neither held nor known gets
  // a block with an empty class id, and is counted too.
  if(m_sent.contains(handle))
    writeHeldObjectBlock(message, handle);
  else if(const auto* description = object(handle))
    writeObjectBlock(message, *description);
  else
    writeObjectBlock(message, ObjectDescription(handle, QString()));
  m_sent[handle] += 1;
}

void TestWorld::countEvent(uint32_t handle)
{
  // Without this check operator[] would create an entry, and the next writeObject would send only
  // the handle to a client that never got the full block.
  if(m_sent.contains(handle))
    m_sent[handle] += 1;
}

void TestWorld::selectClient(int client)
{
  // The selected client's counts live in m_sent and not in m_otherClients, so going on here would
  // swap them for an empty map.
  if(client == m_client)
    return;
  // Parks the current counts and brings back the next client's. If client 1 has handle 7 sent
  // twice, selecting 2 stores that under 1 and starts 2 empty; selecting 1 again restores the
  // count of 2.
  auto next = m_otherClients.take(client);
  if(!m_sent.isEmpty())
    m_otherClients.insert(m_client, std::move(m_sent));
  m_sent = std::move(next);
  m_client = client;
}

void TestWorld::dropClient(int client)
{
  // The selection itself stays as it is; only the counts go.
  if(client == m_client)
    m_sent.clear();
  else
    m_otherClients.remove(client);
}

bool TestWorld::clientHolds(int client, uint32_t handle) const
{
  if(client == m_client)
    return m_sent.contains(handle);
  auto it = m_otherClients.constFind(client);
  return it != m_otherClients.cend() && it->contains(handle);
}

bool TestWorld::release(uint32_t handle, uint32_t count) const
{
  // Only compares: the entry remains until forget is called. A handle sent 3 times and released
  // with count 2 gives false, as does a handle that was not sent.
  auto it = m_sent.constFind(handle);
  return it != m_sent.cend() && it.value() == count;
}

//! A value a write carries, of the type before it; empty for another type.
static QVariant readValue(const Message& request, ValueType type)
{
  // Enum, Set and Object values are not read here; the invalid result makes the calling write
  // return nullopt.
  switch(type)
  {
    case ValueType::Boolean:
      return request.read<uint8_t>() != 0;
    case ValueType::Integer:
      return static_cast<qint64>(request.read<int64_t>());
    case ValueType::Float:
      return request.read<double>();
    case ValueType::String:
      return QString::fromUtf8(request.read<QByteArray>());
    default:
      return {};
  }
}

std::optional<Message> TestWorld::setProperty(const Message& request)
{
  const auto handle = request.read<uint32_t>();
  const QString name = QString::fromLatin1(request.read<QByteArray>());
  const QVariant value = readValue(request, request.read<ValueType>());
  if(!value.isValid())
    return std::nullopt;
  // A separate check, because the listed types give a valid QVariant even when the read itself
  // failed.
  if(request.failed())
    return std::nullopt;
  return change(handle, name, value);
}

std::optional<Message> TestWorld::setVectorProperty(const Message& request)
{
  const auto handle = request.read<uint32_t>();
  const QString name = QString::fromLatin1(request.read<QByteArray>());
  const auto index = request.read<uint32_t>();
  const QVariant value = readValue(request, request.read<ValueType>());
  if(!value.isValid())
    return std::nullopt;
  auto* owner = object(handle);
  auto* item = owner ? owner->item(name) : nullptr;
  if(request.failed() || !item || !item->isVector())
    return std::nullopt;
  QVariantList values = item->value.toList();
  if(index >= static_cast<uint32_t>(values.size()))
    return std::nullopt;
  // The element takes the item's type, not the one the request named: Integer 1 written to a
  // Boolean vector is stored as true.
  values[index] = convertValue(item->type, value);
  item->value = values;
  return propertyChanged(handle, name);
}

std::optional<Message> TestWorld::setObjectPropertyById(const Message& request)
{
  const auto handle = request.read<uint32_t>();
  const QString name = QString::fromLatin1(request.read<QByteArray>());
  const QString id = QString::fromLatin1(request.read<QByteArray>());
  if(request.failed())
    return std::nullopt;
  // The id is not looked up, so one that matches no object is passed on as well; resolve gives
  // null for it later.
  return change(handle, name, id);
}

std::optional<Message> TestWorld::setUnitPropertyUnit(const Message& request)
{
  const auto handle = request.read<uint32_t>();
  const QString name = QString::fromLatin1(request.read<QByteArray>());
  const auto unit = request.read<int64_t>();
  auto* owner = object(handle);
  auto* item = owner ? owner->item(name) : nullptr;
  if(request.failed() || !item || item->itemType != static_cast<uint8_t>(InterfaceItemType::UnitProperty))
    return std::nullopt;
  // Only the unit changes; the stored number is not converted to it.
  item->unitValue = unit;
  return propertyChanged(handle, name);
}

std::optional<Message> TestWorld::change(uint32_t handle, const QString& name, const QVariant& value)
{
  auto* owner = object(handle);
  auto* item = owner ? owner->item(name) : nullptr;
  if(!item || !(item->isProperty() || item->isVector()))
    return std::nullopt;
  // A vector is replaced as a whole, element by element converted, so its length may change.
  if(item->isVector())
  {
    QVariantList values;
    for(const auto& element : value.toList())
      values.append(convertValue(item->type, element));
    item->value = values;
  }
  else
    item->value = convertValue(item->type, value);
  return propertyChanged(handle, name);
}

std::optional<Message> TestWorld::propertyChanged(uint32_t handle, const QString& name) const
{
  const auto* owner = object(handle);
  const auto* item = owner ? owner->item(name) : nullptr;
  if(!item || !(item->isProperty() || item->isVector()))
    return std::nullopt;
  // The request id is 0 because an event answers no request. After handle, name and type comes
  // either an element count with the values, or one value.
  Message message(Message::Command::PropertyChanged, Message::Type::Event, 0);
  message.write<uint32_t>(handle);
  message.write(name.toLatin1());
  message.write(item->type);
  if(item->isVector())
  {
    const QVariantList values = item->value.toList();
    message.write<int32_t>(static_cast<int32_t>(values.size()));
    for(const auto& value : values)
      writeValue(message, item->type, value);
  }
  else
  {
    writeValue(message, item->type, item->value);
    // The unit follows the value only for Integer and Float; a reader has to apply the same
    // condition to stay in step.
    if(item->itemType == static_cast<uint8_t>(InterfaceItemType::UnitProperty) && (item->type == ValueType::Integer || item->type == ValueType::Float))
      message.write<int64_t>(item->unitValue);
  }
  return message;
}

void TestWorld::writeTileInfo(Message& message) const
{
  message.write<uint32_t>(static_cast<uint32_t>(tileInfo.size()));
  for(const auto& info : tileInfo)
  {
    message.beginBlock();
    message.write(info.classId.toLatin1());
    message.write<uint16_t>(info.id);
    message.write<uint8_t>(info.rotates);
    message.write<uint32_t>(static_cast<uint32_t>(info.menu.size()));
    for(const auto& menu : info.menu)
      message.write(menu.toLatin1());
    message.endBlock();
  }
}
