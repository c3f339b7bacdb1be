/*
 * Holds the ids of the referenced objects and passes requests for the objects themselves to the
 * connection; applyEcho() replaces the whole list at once.
 */
#include "mirror/objectvectorproperty.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"

ObjectVectorProperty::ObjectVectorProperty(Object& object, const QString& name, PropertyFlags flags, const QStringList& ids)
  : AbstractVectorProperty(object, name, ValueType::Object, flags)
  , m_ids(ids)
{
  setKind(Kind::ObjectVectorProperty);
}

int ObjectVectorProperty::getObject(int index, std::function<void(const ObjectPtr&, std::optional<const Error>)> callback)
{
  // The index is not compared with size(), so the caller keeps it in range: -1 would go out as
  // 4294967295.
  return object().connection()->getObject(*this, static_cast<unsigned int>(index), std::move(callback));
}

int ObjectVectorProperty::getObjects(int first, int last, std::function<void(const std::vector<ObjectPtr>&, std::optional<const Error>)> callback)
{
  return object().connection()->getObjects(*this, static_cast<unsigned int>(first), static_cast<unsigned int>(last), std::move(callback));
}

void ObjectVectorProperty::applyEcho(QStringList ids)
{
  m_ids = std::move(ids);
  if(hasReceivers())
    emitValueChanged();
}
