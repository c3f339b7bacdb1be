#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "mirror/abstractvectorproperty.hpp"
#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"

class Connection;

// A list of references to server objects, held as their ids and resolved
// through the connection on demand.
class ObjectVectorProperty : public AbstractVectorProperty
{
  friend class Connection;

public:
  ObjectVectorProperty(Object& object, const QString& name, PropertyFlags flags, const QStringList& ids);

  int size() const override { return static_cast<int>(m_ids.size()); }
  //! Ids of the referenced objects, in server order.
  const QStringList& objectIds() const { return m_ids; }

  //! Fetches the object of one element; returns the request id.
  int getObject(int index, std::function<void(const ObjectPtr&, std::optional<const Error>)> callback);
  //! Fetches elements first..last in element order; returns the request id.
  int getObjects(int first, int last, std::function<void(const std::vector<ObjectPtr>&, std::optional<const Error>)> callback);

private:
  void applyEcho(QStringList ids);

  QStringList m_ids;
};
