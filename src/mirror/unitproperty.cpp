/*
 * Passes a wanted unit on to the connection and applies the server's echo of value and unit to the
 * mirror.
 */
#include "mirror/unitproperty.hpp"

#include "mirror/object.hpp"
#include "protocol/connection.hpp"

UnitProperty::UnitProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags, const QVariant& value, const QString& unitName, qint64 unitValue)
  : Property(object, name, type, flags, value)
  , m_unitName{unitName}
  , m_unitValue{unitValue}
{
  setKind(Kind::UnitProperty);
}

void UnitProperty::setUnitValue(qint64 value)
{
  object().connection()->setUnitPropertyUnit(*this, value);
}

template<class T>
void UnitProperty::applyEcho(T value, qint64 unitValue)
{
  storeValue(value);
  // Compared before the member is overwritten; afterwards both would be equal and unitChanged()
  // would never fire.
  const bool unitDiffers = unitValue != m_unitValue;
  m_unitValue = unitValue;
  if(unitDiffers && hasReceivers())
    Q_EMIT unitChanged();
  emitValueSignals();
}

// The template body lives in this source file, so callers elsewhere link against these two
// instantiations.
template void UnitProperty::applyEcho(qint64, qint64);
template void UnitProperty::applyEcho(double, qint64);
