#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

class QUdpSocket;

// The server side of discovery: a UDP socket that records the Discover
// datagrams it receives and answers each with the server's name, from the
// port it is bound to. Tests can silence it or send any datagram.
class DiscoveryResponder : public QObject
{
  Q_OBJECT

public:
  struct Request
  {
    QByteArray bytes;
    QHostAddress sender;
    quint16 senderPort = 0;
  };

  explicit DiscoveryResponder(const QString& name = QStringLiteral("Layout"), QObject* parent = nullptr);
  ~DiscoveryResponder() override;

  //! 127.0.0.1 on the discovery port unless given.
  bool bind(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost), quint16 port = 5740);
  quint16 port() const;

  //! Answer each Discover request (default on).
  bool answer = true;
  //! Keep the requests received (default on); a server that runs for hours
  //! switches it off.
  bool record = true;
  QString name;

  const QList<Request>& requests() const { return m_requests; }
  //! Waits until count requests have arrived in all.
  bool waitForRequests(int count, int timeoutMs = 5000);

  //! Sends a datagram from the bound socket.
  void send(const QByteArray& datagram, const QHostAddress& address, quint16 port);
  //! A reply datagram: header (command, type byte, request id 0, data size)
  //! and the name as a length-prefixed UTF-8 string.
  static QByteArray reply(const QString& name, uint8_t typeByte = 0x80, uint8_t command = 0xFF);

Q_SIGNALS:
  void requestReceived();

private:
  void readPending();

  QUdpSocket* m_socket;
  QList<Request> m_requests;
};
