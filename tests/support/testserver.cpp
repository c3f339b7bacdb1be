/*
 * Plays the server side of the binary protocol over a WebSocket. onBinaryMessage() parses and
 * records a frame, emits frameReceived and runs the handler set for its command; serve() installs
 * handlers that answer from a TestWorld. Replies go through sendRaw() to m_client, the current
 * client, so select() must have chosen the right socket before an answer is written. Held and
 * delayed replies remember their socket and select it again when they run. Changes to the world
 * reach the clients through broadcast().
 */
#include "testserver.hpp"

#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cstring>
#include <utility>

#include "testworld.hpp"
#include "wait.hpp"

TestServer::TestServer(QObject* parent)
  : QObject(parent)
  , m_server(new QWebSocketServer(QStringLiteral("test-double"), QWebSocketServer::NonSecureMode, this))
{
  connect(m_server, &QWebSocketServer::newConnection, this, &TestServer::onNewConnection);
}

TestServer::~TestServer()
{
  for(auto* client : std::as_const(m_clients))
  {
    // Disconnected first, because abort() can emit disconnected, whose slot removes the socket
    // from the list this loop is walking.
    client->disconnect(this);
    client->abort();
    client->deleteLater();
  }
  m_server->close();
}

bool TestServer::listen(quint16 port)
{
  // Port 0 lets the system pick a free port, which port() and url() then report.
  return m_server->listen(QHostAddress::LocalHost, port);
}

bool TestServer::listen(const QHostAddress& address, quint16 port)
{
  return m_server->listen(address, port);
}

QString TestServer::errorString() const
{
  return m_server->errorString();
}

quint16 TestServer::port() const
{
  return m_server->serverPort();
}

QUrl TestServer::url() const
{
  QUrl url;
  url.setScheme(QStringLiteral("ws"));
  const QHostAddress address = m_server->serverAddress();
  // A server that is not listening has a null address and also gets 127.0.0.1. The path set below
  // must stay the one onNewConnection() accepts.
  url.setHost(address.isNull() || address == QHostAddress::LocalHost ? QStringLiteral("127.0.0.1") : address.toString());
  url.setPort(port());
  url.setPath(QStringLiteral("/client"));
  return url;
}

void TestServer::setHandler(Message::Command command, Handler handler)
{
  // The last handler set for a command wins: a test overrides one from serve() by setting its own
  // afterwards, and a later serve() puts the standard one back.
  m_handlers.insert(static_cast<uint8_t>(command), std::move(handler));
}

void TestServer::clearHandler(Message::Command command)
{
  m_handlers.remove(static_cast<uint8_t>(command));
}

QList<TestServer::Frame> TestServer::frames(Message::Command command) const
{
  QList<Frame> result;
  for(const auto& frame : m_frames)
    if(frame.command == command)
      result.append(frame);
  return result;
}

int TestServer::count(Message::Command command) const
{
  int n = 0;
  for(const auto& frame : m_frames)
    if(frame.command == command)
      n++;
  return n;
}

bool TestServer::waitForFrame(Message::Command command, int timeoutMs)
{
  // Frames recorded earlier count too, so this returns at once if one came before the call. It
  // relies on recording being switched on.
  const int before = count(command);
  if(before > 0)
    return true;
  return waitUntil([&] { return count(command) > 0; }, timeoutMs);
}

bool TestServer::waitForClient(int timeoutMs)
{
  return waitUntil([&] { return m_client != nullptr; }, timeoutMs);
}

