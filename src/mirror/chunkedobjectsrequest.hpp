#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"
#include "protocol/pendingrequest.hpp"

class ObjectVectorProperty;

// Fetches every element of an object vector property in ranges of at most
// chunkSize, one request at a time, and hands them over at once. A server
// may list any number of objects, and the reply of one range is decoded in
// one go: bounded ranges keep the GUI thread answering in between. Holds the
// property's object while it fetches; a new start, cancel() or the end of
// this withdraws the request in flight.
class ChunkedObjectsRequest
{
public:
  using Callback = std::function<void(const std::vector<ObjectPtr>& objects, std::optional<const Error> error)>;

  //! Most objects one request asks for.
  static constexpr int chunkSize = 1000;

  ChunkedObjectsRequest() = default;
  ChunkedObjectsRequest(const ChunkedObjectsRequest&) = delete;
  ChunkedObjectsRequest& operator=(const ChunkedObjectsRequest&) = delete;

  //! Fetches elements 0 to size - 1 as the property of owner lists them
  //! now; the callback runs once, with all of them (those that came, should
  //! a reply bring fewer than asked) or with the first error.
  void start(const ObjectPtr& owner, ObjectVectorProperty& property, Callback callback);
  void cancel();
  bool isPending() const { return m_request.isPending(); }

private:
  void next();

  ObjectPtr m_owner;
  ObjectVectorProperty* m_property = nullptr;
  int m_size = 0;
  std::vector<ObjectPtr> m_objects;
  Callback m_callback;
  PendingRequest m_request;
};
