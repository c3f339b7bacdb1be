#pragma once

#include <QList>
#include <QVariant>
#include <vector>

#include "mirror/interfaceitem.hpp"
#include "protocol/valuetype.hpp"

// An event a mirrored object can fire, with its declared argument types;
// the server's EventFired becomes fired().
class Event : public InterfaceItem
{
  Q_OBJECT

public:
  Event(Object& object, const QString& name, std::vector<ValueType> argumentTypes);

  const std::vector<ValueType>& argumentTypes() const { return m_argumentTypes; }

Q_SIGNALS:
  void fired(QList<QVariant> arguments);

private:
  const std::vector<ValueType> m_argumentTypes;
};
