/*
 * Connects a QWebSocket to a listening TestServer and checks the traffic both ways. A client
 * request is recorded as a frame and answered by the handler, and whatever the server sends back
 * is collected in one list whose order the checks rely on. A second case asks for another path and
 * expects to be disconnected.
 */
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include "testserver.hpp"

// The test double itself, driven by a bare socket.
class TestServerTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void recordsRepliesAndPushes()
  {
    TestServer server;
    QVERIFY(server.listen());
    server.setHandler(Message::Command::GetObject,
      [&](const TestServer::Frame& frame) { server.reply(frame, [](Message& m) { m.write<uint32_t>(7); }); });

    QWebSocket client;
    QList<QByteArray> received;
    connect(&client, &QWebSocket::binaryMessageReceived, this, [&](const QByteArray& b) { received.append(b); });
    QSignalSpy connected(&client, &QWebSocket::connected);
    client.open(server.url());
    QVERIFY(server.waitForClient());
    // the server has the client before the client has the server's handshake
    // reply, and a client that is not open yet drops what it is given to send
    QVERIFY(connected.count() == 1 || connected.wait(5000));

    Message request(Message::Command::GetObject, Message::Type::Request, 42);
    request.write(QByteArray("world"));
    client.sendBinaryMessage(request.toByteArray());
    QVERIFY(server.waitForFrame(Message::Command::GetObject));
    const auto& frame = server.frames().first();
    QCOMPARE(frame.requestId, 42);
    QCOMPARE(frame.type, Message::Type::Request);
    // Nine bytes: a four-byte length and the five characters of "world".
    QCOMPARE(frame.dataSize, 9u);
    QCOMPARE(frame.message()->read<QByteArray>(), QByteArray("world"));

    QTRY_COMPARE(received.size(), 1);
    auto reply = Message::fromFrame(received[0]);
    QVERIFY(reply->isPlainResponse());
    QCOMPARE(reply->requestId(), 42);
    QCOMPARE(reply->read<uint32_t>(), 7u);

    // Answers the same frame again, now as an error. Its payload reads back as the code, the
    // number of strings, here 1, and then the string.
    server.replyError(frame, 4000001, {QStringLiteral("x")});
    QTRY_COMPARE(received.size(), 2);
    auto error = Message::fromFrame(received[1]);
    QVERIFY(error->isError());
    QCOMPARE(error->read<uint32_t>(), 4000001u);
    QCOMPARE(error->read<uint32_t>(), 1u);
    QCOMPARE(error->read<QByteArray>(), QByteArray("x"));

    server.pushEvent(Message::Command::ObjectDestroyed, [](Message& m) { m.write<uint32_t>(5); });
    // Two bytes are fewer than the eight that precede the payload of the event above, so raw data
    // goes out unframed.
    server.sendRaw(QByteArray("\x01\x02", 2));
    QTRY_COMPARE(received.size(), 4);
    // Little-endian: after the first four bytes comes the data size 04000000, which is 4, then the
    // value 05000000, which is 5.
    QCOMPARE(received[2].toHex(), QByteArray("1cc000000400000005000000"));
    QCOMPARE(received[3].size(), 2);

    // The spy has to exist before the close, or the signal could be missed.
    QSignalSpy closed(&client, &QWebSocket::disconnected);
    server.closeClient(1000);
    QVERIFY(closed.wait(5000));
    QCOMPARE(client.closeCode(), QWebSocketProtocol::CloseCodeNormal);
  }

  void refusesOtherPaths()
  {
    TestServer server;
    QVERIFY(server.listen());
    QWebSocket client;
    QSignalSpy closed(&client, &QWebSocket::disconnected);
    QUrl url = server.url();
    url.setPath(QStringLiteral("/other"));
    client.open(url);
    QVERIFY(closed.wait(5000));
    QVERIFY(!server.hasClient());
  }
};

QTEST_GUILESS_MAIN(TestServerTest)
#include "tst_testserver.moc"