void TestServer::onNewConnection()
{
  // Takes every pending connection, since several can be waiting by the time the signal is
  // handled.
  while(QWebSocket* socket = m_server->nextPendingConnection())
  {
    if(socket->requestUrl().path() != QLatin1String("/client"))
    {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
      socket->deleteLater();
      continue;
    }
    if(!m_multipleClients)
    {
      // The new connection replaces the old one, and knows none of its handles.
      for(auto* old : std::as_const(m_clients))
      {
        // Cut off before it goes, so the old socket's end neither runs the slot below nor emits
        // clientDisconnected. Its handles are therefore dropped from the world here.
        old->disconnect(this);
        old->deleteLater();
        if(m_world)
          m_world->dropClient(m_clientIds.value(old));
      }
      m_clients.clear();
      m_clientIds.clear();
    }
    if(m_maxMessageSize > 0)
    {
      // Set before the message signal is connected; a limit of zero or less leaves Qt's defaults
      // in place.
      socket->setMaxAllowedIncomingMessageSize(m_maxMessageSize);
      socket->setMaxAllowedIncomingFrameSize(m_maxMessageSize);
    }
    // List and id must be filled in before select(), which treats a socket missing from the list
    // as gone and passes the id to the world.
    m_clients.append(socket);
    m_clientIds.insert(socket, m_nextClientId++);
    select(socket);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
      [this, socket](const QByteArray& bytes)
      {
        // Makes the sender the current client, so that the handler's replies go back to it and the
        // world works with its handles.
        select(socket);
        onBinaryMessage(bytes);
      });
    connect(socket, &QWebSocket::disconnected, this,
      [this, socket]()
      {
        m_lastCloseCode = socket->closeCode();
        if(m_clients.removeOne(socket))
        {
          // The id is taken out of the map before the world is told, as nothing can look it up
          // afterwards.
          const int id = m_clientIds.take(socket);
          if(m_multipleClients && m_world)
            m_world->dropClient(id);
          if(m_client == socket)
          {
            // When the current client leaves, the newest of those remaining takes its place; with
            // none left, sends go nowhere.
            m_client = nullptr;
            if(!m_clients.isEmpty())
              select(m_clients.last());
          }
          socket->deleteLater();
        }
        Q_EMIT clientDisconnected();
      });
    Q_EMIT clientConnected();
  }
}

void TestServer::select(QWebSocket* socket)
{
  // A client can go while a send to it runs; the one served before is then
  // gone and must not come back as the current one.
  if(!m_clients.contains(socket))
    socket = nullptr;
  // The current client and the world's selected client change together. With a null socket the
  // world keeps its last selection.
  m_client = socket;
  if(m_world && socket)
    m_world->selectClient(m_clientIds.value(socket));
}

void TestServer::onBinaryMessage(const QByteArray& bytes)
{
  Frame frame;
  frame.bytes = bytes;
  // A frame shorter than the header keeps its default fields but is still recorded and signalled.
  if(bytes.size() >= static_cast<qsizetype>(Message::headerSize))
  {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    frame.command = static_cast<Message::Command>(p[0]);
    // Byte 1 holds the type in its top two bits and the error flag below them: 0x80 shifted by 6
    // gives type 2. The id and size are copied with memcpy because the buffer need not be aligned
    // for them.
    frame.type = static_cast<Message::Type>(p[1] >> 6);
    frame.error = (p[1] & Message::ErrorFlag) != 0;
    std::memcpy(&frame.requestId, p + 2, 2);
    std::memcpy(&frame.dataSize, p + 4, 4);
  }
  if(m_recordFrames)
    m_frames.append(frame);
  // Emitted before the handler runs, so directly connected slots see the request before it is
  // answered.
  Q_EMIT frameReceived(frame);
  // Handlers read the frame's message: one shorter than its header says has
  // none, and is recorded only.
  if(!frame.message())
    return;
  if(auto it = m_handlers.constFind(static_cast<uint8_t>(frame.command)); it != m_handlers.cend())
  {
    const Handler handler = it.value(); // may replace itself
    handler(frame);
  }
}

void TestServer::sendRaw(const QByteArray& bytes)
{
  if(m_client)
  {
    // flush() writes the frame out now instead of on the next turn of the event loop. Without a
    // client the bytes are dropped silently.
    m_client->sendBinaryMessage(bytes);
    m_client->flush();
  }
}

void TestServer::sendText(const QString& text)
{
  if(m_client)
    m_client->sendTextMessage(text);
}

