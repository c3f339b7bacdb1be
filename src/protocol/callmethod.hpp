#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "protocol/message.hpp"
#include "protocol/valuetype.hpp"

// Method calls with typed arguments. The wire tags follow the argument types
// at the call site; the method's declared types are never consulted, so a
// call is sent as written even when the server declares something else.
//
//   callMethod(*method, nullptr, QStringLiteral("train_1"));           // event, no reply
//   m_request = PendingRequest(connection, callMethod(*method, [](std::optional<const Error>) {})); // success or Error
//   m_request = PendingRequest(connection, callMethodR<bool>(*method, callback, speed, unit, true));

namespace callmethod_detail
{
template<class T>
struct IsObjectPointer : std::false_type
{
};

template<class T>
struct IsObjectPointer<std::shared_ptr<T>> : std::is_base_of<Object, T>
{
};

template<class T>
constexpr ValueType valueTypeOf()
{
  if constexpr(std::is_same_v<T, bool>)
    return ValueType::Boolean;
  else if constexpr(std::is_enum_v<T>)
    return ValueType::Enum;
  else if constexpr(std::is_integral_v<T>)
    return ValueType::Integer;
  else if constexpr(std::is_same_v<T, double>)
    return ValueType::Float;
  else if constexpr(std::is_same_v<T, QString>)
    return ValueType::String;
  else if constexpr(IsObjectPointer<T>::value)
    return ValueType::Object;
  else
    return ValueType::Invalid;
}

template<class>
inline constexpr bool dependentFalse = false;
}

//! Wire type of a method argument or result type; Invalid for types that
//! cannot travel as one.
template<class T>
inline constexpr ValueType value_type_v = callmethod_detail::valueTypeOf<std::remove_cv_t<T>>();

namespace callmethod_detail
{
template<class T>
void writeArgument(Message& message, const T& value)
{
  constexpr ValueType type = value_type_v<T>;
  static_assert(type != ValueType::Invalid, "this type cannot be sent as a method argument");
  message.write(type);
  if constexpr(type == ValueType::Boolean)
    message.write<uint8_t>(value ? 1 : 0);
  else if constexpr(type == ValueType::Enum)
    message.write<int64_t>(static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(value)));
  else if constexpr(type == ValueType::Integer)
    message.write<int64_t>(static_cast<int64_t>(value));
  else if constexpr(type == ValueType::Float)
    message.write<double>(value);
  else if constexpr(type == ValueType::String)
    message.write(value.toUtf8());
  else
  {
    // an object argument travels as its handle, never as its id
    Q_ASSERT(value);
    message.write<uint32_t>(value->handle());
  }
}

template<class... Args>
void writeArguments(Message& message, ValueType resultType, const Args&... args)
{
  static_assert(sizeof...(Args) <= 255, "the argument count is one byte");
  message.write(resultType);
  message.write<uint8_t>(static_cast<uint8_t>(sizeof...(Args)));
  (writeArgument(message, args), ...);
}

template<class... Args>
std::unique_ptr<Message> newCall(Method& method, std::unique_ptr<Message> message, ValueType resultType, const Args&... args)
{
  message->write<uint32_t>(method.object().handle());
  message->write(method.name().toLatin1());
  writeArguments(*message, resultType, args...);
  return message;
}

template<class R>
void checkResultType()
{
  static_assert(std::is_same_v<R, bool> || std::is_same_v<R, ObjectPtr>, "method results are bool or ObjectPtr");
}

//! The result in a plain reply; empty when the payload cannot hold it.
template<class R>
std::optional<R> readResult(Connection& connection, const Message& reply)
{
  if constexpr(std::is_same_v<R, bool>)
  {
    const auto value = reply.read<uint8_t>();
    if(reply.failed())
      return std::nullopt;
    return value != 0;
  }
  else
  {
    ObjectPtr object = connection.readObject(reply);
    if(reply.failed() || !object)
      return std::nullopt;
    return object;
  }
}

