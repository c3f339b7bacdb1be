/*
 * Installs handlers on a TestServer for five commands and answers them from the TestWorld and from
 * what the test registered. Method calls pass through onCall(), which decodes and records the call
 * and finds its handler, and then reply(), which turns the handler's Result into a frame. The
 * replies are built in closures handed to respond(), which runs them at once or queues them while
 * their command is held, so state read inside a closure is the state at release. Server and world
 * are kept by reference and must outlive this object.
 */
#include "requestserver.hpp"

#include "testworld.hpp"

RequestServer::RequestServer(TestServer& server, TestWorld& world)
  : m_server{server}
  , m_world{world}
{
  // Both forms of call share onCall(); the command stored in the frame later tells decode() which
  // layout to read.
  m_server.setHandler(Message::Command::CallMethod, [this](const TestServer::Frame& f) { onCall(f); });
  m_server.setHandler(Message::Command::CallMethodByPath, [this](const TestServer::Frame& f) { onCall(f); });

  m_server.setHandler(Message::Command::GetObjects,
    [this](const TestServer::Frame& frame)
    {
      respond(frame.command,
        [this, frame]()
        {
          // TestServer runs handlers just for frames that have a message, so the result is used
          // here without a check.
          auto request = frame.message();
          const auto handle = request->read<uint32_t>();
          const auto first = request->read<uint32_t>();
          const auto last = request->read<uint32_t>();
          const auto it = lists.constFind(handle);
          // A payload that is too short shows up in failed() after the three reads. The range is
          // inclusive: a list of three elements accepts 0 to 2, and an empty list refuses even 0
          // to 0, because last must be below the size.
          if(request->failed() || it == lists.cend() || first > last || last >= static_cast<uint32_t>(it->size()))
          {
            m_server.replyError(frame, 4000007);
            return;
          }
          Message reply(frame.command, Message::Type::Response, frame.requestId);
          for(uint32_t i = first; i <= last; ++i)
            m_world.writeObject(reply, it->at(static_cast<qsizetype>(i)));
          m_server.send(reply);
        });
    });

  m_server.setHandler(Message::Command::CreateObject,
    [this](const TestServer::Frame& frame)
    {
      respond(frame.command,
        [this, frame]()
        {
          const QString classId = QString::fromLatin1(frame.message()->read<QByteArray>());
          // An empty class id, sent as such or left by a failed read, is refused before a handle
          // is used up.
          if(classId.isEmpty())
          {
            m_server.replyError(frame, 4000008);
            return;
          }
          // A class without an entry in classItems yields an empty list, so its object gets just
          // the "id" property that create() adds.
          const uint32_t handle = create(classId, classItems.value(classId));
          Message reply(frame.command, Message::Type::Response, frame.requestId);
          m_world.writeObject(reply, handle);
          m_server.send(reply);
        });
    });

  m_server.setHandler(Message::Command::GetServerDiagnosticReport,
    [this](const TestServer::Frame& frame)
    {
      respond(frame.command,
        [this, frame]()
        {
          // Read when the reply goes out, so a test can still set reportError while the request is
          // held.
          if(reportError)
          {
            m_server.replyError(frame, 4000009);
            return;
          }
          m_server.reply(frame,
            [this](Message& m)
            {
              m.write(serverInfo);
              m.write(serverLog);
              m.write(worldFile);
            });
        });
    });
}

RequestServer::~RequestServer()
{
  // The handlers capture this, so they must be gone before the members are. Replies still held are
  // dropped unsent.
  for(auto command : {Message::Command::CallMethod, Message::Command::CallMethodByPath, Message::Command::GetObjects,
        Message::Command::CreateObject, Message::Command::GetServerDiagnosticReport})
    m_server.clearHandler(command);
}

RequestServer::Call RequestServer::decode(const TestServer::Frame& frame)
{
  Call call;
  call.frame = frame;
  call.byPath = frame.command == Message::Command::CallMethodByPath;
  auto message = frame.message();
  // Without a message the call keeps just its frame and byPath, and complete stays false.
  if(!message)
    return call;
  // A path call carries no handle and its name is UTF-8; the other form has the handle first and a
  // Latin-1 name.
  if(call.byPath)
    call.name = QString::fromUtf8(message->read<QByteArray>());
  else
  {
    call.handle = message->read<uint32_t>();
    call.name = QString::fromLatin1(message->read<QByteArray>());
  }
  call.resultType = message->read<ValueType>();
  const auto count = message->read<uint8_t>();
  // The loop ends at the first failed read, so a count larger than the payload adds no made-up
  // arguments.
  for(uint8_t i = 0; i < count && !message->failed(); ++i)
  {
    const auto type = message->read<ValueType>();
    QVariant value;
    switch(type)
    {
      case ValueType::Boolean:
        value = message->read<uint8_t>() != 0;
        break;
      case ValueType::Enum:
      case ValueType::Integer:
        value = static_cast<qint64>(message->read<int64_t>());
        break;
      case ValueType::Float:
        value = message->read<double>();
        break;
      case ValueType::String:
        value = QString::fromUtf8(message->read<QByteArray>());
        break;
      case ValueType::Object:
        value = static_cast<qint64>(message->read<uint32_t>());
        break;
      default:
        // The length of a value with an unknown tag is not known, so nothing after it can be read.
        // Failing ends the loop, keeps the arguments read so far and leaves complete false.
        message->fail();
        break;
    }
    if(!message->failed())
      call.arguments.append({type, value});
  }
  call.complete = !message->failed() && message->bytesRemaining() == 0;
  return call;
}