void TestServer::send(const Message& message)
{
  sendRaw(message.toByteArray());
}

Message TestServer::makeReply(const Frame& request, const std::function<void(Message&)>& fill)
{
  // Command and request id are copied from the request, which is how the client matches the reply
  // to it.
  Message message(request.command, Message::Type::Response, request.requestId);
  if(fill)
    fill(message);
  return message;
}

void TestServer::reply(const Frame& request, const std::function<void(Message&)>& fill)
{
  send(makeReply(request, fill));
}

void TestServer::writeErrorBody(Message& message, uint32_t code, const QStringList& args)
{
  // The body is the code, the number of arguments and then the texts. One argument "x" gives the
  // code, 1 and "x"; no arguments give the code and 0.
  message.write<uint32_t>(code);
  message.write<uint32_t>(static_cast<uint32_t>(args.size()));
  for(const auto& arg : args)
    message.write(arg.toUtf8());
}

void TestServer::replyError(const Frame& request, uint32_t code, const QStringList& args)
{
  Message message(request.command, Message::Type::Response, request.requestId);
  writeErrorBody(message, code, args);
  QByteArray bytes = message.toByteArray();
  // The flag goes into the finished bytes, and the OR keeps the type bits that share the byte.
  bytes[1] = static_cast<char>(static_cast<uint8_t>(bytes[1]) | Message::ErrorFlag);
  sendRaw(bytes);
}

void TestServer::pushEvent(Message::Command command, const std::function<void(Message&)>& fill)
{
  // Events answer no request, so their request id is 0.
  Message message(command, Message::Type::Event, 0);
  if(fill)
    fill(message);
  send(message);
}

bool TestServer::sendTo(int client, const Message& message)
{
  // A reverse lookup from id to socket, null when that client is gone. The current client does not
  // change, unlike with select().
  QWebSocket* socket = m_clientIds.key(client, nullptr);
  if(!socket)
    return false;
  socket->sendBinaryMessage(message.toByteArray());
  socket->flush();
  return true;
}

bool TestServer::sendBurst(int client, const QList<QByteArray>& frames, int framesPerWrite)
{
  QWebSocket* socket = m_clientIds.key(client, nullptr);
  if(!socket)
    return false;
  int written = 0;
  for(const auto& frame : frames)
  {
    socket->sendBinaryMessage(frame);
    // Five frames with two per write are flushed after the second and the fourth, and the last one
    // by the flush below. The lower bound of 1 avoids a division by zero.
    if(++written % std::max(framesPerWrite, 1) == 0)
      socket->flush();
  }
  socket->flush();
  return true;
}

void TestServer::broadcast(const Message& event)
{
  // The handle is read from the first four payload bytes, so a shorter event cannot be addressed
  // and is not sent.
  if(event.bytes().size() < Message::headerSize + 4)
    return;
  uint32_t handle;
  std::memcpy(&handle, event.bytes().data() + Message::headerSize, 4);
  // A board's tile change and a fired event count as receipts of the handle.
  const bool counted = event.command() == Message::Command::TileDataChanged || event.command() == Message::Command::EventFired;
  const QByteArray bytes = event.toByteArray();
  // Remembered because select() in the loop changes m_client, while the test below and the restore
  // at the end need the client that was current at the start.
  QWebSocket* const current = m_client;
  for(auto* client : std::as_const(m_clients))
  {
    // The current client gets the event whether or not it holds the handle, the others just if the
    // world says they do. Without a world, the current client alone gets it.
    if(client != current && !(m_world && m_world->clientHolds(m_clientIds.value(client), handle)))
      continue;
    if(counted && m_world)
    {
      // countEvent() is given no client, so the receiver must be the world's selected one first;
      // otherwise the receipt would go to another client's count.
      select(client);
      m_world->countEvent(handle);
    }
    client->sendBinaryMessage(bytes);
    client->flush();
  }
  if(m_client != current)
    select(current);
}

void TestServer::closeClient(int closeCode)
{
  if(m_client)
    m_client->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode));
}

