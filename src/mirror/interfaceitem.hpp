#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include "mirror/attributename.hpp"

class Connection;
class Object;

// A property, method or event of a mirrored object, with the attributes that
// tell the views how to show it. Owned by its object (its QObject parent).
class InterfaceItem : public QObject
{
  Q_OBJECT
  friend class Connection;

public:
  InterfaceItem(Object& object, const QString& name);

  const QString& name() const { return m_name; }
  Object& object();
  const Object& object() const;

  const QMap<AttributeName, QVariant>& attributes() const { return m_attributes; }
  bool hasAttribute(AttributeName name) const { return m_attributes.contains(name); }
  //! The stored value, or defaultValue when the attribute is absent. A stored
  //! value that does not convert gives the conversion's own result.
  QVariant getAttribute(AttributeName name, const QVariant& defaultValue) const;
  bool getAttributeBool(AttributeName name, bool defaultValue) const;
  int getAttributeInt(AttributeName name, int defaultValue) const;
  qint64 getAttributeInt64(AttributeName name, qint64 defaultValue) const;
  double getAttributeDouble(AttributeName name, double defaultValue) const;
  QString getAttributeString(AttributeName name, const QString& defaultValue) const;

  //! Translated display name: the DisplayName attribute's key, else "classid:name".
  QString displayName() const;
  //! Translated help text, or a null text when the help key has no translation.
  QString helpText() const;

Q_SIGNALS:
  void attributeChanged(AttributeName name, const QVariant& value);

private:
  // written by the object decoder (no signal) and the attribute update (signal)
  void setAttribute(AttributeName name, const QVariant& value) { m_attributes.insert(name, value); }
  void updateAttribute(AttributeName name, const QVariant& value);

  const QString m_name;
  QMap<AttributeName, QVariant> m_attributes;
};
