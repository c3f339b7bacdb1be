// The session: the socket, its state, the handshake and the end of a session.
#include "protocol/connection.hpp"

#include <QCryptographicHash>
#include <QWebSocket>

#include "mirror/board.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "protocol/message.hpp"

namespace
{

bool isPropertyEcho(const QByteArray& frame)
{
  return frame.size() >= 2 && static_cast<uint8_t>(frame[0]) == static_cast<uint8_t>(Message::Command::PropertyChanged)
    && (static_cast<uint8_t>(frame[1]) >> 6) == static_cast<uint8_t>(Message::Type::Event);
}

}

// How many of the socket's signal handlers are running. A socket must not be
// deleted inside one of its own signals, so a connection destroyed there
// hands its socket to deleteLater() and this count to the outermost handler,
// which frees it when it ends.
struct Connection::SocketSignalDepth
{
  int running = 0;
  bool orphaned = false;
};

// Marks a socket signal handler: counts its depth and keeps the connection
// alive until the handler is done, so a callback that drops the last
// reference cannot destroy the connection under the dispatcher.
class Connection::SocketSignalScope
{
public:
  //! Without keepAlive the handler holds what it needs itself.
  explicit SocketSignalScope(Connection& connection, bool keepAlive = true)
    : m_self{keepAlive ? connection.weak_from_this().lock() : nullptr}
    , m_depth{*connection.m_socketSignalDepth}
  {
    ++m_depth.running;
  }

  ~SocketSignalScope()
  {
    m_self.reset();
    if(--m_depth.running == 0 && m_depth.orphaned)
      delete &m_depth;
  }

  SocketSignalScope(const SocketSignalScope&) = delete;
  SocketSignalScope& operator=(const SocketSignalScope&) = delete;

private:
  std::shared_ptr<Connection> m_self;
  SocketSignalDepth& m_depth;
};

Connection::Connection()
  : webSocket{std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::Version13, nullptr)}
  , m_socketSignalDepth{std::make_unique<SocketSignalDepth>()}
{
  QWebSocket* socket = webSocket.get();
  connect(socket, &QWebSocket::connected, this,
    [this]()
    {
      SocketSignalScope scope(*this);
      socketConnected();
    });
  connect(socket, &QWebSocket::disconnected, this,
    [this]()
    {
      SocketSignalScope scope(*this);
      socketDisconnected();
    });
  connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
    [this](QAbstractSocket::SocketError error)
    {
      SocketSignalScope scope(*this);
      socketError(error);
    });
  connect(socket, &QWebSocket::binaryMessageReceived, this,
    [this](const QByteArray& frame)
    {
      // A property echo keeps its mirror, which holds this connection, while
      // a receiver runs; it touches nothing of the connection afterwards.
      SocketSignalScope scope(*this, !isPropertyEcho(frame));
      processFrame(frame);
    });
}

Connection::~Connection()
{
  // Every mirror holds this connection, so none is left here; what remains
  // is dropped without effect on the server.
  m_requests.clear();
  passwordDigest.fill('\0');
  QObject::disconnect(webSocket.get(), nullptr, this, nullptr);
  if(m_socketSignalDepth->running > 0)
  {
    // inside one of the socket's signals: close and delete it once that is over
    m_socketSignalDepth.release()->orphaned = true;
    QWebSocket* socket = webSocket.release();
    QMetaObject::invokeMethod(
      socket,
      [socket]()
      {
        socket->abort();
        socket->deleteLater();
      },
      Qt::QueuedConnection);
  }
  else
    webSocket->abort();
}

void Connection::connectToHost(const QUrl& url, const QString& name, const QString& password)
{
  userName = name;
  passwordDigest.fill('\0');
  if(password.isEmpty())
    passwordDigest.clear();
  else
    passwordDigest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
  m_sessionEnded = false;
  setState(State::Connecting);
  webSocket->open(url);
}

void Connection::disconnectFromHost()
{
  closeSocket();
}

