/*
 * Builds an event whose argument types stay fixed once constructed.
 */
#include "mirror/event.hpp"

Event::Event(Object& object, const QString& name, std::vector<ValueType> argumentTypes)
  : InterfaceItem(object, name)
  , m_argumentTypes{std::move(argumentTypes)}
{
}
