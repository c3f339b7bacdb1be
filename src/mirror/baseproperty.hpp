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
  //! The class of a property, for dispatch without a cast on its private data.
  enum class Kind : uint8_t
  {
    Other,
    Property,
    UnitProperty,
    ObjectProperty,
    VectorProperty,
    ObjectVectorProperty,
  };

  //! Returned by enumName() and setName() of kinds without such a name.
  static const QString enumOrSetNameEmpty;

  ValueType type() const { return m_type; }
  PropertyFlags flags() const { return m_flags; }
  Kind kind() const { return m_kind; }
  //! False while no signal of the property was ever connected: an emission
  //! then reaches nobody and runs nothing, so it is left out.
  bool hasReceivers() const { return m_hasReceivers; }

  virtual const QString& enumName() const { return enumOrSetNameEmpty; }
  virtual const QString& setName() const { return enumOrSetNameEmpty; }

Q_SIGNALS:
  //! Every echo of the server, also when the value did not change.
  void valueChanged();

protected:
  BaseProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags);
  void connectNotify(const QMetaMethod& signal) override;
  void setKind(Kind kind) { m_kind = kind; }

private:
  const ValueType m_type;
  const PropertyFlags m_flags;
  // in the padding after the flags: no bigger than without them
  Kind m_kind = Kind::Other;
  bool m_hasReceivers = false;
};
