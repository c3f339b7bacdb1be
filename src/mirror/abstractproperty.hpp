#pragma once

#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

#include "mirror/baseproperty.hpp"
#include "protocol/error.hpp"


// The interface of a scalar property: conversions of its value, writes and the
// typed change signals. Writes only send; the value changes with the echo.
class AbstractProperty : public BaseProperty
{
  Q_OBJECT

public:
  virtual bool toBool() const { return false; }
  virtual int toInt() const { return 0; }
  virtual int64_t toInt64() const { return 0; }
  virtual double toDouble() const { return 0.0; }
  virtual QString toString() const { return {}; }
  virtual QVariant toVariant() const { return {}; }

  //! Writes as a request; return the request id, or -1 (nothing sent, the
  //! callback never runs) for kinds that cannot take the value.
  virtual int setValueBool(bool value, std::function<void(std::optional<Error>)> callback);
  virtual int setValueInt(int value, std::function<void(std::optional<Error>)> callback);
  virtual int setValueInt64(int64_t value, std::function<void(std::optional<Error>)> callback);
  virtual int setValueDouble(double value, std::function<void(std::optional<Error>)> callback);
  virtual int setValueString(const QString& value, std::function<void(std::optional<Error>)> callback);

public Q_SLOTS:
  // writes as events, without reply
  virtual void setValueBool(bool value) { Q_UNUSED(value); }
  virtual void setValueInt(int value) { Q_UNUSED(value); }
  virtual void setValueInt64(int64_t value) { Q_UNUSED(value); }
  virtual void setValueDouble(double value) { Q_UNUSED(value); }
  virtual void setValueString(const QString& value) { Q_UNUSED(value); }
  //! Picks the write by the variant's type; other types are ignored.
  void setValueVariant(QVariant value);

Q_SIGNALS:
  void valueChangedBool(bool newValue);
  void valueChangedInt(int newValue);
  void valueChangedInt64(int64_t newValue);
  void valueChangedDouble(double newValue);
  void valueChangedString(const QString& newValue);

protected:
  using BaseProperty::BaseProperty;
  Receiver receiverOf(const QMetaMethod& signal) const override;
};
