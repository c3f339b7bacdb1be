#pragma once

#include <QAbstractTableModel>
#include <memory>

class Connection;
class Message;

// The server's log as the client receives it, as a four-column item model.
class ServerLogTableModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  explicit ServerLogTableModel(std::shared_ptr<Connection> connection);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  //! Applies one server-log event.
  void processMessage(const Message& message);

Q_SIGNALS:
  void rowCountChanged();

private:
  std::shared_ptr<Connection> m_connection;
};
