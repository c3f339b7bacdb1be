/*
 * Gives access by name to the items of a mirrored object and turns incoming events into signals.
 * The typed getters, the value helpers and callMethod() rest on one look-up in m_interfaceItems,
 * which yields null for a name that does not fit; the helpers then fall back to a default or do
 * nothing. In the other direction processMessage() finds the event by its name, decodes the
 * arguments by the types declared for it and emits fired() with the complete list.
 */
#include "mirror/object.hpp"

#include "mirror/event.hpp"
#include "mirror/method.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/unitproperty.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

Object::Object(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId)
  : QObject()
  , m_connection{std::move(connection)}
  , m_handle{handle}
  , m_classId{classId}
{
}

Object::~Object()
{
  // The table only points at the items, so emptying it deletes none of them; they live on until
  // the QObject base destructor runs.
  m_interfaceItems.clear();
  m_classId.clear();
  // the items (QObject children) go after the connection, with the QObject base
  m_connection.reset();
}

InterfaceItem* Object::getInterfaceItem(const QString& name)
{
  return m_interfaceItems.find(name);
}

const InterfaceItem* Object::getInterfaceItem(const QString& name) const
{
  return m_interfaceItems.find(name);
}

namespace
{
template<class T>
T* findItem(const InterfaceItems& items, const QString& name)
{
  // The cast of a null pointer is null, so a missing name and an item of another kind look the
  // same to the caller. A base type also matches its subclasses: getProperty() finds an
  // ObjectProperty too.
  return dynamic_cast<T*>(items.find(name));
}
}

AbstractProperty* Object::getProperty(const QString& name)
{
  return findItem<AbstractProperty>(m_interfaceItems, name);
}

const AbstractProperty* Object::getProperty(const QString& name) const
{
  return findItem<AbstractProperty>(m_interfaceItems, name);
}

UnitProperty* Object::getUnitProperty(const QString& name)
{
  return findItem<UnitProperty>(m_interfaceItems, name);
}

const UnitProperty* Object::getUnitProperty(const QString& name) const
{
  return findItem<UnitProperty>(m_interfaceItems, name);
}

ObjectProperty* Object::getObjectProperty(const QString& name)
{
  return findItem<ObjectProperty>(m_interfaceItems, name);
}

const ObjectProperty* Object::getObjectProperty(const QString& name) const
{
  return findItem<ObjectProperty>(m_interfaceItems, name);
}

AbstractVectorProperty* Object::getVectorProperty(const QString& name)
{
  return findItem<AbstractVectorProperty>(m_interfaceItems, name);
}

const AbstractVectorProperty* Object::getVectorProperty(const QString& name) const
{
  return findItem<AbstractVectorProperty>(m_interfaceItems, name);
}

ObjectVectorProperty* Object::getObjectVectorProperty(const QString& name)
{
  return findItem<ObjectVectorProperty>(m_interfaceItems, name);
}

Method* Object::getMethod(const QString& name)
{
  return findItem<Method>(m_interfaceItems, name);
}

const Method* Object::getMethod(const QString& name) const
{
  return findItem<Method>(m_interfaceItems, name);
}

Event* Object::getEvent(const QString& name)
{
  return findItem<Event>(m_interfaceItems, name);
}

const Event* Object::getEvent(const QString& name) const
{
  return findItem<Event>(m_interfaceItems, name);
}

bool Object::getPropertyValueBool(const QString& name, bool defaultValue) const
{
  // No conversion takes place: an Integer property holding 1 gives the default here, not true.
  if(const auto* property = getProperty(name); property && property->type() == ValueType::Boolean)
    return property->toBool();
  return defaultValue;
}

int Object::getPropertyValueInt(const QString& name, int defaultValue) const
{
  if(const auto* property = getProperty(name); property && property->type() == ValueType::Integer)
    return property->toInt();
  return defaultValue;
}

QString Object::getPropertyValueString(const QString& name, const QString& defaultValue) const
{
  if(const auto* property = getProperty(name); property && property->type() == ValueType::String)
    return property->toString();
  return defaultValue;
}

QVariant Object::getPropertyValue(const QString& name, const QVariant& defaultValue) const
{
  // Unlike the typed reads this accepts a property of whatever type; the default stands in only
  // when no property has that name.
  if(const auto* property = getProperty(name))
    return property->toVariant();
  return defaultValue;
}

void Object::setPropertyValue(const QString& name, bool value)
{
  // An unknown name is ignored silently: nothing is sent and the caller is not told.
  if(auto* property = getProperty(name))
    property->setValueBool(value);
}

void Object::setPropertyValue(const QString& name, int value)
{
  if(auto* property = getProperty(name))
    property->setValueInt(value);
}

void Object::setPropertyValue(const QString& name, const QVariant& value)
{
  if(auto* property = getProperty(name))
    property->setValueVariant(value);
}

void Object::callMethod(const QString& name)
{
  if(auto* method = getMethod(name))
    method->call();
}

// Empty for a plain mirror. A subclass looks up its own items here, as they are not there yet
// while its constructor runs.
void Object::created()
{
}

void Object::processMessage(const Message& message)
{
  if(message.command() != Message::Command::EventFired)
    return;

  // Each read moves the position on, so the order is fixed: name, argument count, then the values.
  const QString name = QString::fromLatin1(message.read<QByteArray>());
  if(message.failed())
    return;
  Event* event = getEvent(name);
  if(!event)
    return;

  const auto count = message.read<uint32_t>();
  const auto& types = event->argumentTypes();
  // every argument needs a declared type; more arguments than declared
  // cannot be read, so such an event is dropped like one with an unknown type
  if(message.failed() || count > types.size())
    return;

  QList<QVariant> arguments;
  // The count was checked against the declared types above, so a huge number in the message cannot
  // cause a huge allocation. Fewer arguments than declared are accepted, so receivers must check
  // the size of the list.
  arguments.reserve(static_cast<qsizetype>(count));
  for(uint32_t i = 0; i < count; ++i)
  {
    // The values are read without type tags of their own, so the declared type alone decides how
    // many bytes each one takes.
    switch(types[i])
    {
      case ValueType::Boolean:
        arguments.append(message.read<uint8_t>() != 0);
        break;
      case ValueType::Enum:
      case ValueType::Integer:
      case ValueType::Set:
        arguments.append(static_cast<qint64>(message.read<int64_t>()));
        break;
      case ValueType::Float:
        arguments.append(message.read<double>());
        break;
      case ValueType::String:
      case ValueType::Object:
        arguments.append(QString::fromUtf8(message.read<QByteArray>()));
        break;
      default:
        // The length of such a value is unknown, so nothing after it could be located either.
        return;
    }
    // Tested after each value, so a message that ends early emits nothing instead of a partial
    // list.
    if(message.failed())
      return;
  }
  Q_EMIT event->fired(arguments);
}
