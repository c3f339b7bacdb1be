#pragma once

#include "mirror/interfaceitem.hpp"
#include "mirror/propertyflags.hpp"
#include "protocol/valuetype.hpp"

// What scalar and vector properties share: the value type, the flags and the
// change signal that follows the server's echoes.
class BaseProperty : public InterfaceItem
{
  Q_OBJECT

public:
  //! Returned by enumName() and setName() of kinds without such a name.
  static const QString enumOrSetNameEmpty;

  ValueType type() const { return m_type; }
  PropertyFlags flags() const { return m_flags; }

  virtual const QString& enumName() const { return enumOrSetNameEmpty; }
  virtual const QString& setName() const { return enumOrSetNameEmpty; }

Q_SIGNALS:
  //! Every echo of the server, also when the value did not change.
  void valueChanged();

protected:
  BaseProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags);

private:
  const ValueType m_type;
  const PropertyFlags m_flags;
};
