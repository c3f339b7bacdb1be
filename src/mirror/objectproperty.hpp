#pragma once

#include <functional>
#include <optional>

#include "mirror/abstractproperty.hpp"
#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"

// A property whose value is a reference to another server object, held as
// that object's id and resolved on demand.
class ObjectProperty : public AbstractProperty
{
  friend class Connection;

public:
  ObjectProperty(Object& object, const QString& name, PropertyFlags flags, const QString& id);

  //! Id of the referenced object; empty when nothing is referenced.
  const QString& objectId() const { return m_id; }

  //! Fetches the referenced object (sent whatever the id); returns the request id.
  int getObject(std::function<void(const ObjectPtr&, std::optional<const Error>)> callback);
  //! Asks the server to point the property at the object with that id.
  void setByObjectId(const QString& id);

private:
  void applyEcho(const QString& id);

  QString m_id;
};
