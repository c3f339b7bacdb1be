/*
 * Fetches a long object list as a chain of requests. start() records the size and calls next(),
 * whose reply handler appends the objects and calls next() again until all have come, a reply
 * falls short or an error arrives. m_objects doubles as the progress marker: its length is the
 * next index to ask for.
 */
#include "mirror/chunkedobjectsrequest.hpp"

#include <algorithm>

#include "mirror/object.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "protocol/connection.hpp"

void ChunkedObjectsRequest::start(const ObjectPtr& owner, ObjectVectorProperty& property, Callback callback)
{
  cancel();
  if(property.size() < 1)
  {
    callback({}, std::nullopt);
    return;
  }
  m_owner = owner;
  m_property = &property;
  m_size = property.size();
  m_objects.reserve(static_cast<size_t>(m_size));
  m_callback = std::move(callback);
  next();
}

void ChunkedObjectsRequest::cancel()
{
  m_request.cancel();
  m_callback = nullptr;
  m_objects.clear();
  m_property = nullptr;
  m_owner.reset();
}

void ChunkedObjectsRequest::next()
{
  const int first = static_cast<int>(m_objects.size());
  // With 2500 elements the ranges are 0 to 999, 1000 to 1999 and 2000 to 2499.
  const int last = std::min(first + chunkSize, m_size) - 1;
  m_request = PendingRequest(m_owner->connection(), m_property->getObjects(first, last,
    [this, asked = static_cast<size_t>(last - first + 1)](const std::vector<ObjectPtr>& objects, std::optional<const Error> error)
    {
      if(!error)
        m_objects.insert(m_objects.end(), objects.begin(), objects.end());
      if(!error && objects.size() == asked && static_cast<int>(m_objects.size()) < m_size)
      {
        next();
        return;
      }
      // the callback may start the next fetch or destroy this
      Callback callback = std::move(m_callback);
      std::vector<ObjectPtr> all = std::move(m_objects);
      m_objects.clear();
      m_owner.reset();
      m_property = nullptr;
      // An error discards what earlier ranges brought; a short reply still delivers it, without an
      // error.
      callback(error ? std::vector<ObjectPtr>() : all, error);
    }));
}
