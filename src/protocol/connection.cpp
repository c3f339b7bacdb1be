#include "protocol/connection.hpp"

#include <QCryptographicHash>
#include <QWebSocket>

#include "foundation/locale.hpp"
#include "mirror/board.hpp"
#include "mirror/event.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/objectvectorproperty.hpp"
#include "mirror/serverlogtablemodel.hpp"
#include "mirror/tablemodel.hpp"
#include "mirror/unitproperty.hpp"
#include "mirror/vectorproperty.hpp"
#include "protocol/attributetype.hpp"
#include "protocol/createobject.hpp"
#include "protocol/error.hpp"
#include "protocol/interfaceitemtype.hpp"
#include "protocol/message.hpp"

namespace
{

// Depth of socket signal handlers running on this thread. A socket must not
// be deleted inside one of its own signals, so a connection destroyed there
// hands its socket to deleteLater().
thread_local int t_socketSignalDepth = 0;

bool isEnumOrSet(ValueType type)
{
  return type == ValueType::Enum || type == ValueType::Set;
}

//! Smallest wire size of one value of the type; 0 for types without a value.
size_t valueSize(ValueType type)
{
  switch(type)
  {
    case ValueType::Boolean:
      return 1;
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Set:
    case ValueType::Float:
      return 8;
    case ValueType::String:
    case ValueType::Object:
      return 4;
    default:
      return 0;
  }
}

//! One value of a valid type; an Object value is its Latin-1 id.
QVariant readValue(const Message& message, ValueType type)
{
  switch(type)
  {
    case ValueType::Boolean:
      return message.read<uint8_t>() != 0;
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Set:
      return static_cast<qint64>(message.read<int64_t>());
    case ValueType::Float:
      return message.read<double>();
    case ValueType::String:
      return QString::fromUtf8(message.read<QByteArray>());
    case ValueType::Object:
      return QString::fromLatin1(message.read<QByteArray>());
    default:
      return {};
  }
}

//! count values of one type: bool, qint64, double or QString; nothing for
//! Invalid, Object or an unknown type. A count the payload cannot hold fails
//! the message before anything is reserved.
QList<QVariant> readArray(const Message& message, ValueType type, int count)
{
  QList<QVariant> values;
  if(count <= 0 || type == ValueType::Object || valueSize(type) == 0)
    return values;
  if(!message.checkCount(static_cast<uint64_t>(count), valueSize(type)))
    return values;
  values.reserve(count);
  for(int i = 0; i < count; ++i)
  {
    QVariant value = readValue(message, type);
    if(message.failed())
      break;
    values.append(std::move(value));
  }
  return values;
}

//! count Latin-1 object ids.
QStringList readObjectIdArray(const Message& message, int count)
{
  QStringList ids;
  if(count <= 0 || !message.checkCount(static_cast<uint64_t>(count), sizeof(uint32_t)))
    return ids;
  ids.reserve(count);
  for(int i = 0; i < count; ++i)
  {
    QString id = QString::fromLatin1(message.read<QByteArray>());
    if(message.failed())
      break;
    ids.append(std::move(id));
  }
  return ids;
}

//! Single attribute values the client keeps: Boolean, Enum, Integer, Float, String.
bool isAttributeValueType(ValueType type)
{
  switch(type)
  {
    case ValueType::Boolean:
    case ValueType::Enum:
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::String:
      return true;
    default:
      return false;
  }
}

void writeItemAddress(Message& message, const InterfaceItem& item)
{
  message.write<uint32_t>(item.object().handle());
  message.write(item.name().toLatin1());
}

}

// Marks a socket signal handler: counts its depth and keeps the connection
// alive until the handler is done, so a callback that drops the last
// reference cannot destroy the connection under the dispatcher.
class Connection::SocketSignalScope
{
public:
  explicit SocketSignalScope(Connection& connection)
    : m_self{connection.weak_from_this().lock()}
  {
    ++t_socketSignalDepth;
  }

  ~SocketSignalScope()
  {
    m_self.reset();
    --t_socketSignalDepth;
  }

  SocketSignalScope(const SocketSignalScope&) = delete;
  SocketSignalScope& operator=(const SocketSignalScope&) = delete;

private:
  std::shared_ptr<Connection> m_self;
};

