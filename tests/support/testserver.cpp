#include "testserver.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstring>

TestServer::TestServer(QObject* parent)
  : QObject(parent)
  , m_server(new QWebSocketServer(QStringLiteral("test-double"), QWebSocketServer::NonSecureMode, this))
{
  connect(m_server, &QWebSocketServer::newConnection, this, &TestServer::onNewConnection);
}

TestServer::~TestServer()
{
  if(m_client)
  {
    m_client->disconnect(this);
    m_client->abort();
    m_client->deleteLater();
  }
  m_server->close();
}

bool TestServer::listen(quint16 port)
{
  return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 TestServer::port() const
{
  return m_server->serverPort();
}

QUrl TestServer::url() const
{
  QUrl url;
  url.setScheme(QStringLiteral("ws"));
  url.setHost(QStringLiteral("127.0.0.1"));
  url.setPort(port());
  url.setPath(QStringLiteral("/client"));
  return url;
}

void TestServer::setHandler(Message::Command command, Handler handler)
{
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

static bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
  QDeadlineTimer deadline(timeoutMs);
  while(!done())
  {
    if(deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

bool TestServer::waitForFrame(Message::Command command, int timeoutMs)
{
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
  while(QWebSocket* socket = m_server->nextPendingConnection())
  {
    if(socket->requestUrl().path() != QLatin1String("/client"))
    {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
      socket->deleteLater();
      continue;
    }
    if(m_client)
    {
      m_client->disconnect(this);
      m_client->deleteLater();
    }
    m_client = socket;
    connect(socket, &QWebSocket::binaryMessageReceived, this, &TestServer::onBinaryMessage);
    connect(socket, &QWebSocket::disconnected, this,
      [this, socket]()
      {
        m_lastCloseCode = socket->closeCode();
        if(m_client == socket)
        {
          m_client = nullptr;
          socket->deleteLater();
        }
        Q_EMIT clientDisconnected();
      });
    Q_EMIT clientConnected();
  }
}

void TestServer::onBinaryMessage(const QByteArray& bytes)
{
  Frame frame;
  frame.bytes = bytes;
  if(bytes.size() >= static_cast<qsizetype>(Message::headerSize))
  {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    frame.command = static_cast<Message::Command>(p[0]);
    frame.type = static_cast<Message::Type>(p[1] >> 6);
    frame.error = (p[1] & Message::ErrorFlag) != 0;
    std::memcpy(&frame.requestId, p + 2, 2);
    std::memcpy(&frame.dataSize, p + 4, 4);
  }
  m_frames.append(frame);
  Q_EMIT frameReceived(frame);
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
  bytes[1] = static_cast<char>(static_cast<uint8_t>(bytes[1]) | Message::ErrorFlag);
  sendRaw(bytes);
}

void TestServer::pushEvent(Message::Command command, const std::function<void(Message&)>& fill)
{
  Message message(command, Message::Type::Event, 0);
  if(fill)
    fill(message);
  send(message);
}

void TestServer::closeClient(int closeCode)
{
  if(m_client)
    m_client->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode));
}
