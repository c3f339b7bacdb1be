#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "protocol/message.hpp"

class QWebSocket;
class TestWorld;
class QWebSocketServer;

// Control-server test double: a WebSocket server on 127.0.0.1 that speaks
// the client's wire format. It records every frame it receives, answers
// through handlers registered per command, pushes events, sends raw or
// malformed frames and closes the socket on command.
class TestServer : public QObject
{
  Q_OBJECT

public:
  //! One frame received from the client, with its decoded header.
  struct Frame
  {
    QByteArray bytes;
    Message::Command command = Message::Command::Invalid;
    Message::Type type = Message::Type::None;
    bool error = false;
    uint16_t requestId = 0;
    uint32_t dataSize = 0;

    //! The frame as a message, read position at the start of the payload;
    //! null when the frame is shorter than its header says.
    std::shared_ptr<Message> message() const { return Message::fromFrame(bytes); }
    QByteArray payload() const { return bytes.mid(Message::headerSize); }
  };

  using Handler = std::function<void(const Frame&)>;

  //! How the served session answers the handshake and releases.
  struct SessionPolicy
  {
    bool acceptLogin = true;
    uint32_t loginErrorCode = 4000001;
    bool acceptSession = true;
    uint32_t sessionErrorCode = 4000002;
    //! Confirm a release (ReleaseObject event) as soon as its count matches.
    bool confirmReleases = true;
  };

  explicit TestServer(QObject* parent = nullptr);
  ~TestServer() override;

  //! Listens on 127.0.0.1, port 0 unless given.
  bool listen(quint16 port = 0);
  bool listen(const QHostAddress& address, quint16 port);
  quint16 port() const;
  //! ws://address:port/client
  QUrl url() const;
  //! Why listening failed.
  QString errorString() const;

  //! Serves several clients at once instead of replacing the client by
  //! each new connection. Replies go to the client that sent the request;
  //! echoes of property writes go to every client that holds the object.
  void setMultipleClients(bool enabled) { m_multipleClients = enabled; }
  int clientCount() const { return static_cast<int>(m_clients.size()); }
  //! Ids of the connected clients, and of the one being served (0: none).
  QList<int> clientIds() const { return m_clientIds.values(); }
  int currentClient() const { return m_clientIds.value(m_client, 0); }
  //! Sends to the client with that id; false when it is gone.
  bool sendTo(int client, const Message& message);
  //! Sends whole frames to the client with that id as a busy server writes
  //! a burst of events: handed to the socket framesPerWrite at a time, not
  //! one write each; false when the client is gone.
  bool sendBurst(int client, const QList<QByteArray>& frames, int framesPerWrite = 256);
  //! Largest message a client may send (0: Qt's limit); a larger one is
  //! dropped by the socket before it is buffered.
  void setMaxMessageSize(quint64 size) { m_maxMessageSize = size; }
  //! Keep every received frame (default on); a server that runs for hours
  //! switches it off.
  void setRecordFrames(bool record) { m_recordFrames = record; }

  //! Called for every received frame of this command, after it is recorded.
  void setHandler(Message::Command command, Handler handler);
  void clearHandler(Message::Command command);
  //! The handler registered for the command; empty when none.
  Handler handler(Message::Command command) const { return m_handlers.value(static_cast<uint8_t>(command)); }

  const QList<Frame>& frames() const { return m_frames; }
  QList<Frame> frames(Message::Command command) const;
  //! Number of frames of a command received so far.
  int count(Message::Command command) const;
  //! Waits until a frame of the command has arrived (or timeoutMs passed).
  bool waitForFrame(Message::Command command, int timeoutMs = 5000);
  bool waitForClient(int timeoutMs = 5000);
  void clearFrames() { m_frames.clear(); }

  bool hasClient() const { return m_client != nullptr; }
  //! Close code and reason of the client's last close, as the server saw it.
  int lastCloseCode() const { return m_lastCloseCode; }

  // sending; all go to the current client
  void sendRaw(const QByteArray& bytes);
  void sendText(const QString& text);
  void send(const Message& message);
  //! A plain response to the request; payload written by fill, if given.
  void reply(const Frame& request, const std::function<void(Message&)>& fill = {});
  //! A response with the error flag and an error body.
  void replyError(const Frame& request, uint32_t code, const QStringList& args = {});
  //! An event; payload written by fill.
  void pushEvent(Message::Command command, const std::function<void(Message&)>& fill = {});
  //! An event about the object whose handle starts its payload: to the
  //! current client, and to every other client that holds the handle.
  //! TileDataChanged and EventFired count as a receipt for each recipient.
  //! The same bytes go to all, so an event with an object block in it is
  //! right only for clients that hold that object as the current one does.
  void broadcast(const Message& event);
  //! Closes the client's socket with a close code.
  void closeClient(int closeCode = 1000);

  //! Serves the world: Login, NewSession (with the root object), GetTileInfo,
  //! GetObject, GetObjectPropertyObject, GetVectorPropertyObjects, property
  //! writes echoed as PropertyChanged, and releases confirmed. The world
  //! must outlive the server; handlers set later replace these.
  void serve(TestWorld& world);
  TestWorld* world() const { return m_world; }
  SessionPolicy& policy() { return m_policy; }

  //! Withholds the replies the served session gives to a command until
  //! releaseHeld(); each reply is built when it is released.
  void holdReplies(Message::Command command, bool hold = true);
  int heldCount(Message::Command command) const;
  void releaseHeld(Message::Command command);
  //! The served session answers GetObject for that id delayMs late, as a
  //! slow server does (0: at once again).
  void delayObject(const QString& id, int delayMs);
  //! Confirms a release of the handle to the client (ReleaseObject event);
  //! the served world forgets that the client held it.
  void confirmRelease(uint32_t handle);
  //! Pushes the echo of a changed property of the served world to every
  //! client that holds the object.
  bool pushChange(uint32_t handle, const QString& name, const QVariant& value);

  //! Builds a plain response to the request without sending it.
  static Message makeReply(const Frame& request, const std::function<void(Message&)>& fill = {});
  static void writeErrorBody(Message& message, uint32_t code, const QStringList& args);

Q_SIGNALS:
  void frameReceived(const TestServer::Frame& frame);
  void clientConnected();
  void clientDisconnected();

private:
  void onNewConnection();
  void onBinaryMessage(const QByteArray& bytes);
  //! Makes the socket the current client, also for the world's handle counts.
  void select(QWebSocket* socket);
  //! Runs send now, or queues it while replies to the frame's command are held.
  void respond(const Frame& frame, std::function<void()> send);
  void sendObjects(const Frame& request, const QList<uint32_t>& handles);

  QWebSocketServer* m_server;
  //! The client being served: the sender of the frame being handled, else
  //! the one that spoke or connected last.
  QWebSocket* m_client = nullptr;
  QList<QWebSocket*> m_clients;
  QHash<QWebSocket*, int> m_clientIds;
  int m_nextClientId = 1;
  bool m_multipleClients = false;
  quint64 m_maxMessageSize = 0;
  bool m_recordFrames = true;
  QList<Frame> m_frames;
  QHash<uint8_t, Handler> m_handlers;
  int m_lastCloseCode = -1;
  TestWorld* m_world = nullptr;
  SessionPolicy m_policy;
  QHash<uint8_t, QList<std::function<void()>>> m_held;
  QSet<uint8_t> m_holding;
  QHash<QString, int> m_objectDelays;
};