Connection::Connection()
  : webSocket{std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::Version13, nullptr)}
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
      SocketSignalScope scope(*this);
      processFrame(frame);
    });
}

Connection::~Connection()
{
  // Every mirror holds this connection, so none is left here; what remains
  // is dropped without effect on the server.
  requestCallbacks.clear();
  passwordDigest.fill('\0');
  QObject::disconnect(webSocket.get(), nullptr, this, nullptr);
  if(t_socketSignalDepth > 0)
  {
    // inside one of the socket's signals: close and delete it once that is over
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
  if(worldRequestId != -1)
    return;
  if(!worldProperty || worldProperty->objectId().isEmpty())
  {
    setWorld({});
    return;
  }

  auto done = [this](const ObjectPtr& world)
  {
    worldRequestId = -1;
    setWorld(world);
    if(m_state == State::FetchingWorld)
      setState(State::Connected);
  };

  auto message = Message::newRequest(Message::Command::GetObjectPropertyObject);
  writeItemAddress(*message, *worldProperty);
  // an error reply, or one that cannot be decoded, leaves the session without a world
  worldRequestId = sendObjectRequest(
    message, [done](const ObjectPtr& world, std::optional<const Error>) { done(world); }, [done]() { done({}); });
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
  auto callbacks = std::move(requestCallbacks);
  requestCallbacks.clear();
  objectReplyReaders.clear();
  cancelledObjectReplies.clear();
  worldRequestId = -1;
  callbacks.clear();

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

// traffic

void Connection::send(std::unique_ptr<Message>& message)
{
  webSocket->sendBinaryMessage(message->toByteArray());
}

void Connection::send(std::unique_ptr<Message>& message, ReplyCallback callback)
{
  Q_ASSERT(callback);
  objectReplyReaders.remove(message->requestId());
  requestCallbacks.insert(message->requestId(), std::move(callback));
  send(message);
}

void Connection::cancelRequest(int requestId)
{
  if(requestId < 0 || requestId > 0xFFFF)
    return;
  const auto id = static_cast<uint16_t>(requestId);
  // A reply that carries objects is still read when it arrives, so that the
  // server, which counts them as sent, is told of their release.
  if(requestCallbacks.remove(id) != 0)
  {
    if(auto it = objectReplyReaders.find(id); it != objectReplyReaders.end())
      cancelledObjectReplies.insert(id, std::move(it.value()));
  }
  objectReplyReaders.remove(id);
}

void Connection::processFrame(const QByteArray& frame)
{
  // frames shorter than their header or their data size are dropped unread
  if(auto message = Message::fromFrame(frame))
    processMessage(std::move(message));
}

void Connection::processMessage(std::shared_ptr<Message> message)
{
  switch(message->type())
  {
    case Message::Type::Response:
    {
      auto it = requestCallbacks.find(message->requestId());
      if(it == requestCallbacks.end())
      {
        if(auto reader = cancelledObjectReplies.take(message->requestId()))
          reader(message);
        return;
      }
      objectReplyReaders.remove(message->requestId());
      // removed first: the callback may cancel its own id or send a request
      // that reuses it after the counter wrapped
      ReplyCallback callback = std::move(it.value());
      requestCallbacks.erase(it);
      callback(message);
      break;
    }
    case Message::Type::Event:
      processEvent(*message);
      break;
    default:
      break;
  }
}

void Connection::processEvent(const Message& message)
{
  switch(message.command())
  {
    case Message::Command::ServerLog:
      if(serverLogModel)
        serverLogModel->processMessage(message);
      break;

    case Message::Command::ReleaseObject:
    {
      const auto handle = message.read<uint32_t>();
      if(!message.failed())
        confirmRelease(handle);
      break;
    }
    case Message::Command::PropertyChanged:
      processPropertyChanged(message);
      break;

    case Message::Command::AttributeChanged:
      processAttributeChanged(message);
      break;

    case Message::Command::TableModelColumnHeadersChanged:
    case Message::Command::TableModelRowCountChanged:
    case Message::Command::TableModelUpdateRegion:
      processTableModelEvent(message);
      break;

    case Message::Command::ObjectDestroyed:
    {
      const auto handle = message.read<uint32_t>();
      if(message.failed())
        break;
      if(ObjectPtr object = liveObject(handle))
        Q_EMIT object->dead();
      break;
    }
    case Message::Command::TileDataChanged:
    case Message::Command::EventFired:
      processObjectEvent(message);
      break;

    default:
      break;
  }
}

void Connection::processObjectEvent(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  if(ObjectPtr object = liveObject(handle))
  {
    ++handleReceiveCounts[handle];
    object->processMessage(message);
  }
}

void Connection::processPropertyChanged(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  ObjectPtr object = liveObject(handle);
  if(!object)
    return;
  // the name is looked up where it lies in the frame: no text is made per event
  const QLatin1StringView name(message.read<QByteArrayView>());
  const auto type = message.read<ValueType>();
  if(message.failed())
    return;

  // qobject_cast walks the static meta-objects, far cheaper than dynamic_cast
  // on this path; ObjectProperty has no meta-object of its own
  InterfaceItem* item = object->m_interfaceItems.find(name);
  if(auto* property = qobject_cast<AbstractProperty*>(item))
  {
    if(!isValidValueType(type))
      return;
    const QVariant value = readValue(message, type);
    auto* scalar = qobject_cast<Property*>(property);
    auto* unitProperty = qobject_cast<UnitProperty*>(scalar);
    const bool hasUnit = unitProperty && (type == ValueType::Integer || type == ValueType::Float);
    const qint64 unit = hasUnit ? message.read<int64_t>() : 0;
    if(message.failed())
      return;

    // an object id cannot apply to a value, nor a value to a reference
    if(scalar)
    {
      if(type == ValueType::Object)
        return;
      if(hasUnit)
        unitProperty->applyEcho(value, unit);
      else
        scalar->applyEcho(value);
    }
    else if(auto* objectProperty = dynamic_cast<ObjectProperty*>(property))
    {
      if(type == ValueType::Object)
        objectProperty->applyEcho(value.toString());
    }
    return;
  }

  if(auto* vector = qobject_cast<AbstractVectorProperty*>(item))
  {
    const auto count = message.read<int32_t>();
    if(message.failed())
      return;
    if(type == ValueType::Object)
    {
      QStringList ids = readObjectIdArray(message, count);
      if(message.failed())
        return;
      if(auto* objectVector = dynamic_cast<ObjectVectorProperty*>(vector))
        objectVector->applyEcho(std::move(ids));
    }
    else
    {
      QList<QVariant> values = readArray(message, type, count);
      if(message.failed())
        return;
      if(auto* valueVector = dynamic_cast<VectorProperty*>(vector))
        valueVector->applyEcho(std::move(values));
    }
  }
}

void Connection::processAttributeChanged(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  ObjectPtr object = liveObject(handle);
  if(!object)
    return;
  InterfaceItem* item = object->getInterfaceItem(QString::fromLatin1(message.read<QByteArray>()));
  if(message.failed() || !item)
    return;

  const auto name = static_cast<AttributeName>(message.read<uint16_t>());
  const auto type = message.read<ValueType>();
  const auto shape = static_cast<AttributeType>(message.read<uint8_t>());
  if(message.failed())
    return;

  if(shape == AttributeType::Single)
  {
    if(!isAttributeValueType(type))
      return;
    const QVariant value = readValue(message, type);
    if(!message.failed())
      item->updateAttribute(name, value);
  }
  else if(shape == AttributeType::Array)
  {
    const auto count = message.read<int32_t>();
    if(message.failed())
      return;
    const QList<QVariant> values = isAttributeValueType(type) ? readArray(message, type, count) : QList<QVariant>();
    if(!message.failed() && values.size() == count)
      item->updateAttribute(name, QVariant(values));
  }
}

void Connection::processTableModelEvent(const Message& message)
{
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return;
  TableModel* model = tableModels.value(handle, nullptr);
  if(!model)
    return;

  switch(message.command())
  {
    case Message::Command::TableModelColumnHeadersChanged:
    {
      const auto count = message.read<int32_t>();
      QStringList headers;
      if(count > 0 && message.checkCount(static_cast<uint64_t>(count), sizeof(uint32_t)))
        for(int32_t i = 0; i < count && !message.failed(); ++i)
          headers.append(QString::fromUtf8(message.read<QByteArray>()));
      if(!message.failed())
        model->setColumnHeaders(headers);
      break;
    }
    case Message::Command::TableModelRowCountChanged:
    {
      const auto rows = message.read<int32_t>();
      if(!message.failed())
        model->setRowCount(rows);
      break;
    }
    case Message::Command::TableModelUpdateRegion:
    {
      const auto columnMin = message.read<uint32_t>();
      const auto columnMax = message.read<uint32_t>();
      const auto rowMin = message.read<uint32_t>();
      const auto rowMax = message.read<uint32_t>();
      if(message.failed())
        return;
      // texts are read until the region or the payload ends; each one takes
      // at least four bytes, so a huge region still ends with the payload.
      // An empty column range holds no cells: its rows are not walked.
      QStringList texts;
      bool more = columnMin <= columnMax;
      if(more && rowMin <= rowMax)
      {
        // never more than the payload can hold
        const uint64_t cells = (uint64_t(rowMax) - rowMin + 1) * (uint64_t(columnMax) - columnMin + 1);
        texts.reserve(static_cast<qsizetype>(std::min<uint64_t>(cells, message.bytesRemaining() / sizeof(uint32_t))));
      }
      for(uint64_t row = rowMin; more && row <= rowMax; ++row)
        for(uint64_t column = columnMin; more && column <= columnMax; ++column)
        {
          const QString text = QString::fromUtf8(message.read<QByteArrayView>());
          if(message.failed())
            more = false;
          else
            texts.append(Locale::instance ? Locale::instance->parse(text) : text);
        }
      model->updateRegion(columnMin, columnMax, rowMin, rowMax, texts);
      break;
    }
    default:
      break;
  }
}

// the handle registry

ObjectPtr Connection::liveObject(uint32_t handle) const
{
  auto it = objects.constFind(handle);
  return it != objects.cend() ? it->lock() : ObjectPtr();
}

uint32_t Connection::receiveCount(uint32_t handle) const
{
  auto it = handleReceiveCounts.find(handle);
  return it != handleReceiveCounts.end() ? it->second : 0;
}

ObjectPtr Connection::wrap(Object* object)
{
  ObjectPtr ptr(object, [this](Object* o) { releaseObject(o); });
  objects.insert(object->handle(), ptr);
  return ptr;
}

void Connection::releaseObject(Object* object)
{
  // deleting a mirror may drop the last reference to this connection
  const std::shared_ptr<Connection> keepAlive = object->connection();
  const uint32_t handle = object->handle();

  if(auto it = objects.find(handle); it != objects.end() && it->expired())
    objects.erase(it);

  if(m_sessionEnded)
  {
    handleReceiveCounts.erase(handle);
    delete object;
    return;
  }

  if(releasedObjects.count(handle) != 0)
    delete object;
  else
    releasedObjects.emplace(handle, std::unique_ptr<Object>(object));

  auto message = Message::newEvent(Message::Command::ReleaseObject);
  message->write<uint32_t>(handle);
  message->write<uint32_t>(receiveCount(handle));
  send(message);
}

void Connection::confirmRelease(uint32_t handle)
{
  handleReceiveCounts.erase(handle);
  // taken out before it is deleted, so the registry is consistent meanwhile
  auto parked = releasedObjects.extract(handle);
}

ObjectPtr Connection::readObject(const Message& message)
{
  message.readBlock();
  const auto handle = message.read<uint32_t>();
  if(message.failed())
    return {};

  if(ObjectPtr live = liveObject(handle))
  {
    ++handleReceiveCounts[handle];
    message.readBlockEnd();
    return live;
  }

  if(auto it = releasedObjects.find(handle); it != releasedObjects.end())
  {
    Object* revived = it->second.release();
    releasedObjects.erase(it);
    ++handleReceiveCounts[handle];
    ObjectPtr object = wrap(revived);
    message.readBlockEnd();
    return object;
  }

  const QString classId = internName(message.read<QByteArrayView>());
  if(message.failed())
    return {};
  handleReceiveCounts[handle] = 1;
  ObjectPtr object = wrap(::createObject(shared_from_this(), handle, classId));

  message.readBlock();
  while(!message.atBlockEnd())
    readItem(*object, message);
  message.readBlockEnd();
  // a mirror cut short stays as far as it was read, but is not announced
  if(!message.failed())
    object->created();
  message.readBlockEnd();
  return object;
}

void Connection::readItem(Object& object, const Message& message)
{
  message.readBlock();
  const QString name = internName(message.read<QByteArrayView>());
  const auto itemType = static_cast<InterfaceItemType>(message.read<uint8_t>());
  if(message.failed())
    return;

  InterfaceItem* item = nullptr;
  switch(itemType)
  {
    case InterfaceItemType::Property:
    case InterfaceItemType::UnitProperty:
    {
      const auto flags = static_cast<PropertyFlags>(message.read<uint16_t>());
      const auto type = message.read<ValueType>();
      const QString enumOrSetName = isEnumOrSet(type) ? internName(message.read<QByteArrayView>()) : QString();
      if(message.failed() || !isValidValueType(type))
        break;
      const QVariant value = readValue(message, type);
      if(itemType == InterfaceItemType::UnitProperty)
      {
        const QString unitName = internName(message.read<QByteArrayView>());
        const qint64 unitValue = message.read<int64_t>();
        if(!message.failed())
          item = new UnitProperty(object, name, type, flags, value, unitName, unitValue);
      }
      else if(message.failed())
        break;
      else if(type == ValueType::Object)
        item = new ObjectProperty(object, name, flags, value.toString());
      else
      {
        auto* property = new Property(object, name, type, flags, value);
        property->setEnumOrSetName(enumOrSetName);
        item = property;
      }
      break;
    }
    case InterfaceItemType::VectorProperty:
    {
      const auto flags = static_cast<PropertyFlags>(message.read<uint16_t>());
      const auto type = message.read<ValueType>();
      const QString enumOrSetName = isEnumOrSet(type) ? internName(message.read<QByteArrayView>()) : QString();
      const auto count = message.read<int32_t>();
      // elements of an unknown type cannot be stepped over, so the item's
      // attributes cannot be found either: the item is skipped as a whole
      if(message.failed() || !isValidValueType(type))
        break;
      if(type == ValueType::Object)
      {
        const QStringList ids = readObjectIdArray(message, count);
        if(!message.failed())
          item = new ObjectVectorProperty(object, name, flags, ids);
      }
      else
      {
        const QList<QVariant> values = readArray(message, type, count);
        if(!message.failed())
        {
          auto* property = new VectorProperty(object, name, type, flags, values);
          property->setEnumOrSetName(enumOrSetName);
          item = property;
        }
      }
      break;
    }
    case InterfaceItemType::Method:
    {
      const auto resultType = message.read<ValueType>();
      const auto count = message.read<uint8_t>();
      QList<ValueType> argumentTypes;
      for(uint8_t i = 0; i < count && !message.failed(); ++i)
        argumentTypes.append(message.read<ValueType>());
      if(!message.failed())
        item = new Method(object, name, resultType, argumentTypes);
      break;
    }
    case InterfaceItemType::Event:
    {
      const auto count = message.read<uint8_t>();
      std::vector<ValueType> argumentTypes;
      for(uint8_t i = 0; i < count && !message.failed(); ++i)
      {
        const auto type = message.read<ValueType>();
        if(isEnumOrSet(type))
          (void)message.read<QByteArray>(); // the type name is not kept
        argumentTypes.push_back(type);
      }
      if(!message.failed())
        item = new Event(object, name, std::move(argumentTypes));
      break;
    }
    default:
      break; // unknown kinds are skipped by the item block's length
  }

  if(item)
  {
    readAttributes(*item, message);
    object.m_interfaceItems.add(*item);
  }
  message.readBlockEnd();
}

QString Connection::shareText(SharedTexts& texts, QByteArrayView bytes, bool utf8)
{
  const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
  if(auto it = texts.find(key); it != texts.end())
    return it->second;
  QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
  // names and keys are short; a server that keeps sending new texts gets
  // them unshared past these bounds, which keep the table below a few MB
  constexpr size_t maxSharedTexts = 16384;
  constexpr size_t maxSharedTextSize = 128;
  if(key.size() <= maxSharedTextSize && texts.size() < maxSharedTexts)
    texts.emplace(std::string(key), text);
  return text;
}

void Connection::readAttributes(InterfaceItem& item, const Message& message)
{
  message.readBlock();
  if(message.failed())
    return;

  // An item has the same attributes in every mirror of its class: a block
  // decoded before is not decoded again, its list is shared.
  const std::string_view block(reinterpret_cast<const char*>(message.bytes().data()) + Message::headerSize + message.readPosition(), message.bytesRemaining());
  if(auto it = m_sharedAttributes.find(block); it != m_sharedAttributes.end())
  {
    item.setAttributes(it->second);
    message.readBlockEnd();
    return;
  }

  // a later attribute of the same name replaces the earlier
  InterfaceItem::Attributes attributes;
  auto set = [&attributes](AttributeName name, QVariant value)
  {
    for(auto& attribute : attributes)
      if(attribute.first == name)
      {
        attribute.second = std::move(value);
        return;
      }
    attributes.append({name, std::move(value)});
  };

  while(!message.atBlockEnd())
  {
    message.readBlock();
    const auto name = static_cast<AttributeName>(message.read<uint16_t>());
    const auto type = message.read<ValueType>();
    const auto shape = static_cast<AttributeType>(message.read<uint8_t>());
    if(message.failed())
      break;
    if(shape == AttributeType::Single)
    {
      if(isAttributeValueType(type))
      {
        QVariant value = type == ValueType::String ? QVariant(internText(message.read<QByteArrayView>())) : readValue(message, type);
        if(!message.failed())
          set(name, std::move(value));
      }
    }
    else if(shape == AttributeType::Array)
    {
      const auto count = message.read<int32_t>();
      const QList<QVariant> values = readArray(message, type, count);
      if(!message.failed() && values.size() == count)
        set(name, QVariant(values));
    }
    message.readBlockEnd();
  }
  message.readBlockEnd();
  // what was read before a fault is kept, as each attribute is on its own
  attributes.squeeze();
  item.setAttributes(attributes);

  // a server that keeps sending new blocks gets them unshared past these
  // bounds, which keep the table below a few MB
  constexpr size_t maxSharedBlocks = 8192;
  constexpr size_t maxSharedBlockSize = 512;
  if(!message.failed() && block.size() <= maxSharedBlockSize && m_sharedAttributes.size() < maxSharedBlocks)
    m_sharedAttributes.emplace(std::string(block), attributes);
}

// requests

int Connection::sendObjectRequest(std::unique_ptr<Message>& request, ObjectCallback callback, std::function<void()> malformed)
{
  const int requestId = request->requestId();
  send(request,
    [this, callback = std::move(callback), malformed = std::move(malformed)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback(ObjectPtr(), Error(*reply));
        return;
      }
      ObjectPtr object = readObject(*reply);
      if(reply->failed() || !object)
      {
        if(malformed)
          malformed();
        return;
      }
      callback(object, std::nullopt);
    });
  objectReplyReaders.insert(static_cast<uint16_t>(requestId),
    [this](const std::shared_ptr<Message>& reply)
    {
      if(reply->isPlainResponse())
        readObject(*reply);
    });
  return requestId;
}

int Connection::sendObjectsRequest(std::unique_ptr<Message>& request, uint32_t count, ObjectsCallback callback)
{
  const int requestId = request->requestId();
  send(request,
    [this, count, callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback({}, Error(*reply));
        return;
      }
      // an object block takes at least its length and its handle
      if(!reply->checkCount(count, 2 * sizeof(uint32_t)))
        return;
      std::vector<ObjectPtr> result;
      result.reserve(count);
      for(uint32_t i = 0; i < count; ++i)
      {
        ObjectPtr object = readObject(*reply);
        if(reply->failed() || !object)
          return;
        result.push_back(std::move(object));
      }
      callback(result, std::nullopt);
    });
  objectReplyReaders.insert(static_cast<uint16_t>(requestId),
    [this, count](const std::shared_ptr<Message>& reply)
    {
      if(!reply->isPlainResponse() || !reply->checkCount(count, 2 * sizeof(uint32_t)))
        return;
      for(uint32_t i = 0; i < count && !reply->failed(); ++i)
        readObject(*reply);
    });
  return requestId;
}

