#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "foundation/handletable.hpp"
#include "mirror/attributename.hpp"
#include "mirror/interfaceitems.hpp"
#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"
#include "protocol/pendingrequest.hpp"
#include "protocol/requesttable.hpp"
#include "protocol/valuetype.hpp"

class Board;
class FrameReader;
class Message;
class Method;
class Object;
class ObjectProperty;
class ObjectVectorProperty;
class QWebSocket;
class ServerLogTableModel;
class TableModel;
class UnitProperty;

// The session with one server: drives the WebSocket and the handshake, keeps
// the connection state, the root object and the world, matches responses to
// their requests, dispatches server events to the mirror and keeps the
// registry that mirrors each server object at most once.
//
// Always made with std::make_shared: mirrors and models hold it through
// shared pointers taken from it.
class Connection : public QObject, public std::enable_shared_from_this<Connection>
{
  Q_OBJECT

public:
  enum class State : int32_t
  {
    Disconnected = 0,
    Disconnecting = 1,
    Connected = 2,
    Connecting = 3,
    Authenticating = 4,
    CreatingSession = 5,
    FetchingWorld = 6,
    SocketError = 7,
    AuthenticationFailed = 8,
    CreateSessionFailed = 9,
  };
  Q_ENUM(State)

  using ObjectCallback = std::function<void(const ObjectPtr&, std::optional<const Error>)>;
  using ObjectsCallback = std::function<void(const std::vector<ObjectPtr>&, std::optional<const Error>)>;
  using ReplyCallback = std::function<void(const std::shared_ptr<Message>&)>;

  Connection();
  //! Sends nothing; pending callbacks are dropped without being called. The
  //! socket is owned and goes with the connection.
  ~Connection() override;

  // session
  //! Keeps the user name and the SHA-256 digest of the password (in memory
  //! only), state Connecting, opens the socket.
  void connectToHost(const QUrl& url, const QString& userName, const QString& password);
  //! Closes with code 1000; the state follows the socket's report.
  void disconnectFromHost();
  State state() const { return m_state; }
  QString errorString() const;
  QHostAddress peerAddress() const;
  quint16 peerPort() const;

  const QUuid& sessionUUID() const { return m_sessionUUID; }
  const ObjectPtr& rootObject() const { return m_rootObject; }
  const ObjectPtr& world() const { return m_world; }
  //! The world's "uuid" property as text, or empty.
  QString worldUUID() const;
  //! Fetches the object of the root's "world" property unless a fetch is pending.
  void getWorld();
  //! Emits stateChanged() when the state differs.
  void setState(State state);
  //! Emits worldChanged() when the pointer differs.
  void setWorld(const ObjectPtr& world);

  // traffic
  //! Sends the message as one binary frame; no reply expected.
  void send(std::unique_ptr<Message>& message);
  //! Stores the callback under the message's request id (replacing an entry
  //! with the same id), then sends. The callback must not be empty; it runs
  //! once with the reply unless the request is cancelled first. A reply that
  //! carries objects needs cancelledReader, which reads such a reply when it
  //! arrives after a cancel, so that its objects are released; it runs only
  //! for a plain response.
  void send(std::unique_ptr<Message>& message, ReplyCallback callback, ReplyCallback cancelledReader = {});
  //! Forgets a pending request, whose callback then never runs; ids outside
  //! 0..65535 are ignored. Requesters hold a PendingRequest instead of the id.
  void cancelRequest(int requestId);
  //! Dispatches one received message.
  void processMessage(std::shared_ptr<Message> message);
  //! Dispatches one received frame as the socket delivers it: an event is
  //! read where it lies, a reply copied into a message of its own.
  void processFrame(const QByteArray& frame);

  // objects
  //! Decodes one object block at the read position. Null only when the block
  //! is malformed before a mirror could be found or made.
  ObjectPtr readObject(const Message& message);

  int createObject(const QString& classId, ObjectCallback callback);
  int getObject(const QString& id, ObjectCallback callback);
  int getObject(const ObjectProperty& property, ObjectCallback callback);
  int getObject(const ObjectVectorProperty& property, unsigned int index, ObjectCallback callback);
  //! Elements first..last of a list object.
  int getObjects(const Object& object, unsigned int first, unsigned int last, ObjectsCallback callback);
  int getObjects(const ObjectVectorProperty& property, unsigned int first, unsigned int last, ObjectsCallback callback);

  void callMethod(Method& method);
  void callMethod(Method& method, const QString& argument);
  int callMethod(Method& method, ObjectCallback callback);
  int callMethod(Method& method, const QString& argument, ObjectCallback callback);

  void setUnitPropertyUnit(UnitProperty& property, long value);
  void setObjectPropertyById(const ObjectProperty& property, const QString& id);

  using DiagnosticReportCallback = std::function<void(const QString& serverInfo, const QString& serverLog, const QByteArray& world, std::optional<const Error> error)>;
  //! An error reply, or one that cannot be read, gives three empty parts and the Error.
  int getServerDiagnosticReport(DiagnosticReportCallback callback);

