/*
 * Finds servers by UDP broadcast or takes a typed address, turns either into one WebSocket URL in
 * m_url, and opens a Connection to it while the status label follows the connection's states. One
 * repeating timer drives broadcast(), which ages the known servers and sends new requests;
 * socketReadyRead() takes the answers, refills countdowns and adds new servers to the combo box.
 * Typing and picking an entry both write m_url, the one address connectClick() uses. Once the
 * connection reports Connected, a single-shot timer accepts the dialog, and the caller takes the
 * connection from it.
 */
#include "shell/connectdialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QtEndian>
#include <cstring>

#include "foundation/generalsettings.hpp"
#include "foundation/locale.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

namespace
{
const QString urlScheme = QStringLiteral("ws");
const QString urlPath = QStringLiteral("/client");
constexpr int statusMinimumWidth = 400;
// header, then the u32 length of the name
constexpr qsizetype replyMinimumSize = static_cast<qsizetype>(Message::headerSize) + 4;

// Built at first use and shared by all dialogs of the process. The function stays empty until
// setBroadcastAddressProvider() fills it, and broadcast() takes empty as "ask the interfaces".
ConnectDialog::BroadcastAddressProvider& broadcastAddressProvider()
{
  static ConnectDialog::BroadcastAddressProvider provider;
  return provider;
}
}

ConnectDialog::ConnectDialog(QWidget* parent, const QString& url)
  : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
  , m_connection{std::make_shared<Connection>()}
  , m_socket{new QUdpSocket(this)}
  , m_server{new QComboBox(this)}
  , m_username{new QLineEdit(this)}
  , m_password{new QLineEdit(this)}
  , m_autoConnect{new QCheckBox(Locale::tr(QStringLiteral("qtapp.settings.general:connect_automatically_to_discovered_server")), this)}
  , m_status{new QLabel(this)}
  , m_connect{new QPushButton(Locale::tr(QStringLiteral("qtapp.connect_dialog:connect")), this)}
{
  setWindowTitle(Locale::tr(QStringLiteral("qtapp.connect_dialog:connect_to_server")));
  m_server->setObjectName(QStringLiteral("server"));
  m_username->setObjectName(QStringLiteral("username"));
  m_password->setObjectName(QStringLiteral("password"));
  m_autoConnect->setObjectName(QStringLiteral("auto_connect"));
  m_status->setObjectName(QStringLiteral("status"));
  m_connect->setObjectName(QStringLiteral("connect"));

  m_server->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  m_server->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_server->setEditable(true);
  m_password->setEchoMode(QLineEdit::Password);
  // there is no login on screen: the fields only take part in enabling
  m_username->hide();
  m_password->hide();

  // The stored value is set before the signal is connected, so loading the setting does not write
  // it straight back.
  m_autoConnect->setChecked(GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.value());
  connect(m_autoConnect, &QCheckBox::stateChanged, this,
    [](int state) { GeneralSettings::instance().connectAutomaticallyToDiscoveredServer.setValue(state == Qt::Checked); });

  // the socket's error text may carry what the server said
  m_status->setTextFormat(Qt::PlainText);
  m_status->setAlignment(Qt::AlignCenter);
  m_status->setMinimumWidth(statusMinimumWidth);

  auto* form = new QFormLayout();
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(Locale::tr(QStringLiteral("qtapp.connect_dialog:server")), m_server);
  form->addRow(QString(), m_autoConnect);

  auto* layout = new QVBoxLayout();
  layout->addLayout(form);
  layout->addWidget(m_status);
  layout->addWidget(m_connect, 0, Qt::AlignCenter);
  // The dialog keeps to its size hint: the user cannot resize it, and it grows by itself when a
  // long error text arrives.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setLayout(layout);

  connect(m_socket, &QUdpSocket::readyRead, this, &ConnectDialog::socketReadyRead);
  connect(&m_broadcastTimer, &QTimer::timeout, this, &ConnectDialog::broadcast);
  connect(m_connection.get(), &Connection::stateChanged, this, &ConnectDialog::stateChanged);
  connect(m_server, &QComboBox::currentIndexChanged, this, &ConnectDialog::serverIndexChanged);
  connect(m_server, &QComboBox::currentTextChanged, this, &ConnectDialog::serverTextChanged);
  connect(m_connect, &QPushButton::clicked, this, &ConnectDialog::connectClick);

  // a coarse timer may fire 5 % early: the pauses are minimums
  m_connectTimer.setTimerType(Qt::PreciseTimer);
  m_acceptTimer.setTimerType(Qt::PreciseTimer);
  m_connectTimer.setSingleShot(true);
  m_connectTimer.setInterval(defaultConnectDelay);
  connect(&m_connectTimer, &QTimer::timeout, this, &ConnectDialog::connectClick);
  m_acceptTimer.setSingleShot(true);
  m_acceptTimer.setInterval(defaultAcceptDelay);
  connect(&m_acceptTimer, &QTimer::timeout, this, &QDialog::accept);

  // The text must be set after the signals above are connected, because serverTextChanged() is
  // what turns it into m_url. The connect timer then ends in connectClick(), which does nothing if
  // the given text made no valid URL.
  if(!url.isEmpty())
  {
    m_server->setCurrentText(url);
    m_connectTimer.start();
  }

  // The first request goes out at once; the timer alone would leave the list empty for the first
  // interval.
  m_broadcastTimer.start(broadcastInterval);
  broadcast();
}

