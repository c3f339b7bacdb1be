#include "mirror/tablemodel.hpp"

#include "protocol/connection.hpp"

TableModel::TableModel(std::shared_ptr<Connection> connection, uint32_t handle, const QString& classId, QObject* parent)
  : QAbstractTableModel(parent)
  , m_connection{std::move(connection)}
  , m_handle{handle}
  , m_classId{classId}
{
}

int TableModel::rowCount(const QModelIndex&) const
{
  return m_rowCount;
}

int TableModel::columnCount(const QModelIndex&) const
{
  return static_cast<int>(m_columnHeaders.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
  if(role != Qt::DisplayRole)
    return {};
  return getValue(index.column(), index.row());
}

QString TableModel::getValue(int column, int row) const
{
  return m_texts.value({static_cast<uint32_t>(column), static_cast<uint32_t>(row)});
}

void TableModel::setRowCount(int rows)
{
  if(rows == m_rowCount)
    return;
  beginResetModel();
  m_rowCount = rows;
  endResetModel();
}

void TableModel::setColumnHeaders(const QStringList& headers)
{
  if(headers == m_columnHeaders)
    return;
  beginResetModel();
  m_columnHeaders = headers;
  endResetModel();
}

void TableModel::updateRegion(uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax, const QStringList& texts)
{
  beginResetModel();
  qsizetype next = 0;
  // 64-bit counters: a maximum of 4294967295 still ends the loops
  for(uint64_t row = rowMin; row <= rowMax && next < texts.size(); ++row)
    for(uint64_t column = columnMin; column <= columnMax && next < texts.size(); ++column)
      m_texts.insert({static_cast<uint32_t>(column), static_cast<uint32_t>(row)}, texts[next++]);
  endResetModel();
}