int Connection::createObject(const QString& classId, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::CreateObject);
  message->write(classId.toLatin1());
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObject(const QString& id, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetObject);
  message->write(id.toLatin1());
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObject(const ObjectProperty& property, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetObjectPropertyObject);
  writeItemAddress(*message, property);
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObject(const ObjectVectorProperty& property, unsigned int index, ObjectCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetVectorPropertyObjects);
  writeItemAddress(*message, property);
  message->write<uint32_t>(index);
  message->write<uint32_t>(index);
  return sendObjectRequest(message, std::move(callback));
}

int Connection::getObjects(const Object& object, unsigned int first, unsigned int last, ObjectsCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetObjects);
  message->write<uint32_t>(object.handle());
  message->write<uint32_t>(first);
  message->write<uint32_t>(last);
  return sendObjectsRequest(message, last + 1u - first, std::move(callback));
}

int Connection::getObjects(const ObjectVectorProperty& property, unsigned int first, unsigned int last, ObjectsCallback callback)
{
  auto message = Message::newRequest(Message::Command::GetVectorPropertyObjects);
  writeItemAddress(*message, property);
  message->write<uint32_t>(first);
  message->write<uint32_t>(last);
  return sendObjectsRequest(message, last + 1u - first, std::move(callback));
}

int Connection::sendCallMethod(Method& method, const QString* argument, ObjectCallback callback)
{
  auto message = callback ? Message::newRequest(Message::Command::CallMethod) : Message::newEvent(Message::Command::CallMethod);
  writeItemAddress(*message, method);
  message->write(callback ? ValueType::Object : ValueType::Invalid);
  message->write<uint8_t>(argument ? 1 : 0);
  if(argument)
  {
    message->write(ValueType::String);
    message->write(argument->toUtf8());
  }
  if(!callback)
  {
    send(message);
    return -1;
  }
  return sendObjectRequest(message, std::move(callback));
}

