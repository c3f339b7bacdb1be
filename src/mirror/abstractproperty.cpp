#include "mirror/abstractproperty.hpp"

#include "protocol/error.hpp"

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
      setValueBool(value.toBool());
      break;
    case QMetaType::Int:
      setValueInt(value.toInt());
      break;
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