void RequestServer::setMethod(uint32_t handle, const QString& name, Handler handler)
{
  // A second handler for the same handle and name replaces the first.
  m_methods.insert({handle, name}, std::move(handler));
}

void RequestServer::setPath(const QString& path, Handler handler)
{
  m_paths.insert(path, std::move(handler));
}

QList<RequestServer::Call> RequestServer::calls(const QString& name) const
{
  QList<Call> result;
  for(const auto& call : m_calls)
    if(call.name == name)
      result.append(call);
  return result;
}

uint32_t RequestServer::create(const QString& classId, QList<ItemDescription> items)
{
  const uint32_t handle = nextHandle++;
  // The id comes first in the item list. Class "train" with nextHandle at 1000 gives the id
  // "train_1000", and the next object gets handle 1001.
  items.prepend(ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("%1_%2").arg(classId).arg(handle)));
  m_world.add(ObjectDescription(handle, classId, std::move(items)));
  return handle;
}

void RequestServer::hold(Message::Command command, bool on)
{
  // Ending a hold does not send what is queued; that waits for releaseHeld(), while new requests
  // are answered at once.
  if(on)
    m_holding.insert(static_cast<uint8_t>(command));
  else
    m_holding.remove(static_cast<uint8_t>(command));
}

int RequestServer::heldCount(Message::Command command) const
{
  return static_cast<int>(m_held.value(static_cast<uint8_t>(command)).size());
}

void RequestServer::releaseHeld(Message::Command command)
{
  // Taking the list out first means that a reply queued during the loop lands in a new list, not
  // in the one being walked. The hold itself stays on.
  const auto held = m_held.take(static_cast<uint8_t>(command));
  for(const auto& send : held)
    send();
}

void RequestServer::respond(Message::Command command, std::function<void()> send)
{
  if(m_holding.contains(static_cast<uint8_t>(command)))
    m_held[static_cast<uint8_t>(command)].append(std::move(send));
  else
    send();
}

void RequestServer::onCall(const TestServer::Frame& frame)
{
  const Call call = decode(frame);
  // Recorded before the handler lookup, so calls() also lists calls that have no handler or are
  // still held.
  m_calls.append(call);
  // The lookup copies the handler into the closure, so a later setMethod() or setPath() does not
  // change how a held call is answered.
  Handler handler = call.byPath ? m_paths.value(call.name) : m_methods.value({call.handle, call.name});
  if(!handler)
    return;
  // the handler runs when the reply goes out, so a held call acts on release
  respond(frame.command,
    [this, call, handler]()
    {
      const Result result = handler(call);
      // An event call runs its handler for the side effects, but its result is dropped.
      if(call.isRequest())
        reply(call, result);
    });
}

void RequestServer::reply(const Call& call, const Result& result)
{
  switch(result.kind)
  {
    case Result::Kind::None:
      break;
    case Result::Kind::Success:
      m_server.reply(call.frame);
      break;
    case Result::Kind::Error:
      m_server.replyError(call.frame, result.code, result.args);
      break;
    case Result::Kind::Boolean:
      m_server.reply(call.frame, [&](Message& m) { m.write<uint8_t>(result.value ? 1 : 0); });
      break;
    case Result::Kind::Object:
      m_server.reply(call.frame, [&](Message& m) { m_world.writeObject(m, result.handle); });
      break;
    case Result::Kind::Raw:
      m_server.reply(call.frame, [&](Message& m) { m.writeRaw(result.raw.constData(), static_cast<size_t>(result.raw.size())); });
      break;
    case Result::Kind::RawError:
    {
      // Built as a plain reply and flagged afterwards, since replyError() would write a code and
      // arguments instead of the given bytes. The OR leaves the type bits in the same byte as they
      // are.
      QByteArray bytes = TestServer::makeReply(call.frame, [&](Message& m) { m.writeRaw(result.raw.constData(), static_cast<size_t>(result.raw.size())); }).toByteArray();
      bytes[1] = static_cast<char>(static_cast<uint8_t>(bytes[1]) | Message::ErrorFlag);
      m_server.sendRaw(bytes);
      break;
    }
  }
}