void TestServer::respond(const Frame& frame, std::function<void()> send)
{
  const auto command = static_cast<uint8_t>(frame.command);
  if(!m_holding.contains(command))
  {
    send();
    return;
  }
  // A held reply goes to the client that asked, or nowhere once it is gone.
  m_held[command].append(
    [this, client = QPointer<QWebSocket>(m_client), send = std::move(send)]()
    {
      // The pointer turns null once the socket is deleted; the list check also catches one that
      // has disconnected but still awaits deletion.
      if(!client || !m_clients.contains(client.data()))
        return;
      select(client);
      send();
    });
}

void TestServer::holdReplies(Message::Command command, bool hold)
{
  // Ending the hold leaves queued replies where they are until releaseHeld() sends them.
  if(hold)
    m_holding.insert(static_cast<uint8_t>(command));
  else
    m_holding.remove(static_cast<uint8_t>(command));
}

int TestServer::heldCount(Message::Command command) const
{
  return static_cast<int>(m_held.value(static_cast<uint8_t>(command)).size());
}

void TestServer::releaseHeld(Message::Command command)
{
  // The queue is emptied before the replies run, so one queued meanwhile waits for the next
  // release.
  const auto held = m_held.take(static_cast<uint8_t>(command));
  for(const auto& send : held)
    send();
}

void TestServer::delayObject(const QString& id, int delayMs)
{
  // A delay of zero or less removes the entry, and the object is answered at once again.
  if(delayMs > 0)
    m_objectDelays.insert(id, delayMs);
  else
    m_objectDelays.remove(id);
}

void TestServer::confirmRelease(uint32_t handle)
{
  // The world drops the handle before the client is told, so the two agree by the time the event
  // arrives.
  if(m_world)
    m_world->forget(handle);
  pushEvent(Message::Command::ReleaseObject, [handle](Message& m) { m.write<uint32_t>(handle); });
}

bool TestServer::pushChange(uint32_t handle, const QString& name, const QVariant& value)
{
  if(!m_world)
    return false;
  // An empty result means that the world made no echo; nothing is sent then, and the caller gets
  // false.
  auto echo = m_world->change(handle, name, value);
  if(echo)
    broadcast(*echo);
  return echo.has_value();
}

void TestServer::sendObjects(const Frame& request, const QList<uint32_t>& handles)
{
  // One response carries the objects in the order of the handles. It needs a world, so serve()
  // must have run.
  Message message(request.command, Message::Type::Response, request.requestId);
  for(auto handle : handles)
    m_world->writeObject(message, handle);
  send(message);
}

