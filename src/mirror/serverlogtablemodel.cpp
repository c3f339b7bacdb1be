/*
 * Keeps a local copy of the server's log and presents it to Qt views as a flat table. The
 * constructor loads headers and icons and then registers the model with the connection; the
 * destructor unregisters it. In between, processMessage() is the one place that changes the
 * entries, inside a model reset, while data() formats the stored values whenever a view asks.
 */
#include "mirror/serverlogtablemodel.hpp"

#include <QDateTime>

#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "foundation/placemarkers.hpp"
#include "foundation/theme.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "protocol/message.hpp"

namespace
{
// These numbers must follow the order of m_columnHeaders, which headerData() indexes by section.
constexpr int columnTime = 0;
constexpr int columnObject = 1;
constexpr int columnCode = 2;
constexpr int columnMessage = 3;
}

ServerLogTableModel::ServerLogTableModel(std::shared_ptr<Connection> connection)
  : m_columnHeaders{Locale::tr(QStringLiteral("server_log:time")), Locale::tr(QStringLiteral("server_log:object")),
      Locale::tr(QStringLiteral("server_log:code")), Locale::tr(QStringLiteral("server_log:message"))}
  , m_connection{std::move(connection)}
{
  // Indexed by level, so code 3001005 gets entry 3, log.warning. The loop runs to the size of
  // m_levelIcons, so this list needs at least that many names.
  static const char* const iconNames[] = {"log.debug", "log.info", "log.notice", "log.warning", "log.error", "log.critical", "log.fatal"};
  for(size_t level = 0; level < m_levelIcons.size(); ++level)
    m_levelIcons[level] = QIcon(Theme::getIconFile(QLatin1String(iconNames[level])));

  // Registered last, once headers and icons are in place.
  m_connection->serverLog(*this, true);
}

ServerLogTableModel::~ServerLogTableModel()
{
  // Unregistered while the members still exist; the shared pointer has kept the connection alive
  // until here.
  m_connection->serverLog(*this, false);
}

int ServerLogTableModel::rowCount(const QModelIndex& parent) const
{
  // a flat table: its items have no children
  return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ServerLogTableModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(m_columnHeaders.size());
}

QVariant ServerLogTableModel::data(const QModelIndex& index, int role) const
{
  // An invalid index has row -1 and ends here.
  if(index.row() < 0 || index.row() >= m_entries.size())
    return {};
  const Log& log = m_entries[index.row()];

  if(role == Qt::DisplayRole)
  {
    switch(index.column())
    {
      case columnTime:
        return timeText(log.time);
      case columnObject:
        return BoundedText::line(log.object);
      case columnCode:
        return Error::codeText(log.code);
      case columnMessage:
        return BoundedText::line(log.message);
      default:
        return {};
    }
  }
  if(role == Qt::DecorationRole && index.column() == columnCode)
  {
    // levels 7 and above have no letter and no icon
    const uint32_t level = log.code / 1000000;
    if(level < m_levelIcons.size())
      return m_levelIcons[level];
  }
  return {};
}

QVariant ServerLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if(role == Qt::DisplayRole && orientation == Qt::Horizontal)
  {
    if(section < 0 || static_cast<size_t>(section) >= m_columnHeaders.size())
      return {};
    return m_columnHeaders[static_cast<size_t>(section)];
  }
  return QAbstractItemModel::headerData(section, orientation, role);
}

QString ServerLogTableModel::timeText(int64_t time)
{
  // floored, so a time before the epoch still shows microseconds 0..999999
  int64_t seconds = time / 1000000;
  int64_t microseconds = time % 1000000;
  // Division truncates toward zero: time -1 gives 0 seconds and -1 microseconds, corrected here to
  // second -1 and 999999 microseconds.
  if(microseconds < 0)
  {
    seconds -= 1;
    microseconds += 1000000;
  }
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.")) +
    QStringLiteral("%1").arg(microseconds, 6, 10, QChar(u'0'));
}

void ServerLogTableModel::processMessage(const Message& message)
{
  if(message.command() != Message::Command::ServerLog)
    return;

  beginResetModel();
  const qsizetype before = m_entries.size();

  // the server never drops more than it sent; if it does, the list just empties
  const auto dropCount = message.read<int32_t>();
  // Bounded by the list size: a count of 10 against 4 entries removes 4. The oldest entries are at
  // the front, since new ones are appended.
  if(!message.failed() && dropCount > 0)
    m_entries.remove(0, std::min<qsizetype>(dropCount, m_entries.size()));

  // an entry cut short ends the event; the entries before it stay
  const auto addCount = message.read<int32_t>();
  // A zero or negative count adds nothing.
  for(int32_t i = 0; i < addCount && !message.failed(); ++i)
  {
    Log log;
    log.time = message.read<int64_t>();
    log.object = QString::fromLatin1(message.read<QByteArray>());
    log.code = message.read<uint32_t>();
    const auto argumentCount = message.read<uint8_t>();
    std::vector<QString> arguments;
    for(uint8_t j = 0; j < argumentCount && !message.failed(); ++j)
    {
      QString argument = QString::fromUtf8(message.read<QByteArray>());
      // The read may itself have failed, so its result is kept only after this check.
      if(!message.failed())
        arguments.push_back(std::move(argument));
    }
    // Leaves before append(), so a half-read entry is not stored, and endResetModel() still runs.
    if(message.failed())
      break;
    log.message = fillPlaceMarkers(Locale::tr(QStringLiteral("message:") + Error::codeText(log.code)), arguments);
    m_entries.append(std::move(log));
  }

  endResetModel();
  // Only the totals are compared: dropping 2 and adding 2 resets the views but emits no signal.
  if(m_entries.size() != before)
    Q_EMIT rowCountChanged();
}