ConnectDialog::~ConnectDialog()
{
  // The connection is shared and may outlive the dialog. Cut off here, the state changes that
  // disconnectFromHost() causes below cannot reach stateChanged() while the dialog is being torn
  // down.
  disconnect(m_connection.get(), nullptr, this, nullptr);
  // The root object and the world hold their connection until its session
  // ends, so a session nobody took over would stay open behind the dialog.
  if(result() != QDialog::Accepted && m_connection->state() != Connection::State::Disconnected)
    m_connection->disconnectFromHost();
}

void ConnectDialog::setConnectDelay(int ms)
{
  // an active timer starts again with the new interval
  m_connectTimer.setInterval(ms);
}

void ConnectDialog::setAcceptDelay(int ms)
{
  m_acceptTimer.setInterval(ms);
}

QList<QHostAddress> ConnectDialog::interfaceBroadcastAddresses()
{
  // IPv6 entries have no broadcast address and drop out by the null test. Two IPv4 entries in one
  // subnet give the same address twice.
  QList<QHostAddress> addresses;
  for(const auto& interface : QNetworkInterface::allInterfaces())
    for(const auto& entry : interface.addressEntries())
      if(!entry.broadcast().isNull())
        addresses.append(entry.broadcast());
  return addresses;
}

void ConnectDialog::setBroadcastAddressProvider(BroadcastAddressProvider provider)
{
  // Takes effect at the next tick, in dialogs that are already open too, since broadcast() looks
  // the provider up each time.
  broadcastAddressProvider() = std::move(provider);
}

QMap<QUrl, int> ConnectDialog::serverCountdowns() const
{
  QMap<QUrl, int> countdowns;
  for(auto it = m_servers.cbegin(); it != m_servers.cend(); ++it)
    countdowns.insert(it.key(), it.value().second);
  return countdowns;
}

QByteArray ConnectDialog::discoveryRequest()
{
  return Message(Message::Command::Discover, Message::Type::Request, Message::nextRequestId()).toByteArray();
}

// The size test comes first, so the header bytes and the length field can be read without running
// past the datagram. The request id is not compared: an answer to an earlier request counts as
// well.
std::optional<QString> ConnectDialog::parseDiscoveryReply(const QByteArray& datagram)
{
  if(datagram.size() < replyMinimumSize)
    return std::nullopt;
  const auto command = static_cast<uint8_t>(datagram[0]);
  // The message type sits in the top two bits, so 0x80 >> 6 gives 2; the lower six bits are left
  // out of that comparison.
  const auto typeAndFlags = static_cast<uint8_t>(datagram[1]);
  if(command != static_cast<uint8_t>(Message::Command::Discover) ||
      (typeAndFlags >> 6) != static_cast<uint8_t>(Message::Type::Response) ||
      (typeAndFlags & Message::ErrorFlag) != 0)
    return std::nullopt;

  const uint32_t length = qFromLittleEndian<uint32_t>(datagram.constData() + Message::headerSize);
  // The subtraction cannot go negative after the size test above, so comparing as unsigned is
  // sound. With 5 bytes behind the length field a length of 5 passes and 6 is refused; bytes
  // beyond the name are ignored.
  if(length > static_cast<uint64_t>(datagram.size() - replyMinimumSize))
    return std::nullopt;
  return QString::fromUtf8(datagram.constData() + replyMinimumSize, static_cast<qsizetype>(length));
}

void ConnectDialog::serverTextChanged(const QString& text)
{
  static const QRegularExpression trailingName(QStringLiteral("\\s*\\(.*\\)$"));

  QString address = text;
  address.remove(trailingName);
  m_url = QUrl::fromUserInput(address, QString(), QUrl::DefaultResolution);
  m_url.setScheme(urlScheme);
  m_url.setPath(urlPath, QUrl::DecodedMode);
  if(m_url.port() == -1)
    m_url.setPort(defaultPort);
  // QUrl accepts "ws://:5740/client"; without a host there is nothing to connect to
  if(m_url.host().isEmpty())
    m_url.clear();
  // A cleared URL is invalid, so this one test also disables the button for a text without a host.
  m_connect->setEnabled(m_url.isValid());
}

void ConnectDialog::serverIndexChanged(int index)
{
  // Index -1 and entries without a stored URL give an invalid variant; m_url then keeps what
  // serverTextChanged() made of the text.
  const QVariant data = m_server->itemData(index, Qt::UserRole);
  if(!data.isValid())
    return;
  m_url = data.toUrl();
  m_connect->setEnabled(m_url.isValid());
}

