/*
 * Receives datagrams on one UDP socket and answers discovery requests with the server's name. The
 * socket's readyRead signal leads to readPending, which builds the answer with reply and sends it
 * back to the sender's address and port. A wait for requests counts what readPending stored, so it
 * needs record to stay on.
 */
#include "discoveryresponder.hpp"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "wait.hpp"

DiscoveryResponder::DiscoveryResponder(const QString& name_, QObject* parent)
  : QObject(parent)
  , name{name_}
  , m_socket{new QUdpSocket(this)}
{
  connect(m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::readPending);
}

DiscoveryResponder::~DiscoveryResponder() = default;

bool DiscoveryResponder::bind(const QHostAddress& address, quint16 port)
{
  return m_socket->bind(address, port);
}

quint16 DiscoveryResponder::port() const
{
  return m_socket->localPort();
}

bool DiscoveryResponder::waitForRequests(int count, int timeoutMs)
{
  return waitUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

void DiscoveryResponder::send(const QByteArray& datagram, const QHostAddress& address, quint16 port)
{
  m_socket->writeDatagram(datagram, address, port);
}

QByteArray DiscoveryResponder::reply(const QString& name, uint8_t typeByte, uint8_t command)
{
  const QByteArray utf8 = name.toUtf8();
  const auto length = static_cast<uint32_t>(utf8.size());
  // The size counts the length prefix and the text but not the 8 header bytes: "Layout" gives 4 +
  // 6 = 10 in a datagram of 18 bytes.
  const uint32_t dataSize = 4 + length;
  QByteArray datagram;
  datagram.append(static_cast<char>(command));
  datagram.append(static_cast<char>(typeByte));
  datagram.append(2, '\0');
  datagram.append(reinterpret_cast<const char*>(&dataSize), 4);
  datagram.append(reinterpret_cast<const char*>(&length), 4);
  datagram.append(utf8);
  return datagram;
}

void DiscoveryResponder::readPending()
{
  // One signal can stand for several waiting datagrams, so the queue is drained.
  while(m_socket->hasPendingDatagrams())
  {
    const QNetworkDatagram datagram = m_socket->receiveDatagram();
    Request request{datagram.data(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort())};
    if(record)
      m_requests.append(request);
    // The top two bits of the second byte must be 01: 0x40 passes, while 0x80, the default type
    // byte of reply, does not. The size test comes first to keep the indexing in range.
    const bool isDiscover = request.bytes.size() >= 2 && static_cast<uint8_t>(request.bytes[0]) == 0xFF &&
      (static_cast<uint8_t>(request.bytes[1]) >> 6) == 1;
    if(answer && isDiscover)
      send(reply(name), request.sender, request.senderPort);
    Q_EMIT requestReceived();
  }
}