void Connection::closeSocket()
{
  webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

QString Connection::errorString() const
{
  return webSocket->errorString();
}

QHostAddress Connection::peerAddress() const
{
  return webSocket->peerAddress();
}

quint16 Connection::peerPort() const
{
  return webSocket->peerPort();
}

void Connection::setState(State state)
{
  if(state == m_state)
    return;
  m_state = state;
  Q_EMIT stateChanged();
}

void Connection::setWorld(const ObjectPtr& world)
{
  if(world == m_world)
    return;
  m_world = world;
  Q_EMIT worldChanged();
}

QString Connection::worldUUID() const
{
  if(m_world)
    if(const auto* property = m_world->getProperty(QStringLiteral("uuid")))
      return property->toString();
  return {};
}

// handshake

void Connection::socketConnected()
{
  setState(State::Authenticating);
  auto message = Message::newRequest(Message::Command::Login);
  message->write(userName.toUtf8());
  message->write(passwordDigest);
  // the digest is needed for this one message only
  passwordDigest.fill('\0');
  passwordDigest.clear();
  send(message, [this](const std::shared_ptr<Message>& reply) { loginReply(*reply); });
}

void Connection::loginReply(const Message& reply)
{
  if(!reply.isPlainResponse())
  {
    setState(State::AuthenticationFailed);
    closeSocket();
    return;
  }
  setState(State::CreatingSession);
  auto message = Message::newRequest(Message::Command::NewSession);
  send(message, [this](const std::shared_ptr<Message>& r) { newSessionReply(*r); });
}

void Connection::newSessionReply(const Message& reply)
{
  if(!reply.isPlainResponse())
  {
    setState(State::CreateSessionFailed);
    closeSocket();
    return;
  }

  const QByteArray uuid = reply.readRaw(16);
  ObjectPtr root = readObject(reply);
  if(reply.failed() || !root)
  {
    // a session without a readable root object is no session
    setState(State::CreateSessionFailed);
    closeSocket();
    return;
  }

  m_sessionUUID = QUuid::fromRfc4122(uuid);
  if(worldProperty)
    QObject::disconnect(worldProperty, nullptr, this, nullptr);
  m_rootObject = std::move(root);
  worldProperty = m_rootObject->getObjectProperty(QStringLiteral("world"));
  if(worldProperty)
    connect(worldProperty, &BaseProperty::valueChanged, this, &Connection::getWorld);

  auto tileInfo = Message::newRequest(Message::Command::GetTileInfo);
  send(tileInfo, [this](const std::shared_ptr<Message>& r) { tileInfoReply(*r); });

  if(worldProperty && !worldProperty->objectId().isEmpty())
  {
    setState(State::FetchingWorld);
    getWorld();
  }
  else
    setState(State::Connected);
}

void Connection::tileInfoReply(const Message& reply)
{
  if(!reply.isPlainResponse())
    return;

  // decoded aside, so a malformed reply leaves the palette as it was
  std::vector<Board::TileInfo> tiles;
  const auto count = reply.read<uint32_t>();
  if(!reply.checkCount(count, sizeof(uint32_t)))
    return;
  tiles.reserve(count);
  for(uint32_t i = 0; i < count; ++i)
  {
    reply.readBlock();
    Board::TileInfo info;
    info.classId = QString::fromLatin1(reply.read<QByteArray>());
    info.id = static_cast<TileId>(reply.read<uint16_t>());
    info.rotates = reply.read<uint8_t>();
    const auto menuLength = reply.read<uint32_t>();
    if(!reply.checkCount(menuLength, sizeof(uint32_t)))
      return;
    for(uint32_t j = 0; j < menuLength && !reply.failed(); ++j)
      info.menu.append(QString::fromLatin1(reply.read<QByteArray>()));
    reply.readBlockEnd();
    if(reply.failed())
      return;
    tiles.push_back(std::move(info));
  }
  Board::tileInfo = std::move(tiles);
}

void Connection::getWorld()
{
  if(m_worldRequest.isPending())
    return;
  if(!worldProperty || worldProperty->objectId().isEmpty())
  {
    setWorld({});
    return;
  }

  // an error reply, or one that cannot be decoded, leaves the session without a world
  m_worldRequest = PendingRequest(*this,
    getObject(*worldProperty,
      [this](const ObjectPtr& world, std::optional<const Error>)
      {
        setWorld(world);
        if(m_state == State::FetchingWorld)
          setState(State::Connected);
      }));
}

void Connection::socketDisconnected()
{
  setState(State::Disconnected);
  endSession();
}

void Connection::socketError(QAbstractSocket::SocketError)
{
  setState(State::SocketError);
}

void Connection::endSession()
{
  // The session never comes back, so nothing here can be answered any more.
  // Dropping what the connection holds breaks the cycle between it and its
  // mirrors, and lets it go once its users let go.
  m_sessionEnded = true;
  m_requests.clear();

  auto parked = std::move(releasedObjects);
  releasedObjects.clear();
  for(const auto& entry : parked)
    handleReceiveCounts.erase(entry.first);
  parked.clear();

  if(worldProperty)
    QObject::disconnect(worldProperty, nullptr, this, nullptr);
  worldProperty = nullptr;
  setWorld({});
  m_rootObject.reset();
}
