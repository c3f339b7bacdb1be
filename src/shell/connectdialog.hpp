#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <memory>
#include <utility>

class Connection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QUdpSocket;

// Picks a control server, typed or found by UDP broadcast, and opens the
// session with it; accepted shortly after the session is ready.
class ConnectDialog : public QDialog
{
  // a meta object of its own: findChild and qobject_cast tell it from other dialogs
  Q_OBJECT

public:
  static constexpr quint16 defaultPort = 5740;
  static constexpr int broadcastInterval = 1000; // ms
  static constexpr int serverTimeoutTicks = 3;
  static constexpr int defaultConnectDelay = 100; // ms, before connecting to a given server
  static constexpr int defaultAcceptDelay = 300; // ms, between Connected and acceptance

  using BroadcastAddressProvider = std::function<QList<QHostAddress>()>;

  ConnectDialog(QWidget* parent, const QString& url = {});
  ~ConnectDialog() override;

  const std::shared_ptr<Connection>& connection() const { return m_connection; }
  //! The address the connect button uses.
  const QUrl& url() const { return m_url; }

  //! The broadcast address of every interface address that has one.
  static QList<QHostAddress> interfaceBroadcastAddresses();
  //! Replaces where discovery datagrams go; an empty provider restores the
  //! interfaces' broadcast addresses. For tests that must not depend on the
  //! host's interfaces.
  static void setBroadcastAddressProvider(BroadcastAddressProvider provider);

  int connectDelay() const { return m_connectTimer.interval(); }
  //! A connect still to come waits the new delay from now.
  void setConnectDelay(int ms);
  int acceptDelay() const { return m_acceptTimer.interval(); }
  //! An acceptance still to come waits the new delay from now.
  void setAcceptDelay(int ms);

  //! The known servers' URLs and their remaining ticks, for tests.
  QMap<QUrl, int> serverCountdowns() const;

  //! Parses a discovery reply; the server name, or nothing when the
  //! datagram is not a complete, error-free Discover response.
  static std::optional<QString> parseDiscoveryReply(const QByteArray& datagram);
  //! The 8-byte Discover request with a fresh request id.
  static QByteArray discoveryRequest();

private:
  void serverTextChanged(const QString& text);
  void serverIndexChanged(int index);
  void connectClick();
  void stateChanged();
  void broadcast();
  void socketReadyRead();
  void setControlsEnabled(bool enabled);

  std::shared_ptr<Connection> m_connection;
  QUdpSocket* m_socket;
  QMap<QUrl, std::pair<QString, int>> m_servers;
  QTimer m_broadcastTimer;
  QTimer m_connectTimer;
  QTimer m_acceptTimer;
  QComboBox* m_server;
  QLineEdit* m_username;
  QLineEdit* m_password;
  QCheckBox* m_autoConnect;
  QLabel* m_status;
  QPushButton* m_connect;
  QUrl m_url;
  //! The session was refused; set until the disconnect that follows.
  bool m_failed = false;
};
