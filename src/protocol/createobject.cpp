#include "protocol/createobject.hpp"

#include "mirror/object.hpp"

// Specialised mirrors are tested here in order, first match wins; class ids
// compare case-sensitively.
Object* createObject(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId)
{
  return new Object(std::move(connection), handle, classId);
}
