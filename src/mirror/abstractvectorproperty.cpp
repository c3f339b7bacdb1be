/*
 * Supplies defaults for typed element access, so a concrete vector property overrides just the
 * types it supports. Without an override a read ignores the index and gives false, zero, an empty
 * string or an invalid variant, and a write does nothing.
 */
#include "mirror/abstractvectorproperty.hpp"

bool AbstractVectorProperty::getBool(int) const
{
  return false;
}

int AbstractVectorProperty::getInt(int) const
{
  return 0;
}

qint64 AbstractVectorProperty::getInt64(int) const
{
  return 0;
}

double AbstractVectorProperty::getDouble(int) const
{
  return 0.0;
}

QString AbstractVectorProperty::getString(int) const
{
  return {};
}

QVariant AbstractVectorProperty::getVariant(int) const
{
  return {};
}

void AbstractVectorProperty::setBool(int, bool)
{
}

void AbstractVectorProperty::setInt(int, int)
{
}

void AbstractVectorProperty::setInt64(int, qint64)
{
}

void AbstractVectorProperty::setDouble(int, double)
{
}

void AbstractVectorProperty::setString(int, const QString&)
{
}
