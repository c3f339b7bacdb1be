/*
 * Drives a real ConnectDialog against peers living in the same process: a DiscoveryResponder
 * answers its datagrams and a TestServer takes the session. The tests then check the list, texts,
 * controls and connection state that follow. The dialogs share static state: the stored settings,
 * the broadcast address provider and the request id counter. init() resets the first two before
 * each test, so a test that wants discovery sets its targets before it builds the dialog. main()
 * enters a private network namespace before creating the application; without the rights for that,
 * the tests run in the network the process started in.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <unistd.h>

#include "discoveryresponder.hpp"
#include "foundation/generalsettings.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"
#include "sampleworld.hpp"
#include "shell/connectdialog.hpp"
#include "shell/startup.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"

namespace
{
// Set by main: the process runs in a network namespace of its own, with a
// veth pair v0 (10.200.0.1/24) and v1, so discovery can use a real
// broadcast address without touching the host's interfaces.
bool g_privateNetwork = false;
// Stays false unless every ip command for the pair succeeded; interfaceBroadcast skips itself in
// that case.
bool g_veth = false;

// Entered before anything opens a socket. Only ever adds interfaces after
// the namespace is our own.
void enterPrivateNetwork()
{
  // Creating a network namespace needs privileges, so an ordinary user returns here without
  // trying. Both flags then stay false and the process keeps the network it was started in.
  if(geteuid() != 0 || unshare(CLONE_NEWNET) != 0)
    return;
  g_privateNetwork = std::system("ip link set lo up") == 0;
  if(!g_privateNetwork)
    return;
  g_veth = std::system("ip link add v0 type veth peer name v1 2>/dev/null && ip addr add 10.200.0.1/24 brd + dev v0 && "
                       "ip link set v0 up && ip link set v1 up") == 0;
}

QComboBox* serverBox(ConnectDialog& dialog)
{
  return dialog.findChild<QComboBox*>(QStringLiteral("server"));
}

QPushButton* connectButton(ConnectDialog& dialog)
{
  return dialog.findChild<QPushButton*>(QStringLiteral("connect"));
}

QLabel* statusLabel(ConnectDialog& dialog)
{
  return dialog.findChild<QLabel*>(QStringLiteral("status"));
}

// Joins each row's label and its stored URL as "label -> url", so that one comparison covers what
// the user sees and what the dialog would connect to.
QStringList entries(ConnectDialog& dialog)
{
  QStringList texts;
  QComboBox* box = serverBox(dialog);
  for(int i = 0; i < box->count(); ++i)
    texts.append(box->itemText(i) + QStringLiteral(" -> ") + box->itemData(i).toUrl().toString());
  return texts;
}

// Builds the exact request expected from the dialog, with the id in bytes 2 and 3, low byte first:
// id 0x0102 gives ff 40 02 01 00 00 00 00. The explicit length 8 is needed because the literal
// contains zero bytes.
QByteArray discoverBytes(uint16_t requestId)
{
  QByteArray bytes("\xff\x40\0\0\0\0\0\0", 8);
  qToLittleEndian<uint16_t>(requestId, bytes.data() + 2);
  return bytes;
}

//! A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
  QTcpServer probe;
  // Port 0 lets the system choose a free port. Closing the probe afterwards leaves that number
  // without a listener, so a connection attempt to it fails.
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

// The provider is static and serves every dialog until it is replaced. It captures the list by
// value because it outlives the caller's argument. Repeated addresses are kept, which
// discoveryDatagrams uses to get two datagrams per tick.
void useTargets(const QList<QHostAddress>& targets)
{
  ConnectDialog::setBroadcastAddressProvider([targets]() { return targets; });
}

//! Waits until a dialog made before the call is past the moment it connects
//! to a given server: a timer started later, and running longer, has fired.
bool connectDelayPassed(const ConnectDialog& dialog)
{
  bool passed = false;
  // With a connect delay of 20 ms this timer runs 2 * 20 + 10 = 50 ms. qWaitFor keeps the event
  // loop running meanwhile, so the dialog's own timer gets its chance to fire first.
  QTimer::singleShot(2 * dialog.connectDelay() + 10, Qt::PreciseTimer, [&passed]() { passed = true; });
  return QTest::qWaitFor([&passed]() { return passed; }, 10000);
}
}

// The connect dialog: the URL from typed text, discovery and the session it opens.
class ConnectDialogTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // A default-constructed QSettings finds its store through the application's identity, so this
    // has to happen before the first init() clears it.
    Startup::setApplicationIdentity();
  }

  void init()
  {
    // Several tests switch automatic connecting off. autoConnect runs after some of them and
    // relies on the default being back.
    QSettings().clear();
    // This installs a provider that returns no addresses, which differs from passing an empty
    // function: the latter removes the provider, as interfaceBroadcast does to get the real
    // interface addresses.
    useTargets({});
  }

  void cleanupTestCase()
  {
    ConnectDialog::setBroadcastAddressProvider({});
  }

  void construction()
  {
    ConnectDialog dialog(nullptr);
    // Texts are compared as their keys, here and in the tests below, so the expectations hold only
    // while no translation replaces them.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("qtapp.connect_dialog:connect_to_server"));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(serverBox(dialog)->isEditable());
    QCOMPARE(connectButton(dialog)->text(), QStringLiteral("qtapp.connect_dialog:connect"));
    QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("auto_connect"))->isChecked());
    QCOMPARE(statusLabel(dialog)->minimumWidth(), 400);
    // The connection exists from construction on, not from the first click. Other tests depend on
    // this to attach to stateChanged before anything starts.
    QVERIFY(dialog.connection());
    QCOMPARE(dialog.connection()->state(), Connection::State::Disconnected);

    // A child widget is never visible while its window is hidden, so without show() the two
    // visibility checks below would pass whatever the dialog did.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // no login on screen; the password field would hide what is typed
    QVERIFY(!dialog.findChild<QLineEdit*>(QStringLiteral("username"))->isVisible());
    QVERIFY(!dialog.findChild<QLineEdit*>(QStringLiteral("password"))->isVisible());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->echoMode(), QLineEdit::Password);

    // enabled at first although there is no address yet; a click does nothing
    QVERIFY(connectButton(dialog)->isEnabled());
    connectButton(dialog)->click();
    QCOMPARE(dialog.connection()->state(), Connection::State::Disconnected);
    QVERIFY(serverBox(dialog)->isEnabled());
  }

  // An empty url column stands for text that gives no valid URL. The rows fix the rules: the
  // scheme is ws and the path /client whatever was typed, the port is 5740 unless given, and a
  // bracketed name after the host is cut from its first bracket, so "host (a) (b)" gives "host".
  void urlFromText_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");

    QTest::newRow("address") << "10.0.0.7" << "ws://10.0.0.7:5740/client";
    QTest::newRow("host and port") << "myhost:5800" << "ws://myhost:5800/client";
    QTest::newRow("named") << "myhost (Layout)" << "ws://myhost:5740/client";
    QTest::newRow("address named") << "10.0.0.7 (Layout)" << "ws://10.0.0.7:5740/client";
    QTest::newRow("other scheme and path") << "wss://myhost/other" << "ws://myhost:5740/client";
    QTest::newRow("ipv6 with port") << "[::1]:5741" << "ws://[::1]:5741/client";
    QTest::newRow("brackets inside") << "host (a) (b)" << "ws://host:5740/client";
    QTest::newRow("empty") << "" << "";
  }

  void urlFromText()
  {
    QFETCH(QString, text);
    QFETCH(QString, url);
    ConnectDialog dialog(nullptr);
    // Makes the following text a real change in every row. The box starts out empty, so setting ""
    // directly would signal nothing and the button would keep its initial enabled state.
    serverBox(dialog)->setCurrentText(QStringLiteral("x"));
    serverBox(dialog)->setCurrentText(text);
    QCOMPARE(dialog.url().isValid() ? dialog.url().toString() : QString(), url);
    QCOMPARE(connectButton(dialog)->isEnabled(), !url.isEmpty());
  }

  void discoveryDatagrams()
  {
    DiscoveryResponder responder;
    // Without replies nothing gets listed and no session starts, so only the discovery datagrams
    // and the explicit call below advance the request id counter.
    responder.answer = false;
    QVERIFY(responder.bind());
    useTargets({QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHost)});

    // Read before the dialog exists, since its first tick already takes ids. Starting from 10, the
    // first tick uses 11 and 12, the explicit call takes 13, and the second tick uses 14 and 15.
    // The casts below bring the sums back to 16 bits, so 65535 + 1 is expected as 0.
    const uint16_t before = Message::s_requestId;
    ConnectDialog dialog(nullptr);
    // the first tick goes out at once: one fresh id per datagram
    QVERIFY(responder.waitForRequests(2, 2000));
    QCOMPARE(responder.requests()[0].bytes, discoverBytes(static_cast<uint16_t>(before + 1)));
    QCOMPARE(responder.requests()[1].bytes, discoverBytes(static_cast<uint16_t>(before + 2)));
    QCOMPARE(responder.requests()[0].bytes.size(), 8);

    // the session's requests share the counter
    QCOMPARE(Message::nextRequestId(), static_cast<uint16_t>(before + 3));
    QVERIFY(responder.waitForRequests(4, 5000));
    QCOMPARE(responder.requests()[2].bytes, discoverBytes(static_cast<uint16_t>(before + 4)));
    QCOMPARE(responder.requests()[3].bytes, discoverBytes(static_cast<uint16_t>(before + 5)));
  }

  void replyListing()
  {
    // Otherwise the first reply would start a session, and the dialog could not be watched while
    // merely listing servers.
    GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.setValue(false);
    DiscoveryResponder layout(QStringLiteral("Layout"));
    QVERIFY(layout.bind());
    useTargets({QHostAddress(QHostAddress::LocalHost)});

    ConnectDialog dialog(nullptr);
    QTRY_COMPARE(serverBox(dialog)->count(), 1);
    // The label leaves out the default port 5740; the second server further down shows its 5741.
    // The stored URL carries the port in both cases.
    QCOMPARE(entries(dialog), QStringList{"127.0.0.1 (Layout) -> ws://127.0.0.1:5740/client"});
    // the first entry became the current one
    QCOMPARE(dialog.url().toString(), QStringLiteral("ws://127.0.0.1:5740/client"));
    QCOMPARE(dialog.connection()->state(), Connection::State::Disconnected);

    // another port is another server; replies need not answer a request
    DiscoveryResponder test(QStringLiteral("Test"));
    QVERIFY(test.bind(QHostAddress(QHostAddress::LocalHost), 5741));
    // The dialog listens for replies on the port it sends from, so the sender port of its first
    // request is where an unrequested reply has to go.
    const quint16 dialogPort = layout.requests().first().senderPort;
    test.send(DiscoveryResponder::reply(QStringLiteral("Test")), QHostAddress(QHostAddress::LocalHost), dialogPort);
    QTRY_COMPARE(serverBox(dialog)->count(), 2);
    QCOMPARE(entries(dialog)[1], QStringLiteral("127.0.0.1:5741 (Test) -> ws://127.0.0.1:5741/client"));

    // a known server is not listed again nor renamed
    layout.name = QStringLiteral("Renamed");
    // Counted after the rename, so the next request waited for is one that is answered with the
    // new name.
    const int requests = layout.requests().size();
    QVERIFY(layout.waitForRequests(requests + 1, 5000));
    // that request's tick aged the entry; the renamed reply renews it
    QTRY_COMPARE(dialog.serverCountdowns().value(QUrl(QStringLiteral("ws://127.0.0.1:5740/client"))), 3);
    QCOMPARE(serverBox(dialog)->count(), 2);
    QCOMPARE(entries(dialog)[0], QStringLiteral("127.0.0.1 (Layout) -> ws://127.0.0.1:5740/client"));
  }

  // A null name marks a datagram that must be dropped, while an empty but non-null one marks an
  // accepted reply without a name. A valid datagram holds 8 header bytes, 4 length bytes and at
  // least as many name bytes as the length says.
  void parseReply_data()
  {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("name"); // null: dropped

    const QByteArray good = DiscoveryResponder::reply(QStringLiteral("Layout"));
    QTest::newRow("reply") << good << QStringLiteral("Layout");
    QTest::newRow("utf-8 name") << DiscoveryResponder::reply(QStringLiteral("Bahnh\u00f6f")) << QStringLiteral("Bahnh\u00f6f");
    QTest::newRow("empty name") << DiscoveryResponder::reply(QString()) << QStringLiteral("");
    // Only the top three bits of the type byte decide. 0x9F is binary 100 11111 and passes like
    // 0x80, whereas 0x40 (010), 0xC0 (110) and 0xA0 (101) in the rows below are dropped.
    QTest::newRow("low type bits set") << DiscoveryResponder::reply(QStringLiteral("x"), 0x9F) << QStringLiteral("x");
    QTest::newRow("bytes after the name") << good + QByteArray("tail") << QStringLiteral("Layout");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("header only") << good.left(8) << QString();
    QTest::newRow("11 bytes") << good.left(11) << QString();
    QTest::newRow("name cut short") << good.left(good.size() - 1) << QString();
    // The four length bytes read as 4294967295 unsigned or -1 signed. Neither reading may get past
    // the length check, as no name bytes follow.
    QTest::newRow("huge length") << QByteArray("\xff\x80\0\0\0\0\0\0\xff\xff\xff\xff", 12) << QString();
    QTest::newRow("request") << DiscoveryResponder::reply(QStringLiteral("x"), 0x40) << QString();
    QTest::newRow("event") << DiscoveryResponder::reply(QStringLiteral("x"), 0xC0) << QString();
    QTest::newRow("error flag") << DiscoveryResponder::reply(QStringLiteral("x"), 0xA0) << QString();
    QTest::newRow("other command") << DiscoveryResponder::reply(QStringLiteral("x"), 0x80, 14) << QString();
  }

  void parseReply()
  {
    QFETCH(QByteArray, datagram);
    QFETCH(QString, name);
    const auto parsed = ConnectDialog::parseDiscoveryReply(datagram);
    // Tests for null rather than empty, or the "empty name" row would count as dropped.
    QCOMPARE(parsed.has_value(), !name.isNull());
    if(parsed)
      QCOMPARE(*parsed, name);
  }

  void malformedRepliesDropped()
  {
    GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.setValue(false);
    DiscoveryResponder responder;
    responder.answer = false;
    QVERIFY(responder.bind());
    useTargets({QHostAddress(QHostAddress::LocalHost)});

    ConnectDialog dialog(nullptr);
    QVERIFY(responder.waitForRequests(1));
    const quint16 dialogPort = responder.requests().first().senderPort;
    const QHostAddress localhost(QHostAddress::LocalHost);
    // These take the path through the dialog's socket, which parseReply bypasses. The empty
    // datagram goes first, so a reader that stopped at it would never reach the good one. "cut"
    // keeps 13 bytes: the 12 before the name and one letter of it. The last length is 2147483647
    // when read low byte first, a value that overflows a signed 32-bit sum once the header size is
    // added.
    for(const QByteArray& bad : {QByteArray(), DiscoveryResponder::reply(QStringLiteral("request"), 0x40),
          DiscoveryResponder::reply(QStringLiteral("error"), 0xA0), DiscoveryResponder::reply(QStringLiteral("cut")).left(13),
          QByteArray("\xff\x80\0\0\0\0\0\0\xff\xff\xff\x7f", 12)})
      responder.send(bad, localhost, dialogPort);
    // Serves as the end marker: it is sent last, so once it is listed the bad ones ahead of it
    // have been read. A single row named Good then shows that none of them made an entry.
    responder.send(DiscoveryResponder::reply(QStringLiteral("Good")), localhost, dialogPort);
    QTRY_COMPARE(serverBox(dialog)->count(), 1);
    QCOMPARE(serverBox(dialog)->itemText(0), QStringLiteral("127.0.0.1 (Good)"));
  }

  void ageing()
  {
    GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.setValue(false);
    DiscoveryResponder responder;
    QVERIFY(responder.bind());
    useTargets({QHostAddress(QHostAddress::LocalHost)});
    const QUrl url(QStringLiteral("ws://127.0.0.1:5740/client"));

    ConnectDialog dialog(nullptr);
    QTRY_COMPARE(serverBox(dialog)->count(), 1);
    // Switched off only after the first reply was listed, so the entry starts with a full
    // countdown and nothing renews it.
    responder.answer = false;

    // each tick ages the list before it sends, so the n-th request after the
    // reply arrives after the n-th ageing
    const int replied = responder.requests().size();
    QVERIFY(responder.waitForRequests(replied + 1, 5000));
    // A plain comparison is enough because the ageing comes before the send. The countdown goes
    // from 3 to 2, then to 1, and the third tick removes the entry instead of keeping it at 0.
    QCOMPARE(dialog.serverCountdowns().value(url), 2);
    QCOMPARE(serverBox(dialog)->count(), 1);
    QVERIFY(responder.waitForRequests(replied + 2, 5000));
    QCOMPARE(dialog.serverCountdowns().value(url), 1);
    QCOMPARE(serverBox(dialog)->count(), 1);
    QVERIFY(responder.waitForRequests(replied + 3, 5000));
    QVERIFY(!dialog.serverCountdowns().contains(url));
    QCOMPARE(serverBox(dialog)->count(), 0);
  }

  void autoConnect()
  {
    TestWorld world;
    SampleWorld::fill(world);
    TestServer server;
    server.serve(world);
    // The discovered URL takes its port from the responder's socket, so the session server must
    // listen on that same number. One is a UDP port and the other TCP, so they do not collide.
    if(!server.listen(ConnectDialog::defaultPort))
      QSKIP("the discovery port is taken in this network namespace");
    DiscoveryResponder responder;
    QVERIFY(responder.bind());
    useTargets({QHostAddress(QHostAddress::LocalHost)});

    ConnectDialog dialog(nullptr);
    // exec() blocks until the dialog closes. If no session comes about, this rejects it after 20
    // seconds and the comparison below fails instead of hanging the run.
    QTimer::singleShot(20000, &dialog, &QDialog::reject);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.connection()->state(), Connection::State::Connected);
    QCOMPARE(dialog.url().toString(), QStringLiteral("ws://127.0.0.1:5740/client"));
    QVERIFY(dialog.connection()->world());
    // an accepted session is the taker's to end
    TestSession::endSession(dialog.connection(), server);
  }

  void autoConnectOff()
  {
    ConnectDialog first(nullptr);
    auto* check = first.findChild<QCheckBox*>(QStringLiteral("auto_connect"));
    // The click has to store the setting at once, without the dialog being accepted. The second
    // dialog picks it up when it is constructed.
    check->click();
    QCOMPARE(GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.value(), false);
    QVERIFY(QSettings().contains(QStringLiteral("general_/connect_automatically_to_discovered_server")));

    DiscoveryResponder responder;
    QVERIFY(responder.bind());
    useTargets({QHostAddress(QHostAddress::LocalHost)});
    ConnectDialog second(nullptr);
    QVERIFY(!second.findChild<QCheckBox*>(QStringLiteral("auto_connect"))->isChecked());
    QTRY_COMPARE(serverBox(second)->count(), 1);
    // a reply lists the server and would click Connect in the same step
    QCOMPARE(second.connection()->state(), Connection::State::Disconnected);
    QVERIFY(connectButton(second)->isEnabled());
  }

  void givenServer()
  {
    TestWorld world;
    SampleWorld::fill(world);
    TestServer server;
    server.serve(world);
    QVERIFY(server.listen());

    QElapsedTimer clock;
    // -1 means the event never happened, so a missing client connection fails the lower bound on
    // clientAt further down.
    qint64 clientAt = -1;
    qint64 connectedAt = -1;
    connect(&server, &TestServer::clientConnected, this, [&]() { clientAt = clock.elapsed(); });

    // Started before the constructor because the connect delay begins there; starting it later
    // would make the measured pause too short.
    clock.start();
    ConnectDialog dialog(nullptr, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    // the one test that runs through the pauses as a user meets them
    QCOMPARE(dialog.connectDelay(), 100);
    QCOMPARE(dialog.acceptDelay(), 300);
    QCOMPARE(dialog.url(), server.url());
    QStringList texts;
    // Slots run in the order they were connected. The dialog attached its own during construction,
    // so the label already shows the new state's text when this one reads it.
    connect(dialog.connection().get(), &Connection::stateChanged, &dialog,
      [&]()
      {
        texts.append(statusLabel(dialog)->text());
        if(dialog.connection()->state() == Connection::State::Connected)
          connectedAt = clock.elapsed();
      });
    QTimer::singleShot(20000, &dialog, &QDialog::reject);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const qint64 acceptedAt = clock.elapsed();

    // Both lower bounds sit 5 ms below the configured pauses: 95 for 100 and 295 for 300. There is
    // no upper bound, so a slow machine does not fail the test.
    QVERIFY2(clientAt >= 95, qPrintable(QString::number(clientAt)));
    QVERIFY2(acceptedAt - connectedAt >= 295, qPrintable(QString::number(acceptedAt - connectedAt)));
    QCOMPARE(texts,
      (QStringList{"qtapp.connect_dialog:connecting", "qtapp.connect_dialog:authenticating", "qtapp.connect_dialog:creating_session",
        "qtapp.connect_dialog:fetching_world", "qtapp.connect_dialog:connected"}));

    // no login on screen: an empty user name and an empty digest
    const auto logins = server.frames(Message::Command::Login);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().payload(), QByteArray(8, '\0'));
    // The controls stay locked after success; they come back only when an attempt ends without a
    // session.
    QVERIFY(!serverBox(dialog)->isEnabled());
    QVERIFY(!connectButton(dialog)->isEnabled());
    TestSession::endSession(dialog.connection(), server);
  }

  void rejectedDialogEndsItsSession()
  {
    TestWorld world;
    SampleWorld::fill(world);
    TestServer server;
    server.serve(world);
    QVERIFY(server.listen());
    // Held weakly so that the test itself does not keep the connection alive, which would make the
    // expiry check at the end impossible to meet.
    std::weak_ptr<Connection> weak;
    {
      ConnectDialog dialog(nullptr, QStringLiteral("127.0.0.1:%1").arg(server.port()));
      // Takes effect although the delay began in the constructor, because no event loop has run
      // since. The accept delay is left alone, which gives reject() time to arrive before the
      // dialog accepts itself.
      dialog.setConnectDelay(1);
      weak = dialog.connection();
      QTRY_COMPARE_WITH_TIMEOUT(dialog.connection()->state(), Connection::State::Connected, 10000);
      dialog.reject();
    }
    // nobody took the session: it is closed, and the connection goes
    QTRY_VERIFY_WITH_TIMEOUT(!server.hasClient(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 10000);
  }

  void emptyTextWaits()
  {
    ConnectDialog dialog(nullptr);
    // With neither a given server nor discovery targets the text stays empty, so an elapsed delay
    // must not start an attempt.
    dialog.setConnectDelay(20);
    QVERIFY(connectDelayPassed(dialog));
    QCOMPARE(dialog.connection()->state(), Connection::State::Disconnected);
  }

  void invalidGivenServer()
  {
    ConnectDialog dialog(nullptr, QStringLiteral("http://"));
    dialog.setConnectDelay(20);
    QVERIFY(!connectButton(dialog)->isEnabled());
    QVERIFY(connectDelayPassed(dialog));
    QCOMPARE(dialog.connection()->state(), Connection::State::Disconnected);
  }

  // The login column is fed to acceptLogin, while acceptSession is false in both rows. The first
  // row therefore fails at the login, and the second gets past it and fails at the session.
  void refusedSession_data()
  {
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("text");
    QTest::newRow("login refused") << false << "qtapp.connect_dialog:authentication_failed";
    QTest::newRow("session refused") << true << "qtapp.connect_dialog:create_session_failed";
  }

  //! The refusal's text stays after the disconnect that follows it, and the
  //! controls come back, so the same dialog can try again.
  void refusedSession()
  {
    QFETCH(bool, login);
    QFETCH(QString, text);
    TestWorld world;
    SampleWorld::fill(world);
    TestServer server;
    server.serve(world);
    server.policy().acceptLogin = login;
    server.policy().acceptSession = false;
    QVERIFY(server.listen());

    ConnectDialog dialog(nullptr, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    dialog.setConnectDelay(1);
    QStringList texts;
    // Records the text at each state change, so the test can tell that the refusal was shown and
    // that the final Disconnected did not overwrite it.
    connect(dialog.connection().get(), &Connection::stateChanged, &dialog, [&]() { texts.append(statusLabel(dialog)->text()); });
    QTRY_VERIFY_WITH_TIMEOUT(texts.contains(text), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.connection()->state(), Connection::State::Disconnected, 10000);
    QCOMPARE(texts.last(), text);
    QCOMPARE(statusLabel(dialog)->text(), text);
    QCOMPARE(statusLabel(dialog)->textFormat(), Qt::PlainText);
    QVERIFY(serverBox(dialog)->isEnabled());
    QVERIFY(connectButton(dialog)->isEnabled());
    QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("username"))->isEnabled());

    // the server now lets the client in: a second click connects
    server.policy().acceptLogin = true;
    server.policy().acceptSession = true;
    connectButton(dialog)->click();
    // Checked before the event loop runs again: the click itself must lock the button, or a second
    // click could start another attempt.
    QVERIFY(!connectButton(dialog)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(dialog.connection()->state(), Connection::State::Connected, 10000);
    QCOMPARE(statusLabel(dialog)->text(), QStringLiteral("qtapp.connect_dialog:connected"));
    // One login for each attempt, in both rows, since a refused session is also preceded by a
    // login.
    QCOMPARE(server.count(Message::Command::Login), 2);
    dialog.connection()->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.connection()->state(), Connection::State::Disconnected, 10000);
  }

  void socketError()
  {
    ConnectDialog dialog(nullptr, QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    dialog.setConnectDelay(1);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.connection()->state(), Connection::State::SocketError, 10000);
    // Here the label shows the socket's own error text, not one of the dialog's keys.
    QCOMPARE(statusLabel(dialog)->text(), dialog.connection()->errorString());
    QVERIFY(!statusLabel(dialog)->text().isEmpty());
    QVERIFY(serverBox(dialog)->isEnabled());
    QVERIFY(connectButton(dialog)->isEnabled());
    QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("auto_connect"))->isEnabled());

    // the same connection can try again
    TestWorld world;
    SampleWorld::fill(world);
    TestServer server;
    server.serve(world);
    QVERIFY(server.listen());
    // Typing a new address must replace the one given at construction, and the click must work
    // from SocketError as it does from Disconnected.
    serverBox(dialog)->setCurrentText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    connectButton(dialog)->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.connection()->state(), Connection::State::Connected, 10000);
    QCOMPARE(statusLabel(dialog)->text(), QStringLiteral("qtapp.connect_dialog:connected"));
  }

  void interfaceBroadcast()
  {
    if(!g_veth)
      QSKIP("needs a network namespace of its own with a veth pair (run as root)");
    // Removes the provider that init() installed, so the dialog falls back to the addresses of the
    // real interfaces.
    ConnectDialog::setBroadcastAddressProvider({});
    // the kernel gives loopback a broadcast address too; both stay inside this namespace
    const QList<QHostAddress> targets = ConnectDialog::interfaceBroadcastAddresses();
    QVERIFY(targets.contains(QHostAddress(QStringLiteral("10.200.0.255"))));
    // Makes sure no datagram can leave the namespace before a dialog is allowed to send.
    for(const QHostAddress& target : targets)
      QVERIFY2(target == QHostAddress(QStringLiteral("10.200.0.255")) || target.isLoopback(), qPrintable(target.toString()));

    GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.setValue(false);
    DiscoveryResponder responder;
    // On Linux a socket bound to one interface address does not receive datagrams sent to the
    // broadcast address, so this responder binds to any address.
    QVERIFY(responder.bind(QHostAddress(QHostAddress::AnyIPv4)));
    const uint16_t before = Message::s_requestId;
    ConnectDialog dialog(nullptr);
    QVERIFY(responder.waitForRequests(static_cast<int>(targets.size()), 5000));
    QList<QByteArray> firstTick;
    for(int i = 0; i < targets.size(); ++i)
      firstTick.append(discoverBytes(static_cast<uint16_t>(before + 1 + i)));
    QList<QByteArray> received;
    // A second tick may have arrived already, so only as many requests as there are targets are
    // taken.
    for(const auto& request : responder.requests().mid(0, targets.size()))
      received.append(request.bytes);
    // Datagrams for different interfaces may arrive in either order. Sorting both lists compares
    // the set of ids: with two targets and a counter at 10, that is 11 and 12.
    std::sort(received.begin(), received.end());
    std::sort(firstTick.begin(), firstTick.end());
    QCOMPARE(received, firstTick);
    QTRY_VERIFY(entries(dialog).contains(QStringLiteral("10.200.0.1 (Layout) -> ws://10.200.0.1:5740/client")));
  }
};

int main(int argc, char** argv)
{
  // Must stay ahead of QApplication: unshare moves only the calling thread, and sockets opened
  // earlier keep their old namespace. Threads started afterwards inherit the new one.
  enterPrivateNetwork();
  QApplication application(argc, argv);
  ConnectDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_connectdialog.moc"
