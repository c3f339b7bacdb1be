/*
 * Hands a call to the connection of the owning object together with the method itself, so the
 * connection does the sending. Nothing about a call is kept here: a callback is moved on, and the
 * returned request id comes from the connection.
 */
#include "mirror/method.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"

Method::Method(Object& object, const QString& name, ValueType resultType, const QList<ValueType>& argumentTypes)
  : InterfaceItem(object, name)
  , m_resultType{resultType}
  , m_argumentTypes(argumentTypes)
{
}

void Method::call()
{
  object().connection()->callMethod(*this);
}

void Method::call(const QString& argument)
{
  object().connection()->callMethod(*this, argument);
}

int Method::call(std::function<void(const ObjectPtr&, std::optional<const Error>)> callback)
{
  return object().connection()->callMethod(*this, std::move(callback));
}

int Method::call(const QString& argument, std::function<void(const ObjectPtr&, std::optional<const Error>)> callback)
{
  return object().connection()->callMethod(*this, argument, std::move(callback));
}
