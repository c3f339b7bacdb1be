#pragma once

#include <QVariant>

#include "mirror/baseproperty.hpp"

// The interface of a property holding a list: its size and typed element
// access. Getters give the default for an index outside 0..size()-1; setters
// send the index unchecked and leave the check to the server.
class AbstractVectorProperty : public BaseProperty
{
  Q_OBJECT

public:
  virtual int size() const = 0;

  virtual bool getBool(int index) const;
  virtual int getInt(int index) const;
  virtual qint64 getInt64(int index) const;
  virtual double getDouble(int index) const;
  virtual QString getString(int index) const;
  virtual QVariant getVariant(int index) const;

  virtual void setBool(int index, bool value);
  virtual void setInt(int index, int value);
  virtual void setInt64(int index, qint64 value);
  virtual void setDouble(int index, double value);
  virtual void setString(int index, const QString& value);

protected:
  using BaseProperty::BaseProperty;
};
