#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "mirror/interfaceitem.hpp"
#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"
#include "protocol/valuetype.hpp"


// A callable item of a mirrored object. Calls go through the object's
// connection; the declared types are never consulted when calling.
class Method : public InterfaceItem
{
public:
  Method(Object& object, const QString& name, ValueType resultType, const QList<ValueType>& argumentTypes);

  ValueType resultType() const { return m_resultType; }
  const QList<ValueType>& argumentTypes() const { return m_argumentTypes; }

  //! CallMethod event without arguments.
  void call();
  //! CallMethod event with one String argument.
  void call(const QString& argument);
  //! CallMethod request with an object result; returns the request id.
  int call(std::function<void(const ObjectPtr&, std::optional<const Error>)> callback);
  int call(const QString& argument, std::function<void(const ObjectPtr&, std::optional<const Error>)> callback);

private:
  const ValueType m_resultType;
  const QList<ValueType> m_argumentTypes;
};