//! Reply handler of the typed forms. connection decodes object results; an
//! error reply gives the Error, a reply that cannot be read the client's own.
template<class R, class ConnectionHolder>
Connection::ReplyCallback resultHandler(ConnectionHolder connection, std::function<void(const R&, std::optional<const Error>)> callback)
{
  return [connection = std::move(connection), callback = std::move(callback)](const std::shared_ptr<Message>& reply)
  {
    if(reply->isError())
      callback(R{}, Error::fromReply(*reply));
    else if(auto result = readResult<R>(*connection, *reply))
      callback(*result, std::nullopt);
    else
      callback(R{}, Error::malformedReply());
  };
}

template<class R, class ConnectionHolder>
int sendRequest(Connection& connection, std::unique_ptr<Message>& message, ConnectionHolder holder, std::function<void(const R&, std::optional<const Error>)> callback)
{
  Q_ASSERT(callback);
  const int requestId = message->requestId();
  Connection::ReplyCallback cancelledReader;
  // an object result the server sent is read after a cancel, and so released
  if constexpr(std::is_same_v<R, ObjectPtr>)
    cancelledReader = [target = &connection](const std::shared_ptr<Message>& reply) { target->readObject(*reply); };
  connection.send(message, resultHandler<R>(std::move(holder), std::move(callback)), std::move(cancelledReader));
  return requestId;
}
}

//! Calls the method without reply.
template<class... Args>
void callMethod(Method& method, std::nullptr_t, Args... args)
{
  auto message = callmethod_detail::newCall(method, Message::newEvent(Message::Command::CallMethod), ValueType::Invalid, args...);
  method.object().connection()->send(message);
}

//! Calls the method as a request; the callback learns success or the Error.
//! Returns the request id.
template<class... Args>
int callMethod(Method& method, std::function<void(std::optional<const Error>)> callback, Args... args)
{
  Q_ASSERT(callback);
  auto message = callmethod_detail::newCall(method, Message::newRequest(Message::Command::CallMethod), ValueType::Invalid, args...);
  const int requestId = message->requestId();
  method.object().connection()->send(message,
    [callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      // the payload of a successful call is not read
      if(reply->isError())
        callback(Error::fromReply(*reply));
      else
        callback(std::nullopt);
    });
  return requestId;
}

//! Calls the method for a result of type R (bool or ObjectPtr); with an Error
//! the callback gets false or an empty pointer. Returns the request id.
template<class R, class... Args>
int callMethodR(Method& method, std::function<void(const R&, std::optional<const Error>)> callback, Args... args)
{
  callmethod_detail::checkResultType<R>();
  auto message = callmethod_detail::newCall(method, Message::newRequest(Message::Command::CallMethod), value_type_v<R>, args...);
  // the pending reply keeps the connection that decodes it
  std::shared_ptr<Connection> connection = method.object().connection();
  Connection& target = *connection;
  return callmethod_detail::sendRequest<R>(target, message, std::move(connection), std::move(callback));
}

//! As callMethodR, on the given connection.
template<class R, class... Args>
int callMethod(Connection& connection, Method& method, std::function<void(const R&, std::optional<const Error>)> callback, Args... args)
{
  callmethod_detail::checkResultType<R>();
  auto message = callmethod_detail::newCall(method, Message::newRequest(Message::Command::CallMethod), value_type_v<R>, args...);
  // the handler is owned by that connection, so a plain pointer does
  return callmethod_detail::sendRequest<R>(connection, message, &connection, std::move(callback));
}

//! Calls the method named by path (object id, ".", method name; UTF-8) on the
//! given connection. Returns the request id.
template<class R, class... Args>
int callMethodR(Connection& connection, std::string_view path, std::function<void(const R&, std::optional<const Error>)> callback, Args... args)
{
  callmethod_detail::checkResultType<R>();
  auto message = Message::newRequest(Message::Command::CallMethodByPath);
  message->write(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  callmethod_detail::writeArguments(*message, value_type_v<R>, args...);
  return callmethod_detail::sendRequest<R>(connection, message, &connection, std::move(callback));
}
