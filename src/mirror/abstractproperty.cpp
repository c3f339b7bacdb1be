/*
 * Holds the fallback behaviour of scalar properties: request writes that refuse, the mapping from
 * typed change signals to receiver bits, and the choice of a write by a variant's type. A concrete
 * property overrides the writes it supports, and setValueVariant() reaches them through virtual
 * calls.
 */
#include "mirror/abstractproperty.hpp"

#include <QMetaMethod>
#include <array>
#include <utility>

#include "protocol/error.hpp"

BaseProperty::Receiver AbstractProperty::receiverOf(const QMetaMethod& signal) const
{
  // Built once, on the first call, and shared by all properties.
  static const std::array<std::pair<QMetaMethod, Receiver>, 5> typed{{
    {QMetaMethod::fromSignal(&AbstractProperty::valueChangedBool), BoolReceiver},
    {QMetaMethod::fromSignal(&AbstractProperty::valueChangedInt), IntReceiver},
    {QMetaMethod::fromSignal(&AbstractProperty::valueChangedInt64), Int64Receiver},
    {QMetaMethod::fromSignal(&AbstractProperty::valueChangedDouble), DoubleReceiver},
    {QMetaMethod::fromSignal(&AbstractProperty::valueChangedString), StringReceiver},
  }};
  for(const auto& [method, receiver] : typed)
    if(signal == method)
      return receiver;
  // The base class tells valueChanged() apart from any remaining signal.
  return BaseProperty::receiverOf(signal);
}

int AbstractProperty::setValueBool(bool, std::function<void(std::optional<Error>)>)
{
  return -1;
}

int AbstractProperty::setValueInt(int, std::function<void(std::optional<Error>)>)
{
  return -1;
}

int AbstractProperty::setValueInt64(int64_t, std::function<void(std::optional<Error>)>)
{
  return -1;
}

int AbstractProperty::setValueDouble(double, std::function<void(std::optional<Error>)>)
{
  return -1;
}

int AbstractProperty::setValueString(const QString&, std::function<void(std::optional<Error>)>)
{
  return -1;
}

void AbstractProperty::setValueVariant(QVariant value)
{
  switch(value.typeId())
  {
    case QMetaType::Bool:
      // Passing no callback selects the one-argument overload, which writes as an event without a
      // reply.
      setValueBool(value.toBool());
      break;
    case QMetaType::Int:
      setValueInt(value.toInt());
      break;
    // Unsigned int takes the 64-bit path because a value such as 3000000000 does not fit a 32-bit
    // int.
    case QMetaType::UInt:
    case QMetaType::Long: // int64_t on LP64
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      setValueInt64(value.toLongLong());
      break;
    case QMetaType::Double:
      setValueDouble(value.toDouble());
      break;
    case QMetaType::QString:
      setValueString(value.toString());
      break;
    default:
      break;
  }
}
