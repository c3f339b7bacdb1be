/*
 * Holds the id of the referenced object and leaves fetching or changing the reference to the
 * connection; setByObjectId() does not touch m_id, which applyEcho() replaces.
 */
#include "mirror/objectproperty.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"

ObjectProperty::ObjectProperty(Object& object, const QString& name, PropertyFlags flags, const QString& id)
  : AbstractProperty(object, name, ValueType::Object, flags)
  , m_id{id}
{
  setKind(Kind::ObjectProperty);
}

int ObjectProperty::getObject(std::function<void(const ObjectPtr&, std::optional<const Error>)> callback)
{
  return object().connection()->getObject(*this, std::move(callback));
}

void ObjectProperty::setByObjectId(const QString& id)
{
  object().connection()->setObjectPropertyById(*this, id);
}

void ObjectProperty::applyEcho(const QString& id)
{
  // Stored before the signal, so receivers read the new id; an equal id is signalled too.
  m_id = id;
  if(hasReceivers())
    emitValueChanged();
}
