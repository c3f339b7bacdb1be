// translateEnum of a property lives in the core library, beside the
// property classes it reads.
#include "foundation/enum.hpp"
#include "mirror/abstractproperty.hpp"

QString translateEnum(const AbstractProperty& property)
{
  return translateEnum(property.enumName(), property.toInt64());
}