  // tables, tiles and the server log
  using TableModelCallback = std::function<void(const std::shared_ptr<TableModel>&, std::optional<const Error>)>;
  //! Opens the server table of a list object; the model is registered under its table-model handle.
  int getTableModel(const ObjectPtr& object, TableModelCallback callback);
  //! Unregisters the model, tells the server and sets the model's handle to 0.
  void releaseTableModel(TableModel* model);
  void setTableModelRegion(TableModel* model, unsigned int columnMin, unsigned int columnMax, unsigned int rowMin, unsigned int rowMax);
  //! The reply goes to Board::getTileDataResponse of that board, which must
  //! cancel the request before it goes.
  int getTileData(Board& board);
  //! Makes the model the receiver of log events (or clears the receiver,
  //! whichever model it was) and switches forwarding on or off.
  void serverLog(ServerLogTableModel& model, bool enable);
  //! Decodes a table-model block; null when it is malformed.
  std::shared_ptr<TableModel> readTableModel(const Message& message);
  //! The registered model of a table-model handle, or null.
  TableModel* tableModel(uint32_t handle) const { return tableModels.value(handle, nullptr); }
  ServerLogTableModel* serverLogReceiver() const { return serverLogModel; }

  // registry, read-only views for diagnostics and tests
  //! The live mirror of a handle, or null.
  ObjectPtr liveObject(uint32_t handle) const;
  bool isParked(uint32_t handle) const { return releasedObjects.count(handle) != 0; }
  //! How often the handle was received since its mirror was made; 0 when unknown.
  uint32_t receiveCount(uint32_t handle) const;
  //! Requests waiting for their reply; cancelled ones are not counted.
  int pendingRequestCount() const { return m_requests.pendingCount(); }

Q_SIGNALS:
  void stateChanged();
  void worldChanged();

public Q_SLOTS:
  void socketConnected();
  void socketDisconnected();
  void socketError(QAbstractSocket::SocketError error);

private:
  friend class PendingRequest;
  class SocketSignalScope;
  struct SocketSignalDepth;

  void processEvent(const Message& message);
  void processPropertyChanged(FrameReader& frame);
  void processAttributeChanged(const Message& message);
  void processTableModelEvent(const Message& message);
  void processObjectEvent(const Message& message);

  void loginReply(const Message& reply);
  void newSessionReply(const Message& reply);
  void tileInfoReply(const Message& reply);
  void closeSocket();
  void endSession();

  //! Cancels the request only when it is the one of that serial.
  void cancelRequest(uint16_t requestId, uint64_t serial);
  //! Sends a request whose reply holds one object block.
  int sendObjectRequest(std::unique_ptr<Message>& request, ObjectCallback callback);
  int sendObjectsRequest(std::unique_ptr<Message>& request, uint32_t count, ObjectsCallback callback);
  //! count object blocks; the reply is failed when one cannot be read.
  std::vector<ObjectPtr> readObjects(const Message& reply, uint32_t count);
  int sendCallMethod(Method& method, const QString* argument, ObjectCallback callback);

  // the handle registry
  ObjectPtr wrap(Object* object);
  void releaseObject(Object* object);
  void confirmRelease(uint32_t handle);
  void readItem(Object& object, const Message& message);
  //! The Latin-1 or UTF-8 bytes as text, sharing the storage of the text of
  //! equal bytes read before: class, item, enum and unit names and most
  //! attribute texts repeat in every mirror of a class.
  QString internName(QByteArrayView latin1) { return shareText(m_sharedNames, latin1, false); }
  QString internText(QByteArrayView utf8) { return shareText(m_sharedTexts, utf8, true); }
  void readAttributes(class InterfaceItem& item, const Message& message);

  std::unique_ptr<QWebSocket> webSocket;
  std::unique_ptr<SocketSignalDepth> m_socketSignalDepth;
  State m_state = State::Disconnected;
  QString userName;
  QByteArray passwordDigest;
  RequestTable m_requests;
  QUuid m_sessionUUID;
  ObjectPtr m_rootObject;
  ObjectProperty* worldProperty = nullptr;
  PendingRequest m_worldRequest;
  ObjectPtr m_world;
  //! Receiver of server-log events; not owned, null while forwarding is off.
  ServerLogTableModel* serverLogModel = nullptr;
  // Beside each mirror's pointer: a weak pointer that gives a reference, and
  // where the mirror's items lie, so that an echo finds its property without
  // reading the mirror first.
  struct MirrorExtra
  {
    std::weak_ptr<Object> weak;
    InterfaceItems::View items;
  };
  // Every event looks its mirror up by handle. An entry goes when the last
  // reference to its mirror goes, so its pointer is the live mirror's: read
  // without a count. Its items are read (and the view beside it set again)
  // before any event can reach it, and stay until it goes.
  HandleTable<Object, MirrorExtra> objects;
  // shared texts by their bytes, looked up without making a text first
  struct BytesHash
  {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
  };
  using SharedTexts = std::unordered_map<std::string, QString, BytesHash, std::equal_to<>>;
  static QString shareText(SharedTexts& texts, QByteArrayView bytes, bool utf8);
  SharedTexts m_sharedNames;
  SharedTexts m_sharedTexts;
  InterfaceItems::SharedKeys m_sharedKeys;
  //! Decoded attribute blocks by their bytes.
  std::unordered_map<std::string, QList<std::pair<AttributeName, QVariant>>, BytesHash, std::equal_to<>> m_sharedAttributes;
  std::unordered_map<uint32_t, uint32_t> handleReceiveCounts;
  std::unordered_map<uint32_t, std::unique_ptr<Object>> releasedObjects;
  //! Table models by table-model handle; not owned, each removes itself.
  QMap<uint32_t, TableModel*> tableModels;
  //! Set when the socket reported its disconnect: no server is left to confirm
  //! a release, so mirrors are deleted at once instead of parked.
  bool m_sessionEnded = false;
};
