#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <utility>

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

  //! The attributes by name, made into a map on each call.
  QMap<AttributeName, QVariant> attributes() const;
  bool hasAttribute(AttributeName name) const { return findAttribute(name) != nullptr; }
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

public:
  using Attribute = std::pair<AttributeName, QVariant>;
  using Attributes = QList<Attribute>;

private:
  const QVariant* findAttribute(AttributeName name) const;
  // written by the object decoder (no signal) and the attribute update (signal)
  void setAttributes(const Attributes& attributes) { m_attributes = attributes; }
  void updateAttribute(AttributeName name, const QVariant& value);

  const QString m_name;
  // An item has a handful of attributes, searched straight through. The list
  // is implicitly shared: the decoder hands equal attribute blocks (those of
  // one item in every mirror of a class) the same list, copied on a change.
  Attributes m_attributes;
};
