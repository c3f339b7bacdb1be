#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "mirror/abstractproperty.hpp"
#include "mirror/abstractvectorproperty.hpp"
#include "mirror/event.hpp"
#include "mirror/interfaceitems.hpp"
#include "mirror/method.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectptr.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/property.hpp"
#include "mirror/unitproperty.hpp"
#include "mirror/vectorproperty.hpp"

class Connection;
class Message;

// The client's mirror of one server object: its connection, handle, class id
// and interface items. Built only by the connection's object decoder and held
// through ObjectPtr; every mirror keeps its connection alive.
class Object : public QObject
{
  Q_OBJECT
  friend class BaseProperty;
  friend class Connection;

public:
  Object(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId);
  ~Object() override;

  const std::shared_ptr<Connection>& connection() const { return m_connection; }
  unsigned int handle() const { return m_handle; }
  const QString& classId() const { return m_classId; }
  const InterfaceItems& interfaceItems() const { return m_interfaceItems; }

  // lookups by exact name; null when absent or of another kind
  InterfaceItem* getInterfaceItem(const QString& name);
  const InterfaceItem* getInterfaceItem(const QString& name) const;
  AbstractProperty* getProperty(const QString& name);
  const AbstractProperty* getProperty(const QString& name) const;
  UnitProperty* getUnitProperty(const QString& name);
  const UnitProperty* getUnitProperty(const QString& name) const;
  ObjectProperty* getObjectProperty(const QString& name);
  const ObjectProperty* getObjectProperty(const QString& name) const;
  AbstractVectorProperty* getVectorProperty(const QString& name);
  const AbstractVectorProperty* getVectorProperty(const QString& name) const;
  ObjectVectorProperty* getObjectVectorProperty(const QString& name);
  Method* getMethod(const QString& name);
  const Method* getMethod(const QString& name) const;
  Event* getEvent(const QString& name);
  const Event* getEvent(const QString& name) const;

  // typed reads: the default unless the property exists with exactly that type
  bool getPropertyValueBool(const QString& name, bool defaultValue) const;
  int getPropertyValueInt(const QString& name, int defaultValue) const;
  QString getPropertyValueString(const QString& name, const QString& defaultValue) const;
  template<class T>
  T getPropertyValueEnum(const QString& name, T defaultValue) const
  {
    if(const auto* property = getProperty(name); property && property->type() == ValueType::Enum)
      return static_cast<T>(property->toInt64());
    return defaultValue;
  }
  QVariant getPropertyValue(const QString& name, const QVariant& defaultValue) const;

  // writes as events; the value changes with the server's echo
  void setPropertyValue(const QString& name, bool value);
  void setPropertyValue(const QString& name, int value);
  void setPropertyValue(const QString& name, const QVariant& value);

  //! Calls the method without arguments and without reply, when it exists.
  void callMethod(const QString& name);

  //! Runs once after the decoder added every item of a new mirror.
  virtual void created();
  //! Handles an event addressed to this mirror, read position just after the
  //! handle. The base decodes EventFired and ignores everything else.
  virtual void processMessage(const Message& message);

Q_SIGNALS:
  //! The server destroyed the object; the mirror stays usable.
  void dead();

private:
  // what every event reads first, beside the QObject's own pointers
  InterfaceItems m_interfaceItems;
  std::shared_ptr<Connection> m_connection;
  const unsigned int m_handle;
  QString m_classId;
};
