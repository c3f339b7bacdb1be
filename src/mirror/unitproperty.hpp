#pragma once

#include "mirror/property.hpp"

// A scalar property with a unit beside its value (for example a speed and
// its speed unit); the unit is an enum value of unitName().
class UnitProperty : public Property
{
  Q_OBJECT
  friend class Connection;

public:
  UnitProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags, const QVariant& value, const QString& unitName, qint64 unitValue);

  const QString& unitName() const { return m_unitName; }
  qint64 unitValue() const { return m_unitValue; }

  //! Asks the server to switch the unit; the stored unit follows the echo.
  void setUnitValue(qint64 value);

Q_SIGNALS:
  void unitChanged();

private:
  using Property::applyEcho;
  //! Echo of a number as read off the wire (qint64 or double) with a unit:
  //! value and unit stored first, then unitChanged() when the unit differed,
  //! then the value signals.
  template<class T>
  void applyEcho(T value, qint64 unitValue);

  const QString m_unitName;
  qint64 m_unitValue;
};