void Connection::callMethod(Method& method)
{
  sendCallMethod(method, nullptr, {});
}

void Connection::callMethod(Method& method, const QString& argument)
{
  sendCallMethod(method, &argument, {});
}

int Connection::callMethod(Method& method, ObjectCallback callback)
{
  Q_ASSERT(callback);
  return sendCallMethod(method, nullptr, std::move(callback));
}

int Connection::callMethod(Method& method, const QString& argument, ObjectCallback callback)
{
  Q_ASSERT(callback);
  return sendCallMethod(method, &argument, std::move(callback));
}

void Connection::setUnitPropertyUnit(UnitProperty& property, long value)
{
  auto message = Message::newEvent(Message::Command::SetUnitPropertyUnit);
  writeItemAddress(*message, property);
  message->write(static_cast<int64_t>(value));
  send(message);
}

void Connection::setObjectPropertyById(const ObjectProperty& property, const QString& id)
{
  auto message = Message::newEvent(Message::Command::SetObjectPropertyById);
  writeItemAddress(*message, property);
  message->write(id.toLatin1());
  send(message);
}

int Connection::getServerDiagnosticReport(DiagnosticReportCallback callback)
{
  Q_ASSERT(callback);
  auto message = Message::newRequest(Message::Command::GetServerDiagnosticReport);
  const int requestId = message->requestId();
  send(message,
    [callback = std::move(callback)](const std::shared_ptr<Message>& reply)
    {
      if(reply->isError())
      {
        callback({}, {}, {});
        return;
      }
      const QString serverInfo = QString::fromUtf8(reply->read<QByteArray>());
      const QString serverLog = QString::fromUtf8(reply->read<QByteArray>());
      const QByteArray world = reply->read<QByteArray>();
      if(!reply->failed())
        callback(serverInfo, serverLog, world);
    });
  return requestId;
}