void TestServer::serve(TestWorld& world)
{
  // Just the address is kept, so the world must live as long as frames can arrive.
  m_world = &world;

  setHandler(Message::Command::Login,
    [this](const Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          // The policy is read when the reply goes out, so changing it while a login is held still
          // takes effect.
          if(m_policy.acceptLogin)
            reply(frame);
          else
            replyError(frame, m_policy.loginErrorCode);
        });
    });

  setHandler(Message::Command::NewSession,
    [this](const Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          if(!m_policy.acceptSession)
          {
            replyError(frame, m_policy.sessionErrorCode);
            return;
          }
          Message message(frame.command, Message::Type::Response, frame.requestId);
          // The session id goes out as its 16 bytes in RFC 4122 order, followed by the root
          // object.
          const QByteArray uuid = m_world->sessionUUID.toRfc4122();
          message.writeRaw(uuid.constData(), static_cast<size_t>(uuid.size()));
          m_world->writeObject(message, m_world->rootHandle);
          send(message);
        });
    });

  setHandler(Message::Command::GetTileInfo,
    [this](const Frame& frame)
    {
      respond(frame, [this, frame]() { reply(frame, [this](Message& m) { m_world->writeTileInfo(m); }); });
    });

  setHandler(Message::Command::GetObject,
    [this](const Frame& frame)
    {
      const auto answer = [this, frame]()
      {
        // The hold is checked when the answer runs, so a delayed request can still be held after
        // its delay is over. The lookup happens inside as well and finds the world as it is then.
        respond(frame,
          [this, frame]()
          {
            const QString id = QString::fromLatin1(frame.message()->read<QByteArray>());
            if(auto* object = m_world->findById(id))
              sendObjects(frame, {object->handle});
            else
              replyError(frame, 4000003, {id});
          });
      };
      const auto request = frame.message();
      // The id is read here just to find the delay; the answer reads it again from the frame.
      const int delay = request ? m_objectDelays.value(QString::fromLatin1(request->read<QByteArray>()), 0) : 0;
      if(delay <= 0)
        return answer();
      // late, to the client that asked, or to nobody once it is gone
      QTimer::singleShot(delay, this,
        [this, client = QPointer<QWebSocket>(m_client), answer]()
        {
          if(!client || !m_clients.contains(client.data()))
            return;
          select(client);
          answer();
        });
    });

  setHandler(Message::Command::GetObjectPropertyObject,
    [this](const Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          auto request = frame.message();
          const auto handle = request->read<uint32_t>();
          const QString name = QString::fromLatin1(request->read<QByteArray>());
          if(auto* object = m_world->resolve(handle, name))
            sendObjects(frame, {object->handle});
          else
            replyError(frame, 4000004, {name});
        });
    });

  setHandler(Message::Command::GetVectorPropertyObjects,
    [this](const Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          auto request = frame.message();
          const auto handle = request->read<uint32_t>();
          const QString name = QString::fromLatin1(request->read<QByteArray>());
          const auto first = request->read<uint32_t>();
          const auto last = request->read<uint32_t>();
          // An unset result means the range could not be resolved and becomes an error; otherwise
          // all objects go into one response.
          if(const auto handles = m_world->resolveRange(handle, name, first, last))
            sendObjects(frame, *handles);
          else
            replyError(frame, 4000005, {name});
        });
    });

  setHandler(Message::Command::SetProperty,
    [this](const Frame& frame)
    {
      respond(frame,
        [this, frame]()
        {
          // The write happens inside the closure, so holding the command delays the change itself
          // and not just the reply.
          auto echo = m_world->setProperty(*frame.message());
          if(frame.type == Message::Type::Request)
          {
            // The asking client gets its reply before the echo, because the broadcast follows. An
            // event gets no reply, but its change is echoed all the same.
            if(echo)
              reply(frame);
            else
              replyError(frame, 4000006);
          }
          if(echo)
            broadcast(*echo);
        });
    });

  // writes without a reply: the world's echo goes to every client
  using Write = std::function<std::optional<Message>(TestWorld&, const Message&)>;
  // Three commands share one handler shape, and the table pairs them with the world's method to
  // run. A new write of this kind needs just another row.
  const std::pair<Message::Command, Write> writes[] = {
    {Message::Command::SetVectorProperty, &TestWorld::setVectorProperty},
    {Message::Command::SetObjectPropertyById, &TestWorld::setObjectPropertyById},
    {Message::Command::SetUnitPropertyUnit, &TestWorld::setUnitPropertyUnit},
  };
  for(const auto& entry : writes)
    setHandler(entry.first,
      [this, write = entry.second](const Frame& frame)
      {
        respond(frame,
          [this, frame, write]()
          {
            // A refused write leaves no trace on the wire: there is neither an echo nor an error.
            if(auto echo = write(*m_world, *frame.message()))
              broadcast(*echo);
          });
      });

  setHandler(Message::Command::ReleaseObject,
    [this](const Frame& frame)
    {
      auto request = frame.message();
      const auto handle = request->read<uint32_t>();
      const auto count = request->read<uint32_t>();
      // A short request is caught before it can touch the counts. release() runs ahead of the
      // policy check, so the world keeps count even when confirmations are off. This handler does
      // not use respond(), so holdReplies() has no effect on it.
      if(!request->failed() && m_world->release(handle, count) && m_policy.confirmReleases)
        confirmRelease(handle);
    });
}
