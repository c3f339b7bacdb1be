#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class Connection;
class Message;

// The server's log as the client receives it, as a four-column item model
// (time, object, code, message). While it exists the server forwards its log;
// the server decides which entries it holds.
class ServerLogTableModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  struct Log
  {
    //! Microseconds since 1970-01-01 00:00:00 UTC.
    int64_t time = 0;
    QString object;
    //! Level times one million plus the number.
    uint32_t code = 0;
    //! Translated, with its arguments filled in, when the entry arrived.
    QString message;
  };

  //! Switches forwarding on, making this model the receiver.
  explicit ServerLogTableModel(std::shared_ptr<Connection> connection);
  //! Switches forwarding off.
  ~ServerLogTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const QList<Log>& entries() const { return m_entries; }

  //! Applies one server-log event: drops the oldest entries, appends the new ones.
  void processMessage(const Message& message);

  //! "yyyy-MM-dd hh:mm:ss." and six digits of microseconds, local time.
  static QString timeText(int64_t time);

Q_SIGNALS:
  //! After an update that changed the number of entries.
  void rowCountChanged();

private:
  std::array<QString, 4> m_columnHeaders;
  std::shared_ptr<Connection> m_connection;
  QList<Log> m_entries;
  std::array<QIcon, 7> m_levelIcons;
};
