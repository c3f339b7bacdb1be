#include "mirror/serverlogtablemodel.hpp"

#include "protocol/connection.hpp"
#include "protocol/message.hpp"

ServerLogTableModel::ServerLogTableModel(std::shared_ptr<Connection> connection)
  : m_connection{std::move(connection)}
{
}

int ServerLogTableModel::rowCount(const QModelIndex&) const
{
  return 0;
}

int ServerLogTableModel::columnCount(const QModelIndex&) const
{
  return 4;
}

QVariant ServerLogTableModel::data(const QModelIndex&, int) const
{
  return {};
}

void ServerLogTableModel::processMessage(const Message&)
{
}
