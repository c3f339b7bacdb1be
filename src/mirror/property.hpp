#pragma once

#include "mirror/abstractproperty.hpp"

#include <new>
#include <type_traits>

class Connection;

// A scalar property holding its value as the server last echoed it.
class Property : public AbstractProperty
{
  Q_OBJECT
  friend class Connection;

public:
  Property(Object& object, const QString& name, ValueType type, PropertyFlags flags, const QVariant& value);

  const QString& enumName() const override { return m_enumOrSetName; }
  const QString& setName() const override { return m_enumOrSetName; }

  //! No receivers, and the value held is a bool, integer or double: nothing
  //! to destroy when a value of those is written over it, nothing to emit.
  bool isPlain() const
  {
    const int type = m_value.typeId();
    return !hasReceivers() && (type == QMetaType::Bool || type == QMetaType::LongLong || type == QMetaType::Double);
  }

  bool toBool() const override { return m_value.toBool(); }
  int toInt() const override { return m_value.toInt(); }
  int64_t toInt64() const override { return m_value.toLongLong(); }
  double toDouble() const override { return m_value.toDouble(); }
  QString toString() const override { return m_value.toString(); }
  QVariant toVariant() const override { return m_value; }

  int setValueBool(bool value, std::function<void(std::optional<Error>)> callback) override;
  int setValueInt(int value, std::function<void(std::optional<Error>)> callback) override;
  int setValueInt64(int64_t value, std::function<void(std::optional<Error>)> callback) override;
  int setValueDouble(double value, std::function<void(std::optional<Error>)> callback) override;
  int setValueString(const QString& value, std::function<void(std::optional<Error>)> callback) override;

public Q_SLOTS:
  void setValueBool(bool value) override;
  void setValueInt(int value) override;
  void setValueInt64(int64_t value) override;
  void setValueDouble(double value) override;
  void setValueString(const QString& value) override;

protected:
  //! Applies an echo of a value as read off the wire (bool, qint64, double
  //! or UTF-8 bytes): stores it, written over the value held when that is of
  //! its type, then emits valueChanged() and the signal of the value's type.
  template<class T>
  void applyEcho(T value);
  template<class T>
  void storeValue(T value);
  //! Stores a bool, qint64 or double echo of a plain property without
  //! reading what it holds (see isPlain()).
  template<class T>
  void storePlain(T value)
  {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, qint64> || std::is_same_v<T, double>);
    new(&m_value) QVariant(value);
  }
  void emitValueSignals();

  QVariant m_value;

private:
  void setEnumOrSetName(const QString& name) { m_enumOrSetName = name; }

  QString m_enumOrSetName;
};

//! Sends a SetProperty request for the value (bool, int, int64_t, double or
//! QString) and returns its request id; the callback gets the server's
//! error, or an empty optional. The local value is left alone.
template<class T>
int setPropertyValue(Property& property, const T& value, std::function<void(std::optional<Error>)> callback);
