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
  //! Signals connected at some time (a bit each, kept after a disconnect):
  //! an emission of one that has none reaches nobody and runs nothing, so it
  //! is left out.
  enum Receiver : uint8_t
  {
    ValueChangedReceiver = 0x01,
    BoolReceiver = 0x02,
    IntReceiver = 0x04,
    Int64Receiver = 0x08,
    DoubleReceiver = 0x10,
    StringReceiver = 0x20,
    OtherReceiver = 0x40,
  };
  //! True once any of the property's signals was connected.
  bool hasReceivers() const { return m_receivers != 0; }
  bool hasReceivers(uint8_t receivers) const { return (m_receivers & receivers) != 0; }
  //! Starts fetching the private data an emission reads first, so that it
  //! arrives while the value is stored.
  void prefetchForEmission() const
  {
    const char* p = reinterpret_cast<const char*>(d_ptr.data());
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
  }

  virtual const QString& enumName() const { return enumOrSetNameEmpty; }
  virtual const QString& setName() const { return enumOrSetNameEmpty; }

Q_SIGNALS:
  //! Every echo of the server, also when the value did not change.
  void valueChanged();

protected:
  BaseProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags);
  void connectNotify(const QMetaMethod& signal) override;
  //! The receiver bit of one of the property's signals.
  virtual Receiver receiverOf(const QMetaMethod& signal) const;
  void setKind(Kind kind) { m_kind = kind; }
  //! Emits valueChanged(), first fetching what the emission reads after the
  //! connection data.
  void emitValueChanged();

private:
  const ValueType m_type;
  const PropertyFlags m_flags;
  // in the padding after the flags: no bigger than without them
  Kind m_kind = Kind::Other;
  uint8_t m_receivers = 0;
};
