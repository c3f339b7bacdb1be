/*
 * Holds the local copy of a server-side list: getters read it with a bounds check, setters send a
 * request, and Connection, as a friend, can reach the private members that apply an echo or set
 * the name.
 */
#pragma once

#include <QList>

#include "mirror/abstractvectorproperty.hpp"

class Connection;

// A list of values of one type, replaced as a whole by every echo.
class VectorProperty : public AbstractVectorProperty
{
  Q_OBJECT
  friend class Connection;

public:
  VectorProperty(Object& object, const QString& name, ValueType type, PropertyFlags flags, const QList<QVariant>& values);

  // Both names return the same string, so a filled name does not tell an enum from a set; the
  // value type has to.
  const QString& enumName() const override { return m_enumOrSetName; }
  const QString& setName() const override { return m_enumOrSetName; }

  int size() const override { return static_cast<int>(m_values.size()); }
  // Refers to the live list, which the next echo replaces; copy it to keep the old values.
  const QList<QVariant>& values() const { return m_values; }

  bool getBool(int index) const override;
  int getInt(int index) const override;
  qint64 getInt64(int index) const override;
  double getDouble(int index) const override;
  QString getString(int index) const override;
  QVariant getVariant(int index) const override;

  void setBool(int index, bool value) override;
  void setInt(int index, int value) override;
  void setInt64(int index, qint64 value) override;
  void setDouble(int index, double value) override;
  void setString(int index, const QString& value) override;

private:
  // With three elements, 0 to 2 pass; an empty list accepts no index.
  bool contains(int index) const { return index >= 0 && index < m_values.size(); }
  void setEnumOrSetName(const QString& name) { m_enumOrSetName = name; }
  void applyEcho(QList<QVariant> values);

  QList<QVariant> m_values;
  QString m_enumOrSetName;
};