void ConnectDialog::connectClick()
{
  if(!m_url.isValid())
    return;
  // The inputs stay locked during the attempt. stateChanged() unlocks them on a socket error, or
  // on the disconnect that follows a refusal.
  setControlsEnabled(false);
  m_failed = false;
  m_connection->connectToHost(m_url, m_username->text(), m_password->text());
}

void ConnectDialog::stateChanged()
{
  switch(m_connection->state())
  {
    case Connection::State::Disconnected:
      // A refused login or session ends in this disconnect: its text stays
      // for the user to read, and the controls come back for another try.
      if(m_failed)
      {
        m_failed = false;
        setControlsEnabled(true);
      }
      else
        m_status->clear();
      break;

    case Connection::State::Disconnecting:
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:disconnecting")));
      break;

    case Connection::State::Connected:
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:connected")));
      // The session is ready here, but accept() waits for the accept delay, so the Connected text
      // stays on screen for that time.
      m_acceptTimer.start();
      break;

    case Connection::State::Connecting:
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:connecting")));
      break;

    case Connection::State::Authenticating:
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:authenticating")));
      break;

    case Connection::State::CreatingSession:
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:creating_session")));
      break;

    case Connection::State::FetchingWorld:
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:fetching_world")));
      break;

    case Connection::State::SocketError:
      m_status->setText(m_connection->errorString());
      setControlsEnabled(true);
      break;

    case Connection::State::AuthenticationFailed:
      // The flag makes the Disconnected case keep this text and unlock the controls; without it
      // the text would be cleared there.
      m_failed = true;
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:authentication_failed")));
      break;

    case Connection::State::CreateSessionFailed:
      m_failed = true;
      m_status->setText(Locale::tr(QStringLiteral("qtapp.connect_dialog:create_session_failed")));
      break;
  }
}

void ConnectDialog::broadcast()
{
  // A server starts at 3 ticks and each answer sets it back to 3. Without answers it goes 2, 1, 0
  // and leaves the list at the third tick.
  for(auto it = m_servers.begin(); it != m_servers.end();)
  {
    if(--it.value().second == 0)
    {
      // The entry is looked up by its URL because indexes shift as entries come and go.
      const int index = m_server->findData(it.key(), Qt::UserRole);
      if(index != -1)
        m_server->removeItem(index);
      // erase() returns the following element; stepping on from the erased iterator would be
      // undefined.
      it = m_servers.erase(it);
    }
    else
      ++it;
  }

  // The addresses are fetched anew at each tick, so an interface that comes up while the dialog is
  // open is included from the next one.
  const auto& provider = broadcastAddressProvider();
  const QList<QHostAddress> addresses = provider ? provider() : interfaceBroadcastAddresses();
  for(const auto& address : addresses)
    m_socket->writeDatagram(discoveryRequest(), address, defaultPort);
}

void ConnectDialog::socketReadyRead()
{
  // The queue is drained in one go, since readyRead is not emitted again for datagrams that were
  // left pending.
  while(m_socket->hasPendingDatagrams())
  {
    const QNetworkDatagram datagram = m_socket->receiveDatagram();
    QHostAddress sender = datagram.senderAddress();
    bool isIPv4 = false;
    const quint32 ipv4 = sender.toIPv4Address(&isIPv4);
    if(isIPv4)
      sender = QHostAddress(ipv4);

    const auto name = parseDiscoveryReply(datagram.data());
    if(!name)
      continue;

    // This URL is the server's key in m_servers and the data of its combo box entry, in the same
    // form that serverTextChanged() builds. The port is the one the answer came from.
    QUrl url;
    url.setScheme(urlScheme);
    url.setHost(sender.toString());
    url.setPort(datagram.senderPort());
    url.setPath(urlPath);

    if(auto it = m_servers.find(url); it != m_servers.end())
    {
      // Only the countdown is refilled: the entry keeps the name from the server's first answer.
      it.value().second = serverTimeoutTicks;
      continue;
    }

    m_servers.insert(url, {*name, serverTimeoutTicks});
    QString text = url.host();
    if(url.port() != defaultPort)
      text += QLatin1Char(':') + QString::number(url.port());
    text += QStringLiteral(" (") + *name + QLatin1Char(')');
    // Inserting into an empty combo box makes the new entry current, and that signal puts its URL
    // into m_url before the click below.
    m_server->insertItem(m_server->count(), text, url);

    // The button is disabled while an attempt runs, so a second server found meanwhile does not
    // start another one.
    if(m_autoConnect->isChecked() && m_connect->isEnabled())
      m_connect->click();
  }
}

void ConnectDialog::setControlsEnabled(bool enabled)
{
  // The automatic connect box is left out and stays usable during an attempt.
  m_server->setEnabled(enabled);
  m_username->setEnabled(enabled);
  m_password->setEnabled(enabled);
  m_connect->setEnabled(enabled);
}
