#include "mirror/tablemodel.hpp"

#include "foundation/boundedtext.hpp"
#include "protocol/connection.hpp"

#include <algorithm>

TableModel::TableModel(std::shared_ptr<Connection> connection, uint32_t handle, const QString& classId, QObject* parent)
  : QAbstractTableModel(parent)
  , m_connection{std::move(connection)}
  , m_handle{handle}
  , m_classId{classId}
{
}

TableModel::~TableModel()
{
  m_connection->releaseTableModel(this);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
  // a flat table: its items have no children
  return parent.isValid() ? 0 : std::max(m_rowCount, 0);
}

int TableModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(m_columnHeaders.size());
}

QModelIndex TableModel::index(int row, int column, const QModelIndex& parent) const
{
  if(parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
    return {};
  return createIndex(row, column);
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
  if(role != Qt::DisplayRole)
    return {};
  // a cell is laid out on one line; the model keeps the text whole
  return BoundedText::line(getValue(index.column(), index.row()));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if(role == Qt::DisplayRole)
  {
    if(orientation == Qt::Horizontal)
    {
      // views ask only below columnCount; anything else has no header
      if(section < 0 || section >= m_columnHeaders.size())
        return {};
      return BoundedText::line(m_columnHeaders[section]);
    }
    return QString::number(static_cast<qint64>(section) + 1);
  }
  return QAbstractItemModel::headerData(section, orientation, role);
}

void TableModel::setRegion(uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax)
{
  if(columnMin == m_columnMin && columnMax == m_columnMax && rowMin == m_rowMin && rowMax == m_rowMax)
    return;
  m_columnMin = columnMin;
  m_columnMax = columnMax;
  m_rowMin = rowMin;
  m_rowMax = rowMax;
  m_connection->setTableModelRegion(this, columnMin, columnMax, rowMin, rowMax);
}

void TableModel::setRegionAll(bool all)
{
  m_regionAll = all;
  if(all)
    updateRegionAll();
}

void TableModel::updateRegionAll()
{
  const int columns = columnCount();
  const int rows = rowCount();
  if(columns == 0 || rows == 0)
    setRegion(1, 0, 1, 0);
  else
    setRegion(0, static_cast<uint32_t>(columns - 1), 0, static_cast<uint32_t>(rows - 1));
}

void TableModel::setRowCount(int rows)
{
  if(rows == m_rowCount)
    return;
  beginResetModel();
  m_rowCount = rows;
  if(m_regionAll)
    updateRegionAll();
  endResetModel();
}

void TableModel::setColumnHeaders(const QStringList& headers)
{
  if(headers == m_columnHeaders)
    return;
  beginResetModel();
  m_columnHeaders = headers;
  if(m_regionAll)
    updateRegionAll();
  endResetModel();
}

void TableModel::updateRegion(uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax, const QStringList& texts)
{
  // a frame whose texts end before its region is cut off: storing its first
  // texts would show (and a box built on the table send) cells the server
  // never gave, so it changes nothing
  if(columnMin <= columnMax && rowMin <= rowMax)
  {
    const uint64_t columns = uint64_t(columnMax) - columnMin + 1;
    const uint64_t rows = uint64_t(rowMax) - rowMin + 1;
    const auto received = static_cast<uint64_t>(texts.size());
    // rows * columns may not fit in 64 bits: compared by division
    if(rows > received / columns)
      return;
  }
  beginResetModel();
  qsizetype next = 0;
  // 64-bit counters: a maximum of 4294967295 still ends the loops; an empty
  // column range holds no cells, so its rows are not walked at all
  if(columnMin <= columnMax)
    for(uint64_t row = rowMin; row <= rowMax && next < texts.size(); ++row)
      for(uint64_t column = columnMin; column <= columnMax && next < texts.size(); ++column)
        storeText(static_cast<uint32_t>(column), static_cast<uint32_t>(row), texts[next++]);
  endResetModel();
}

QString TableModel::getRowObjectId(int row) const
{
  const int column = m_classId == QLatin1String("world_list_table_model") ? 1 : 0;
  return getValue(column, row);
}

QString TableModel::getValue(int column, int row) const
{
  const auto c = static_cast<uint32_t>(column);
  const auto r = static_cast<uint32_t>(row);
  if(const TableCell* cell = m_cells.find(c, r); cell && !cell->isNull())
    return cell->text();
  if(m_farTexts.isEmpty())
    return {};
  return m_farTexts.value((uint64_t(c) << 32) | r);
}

bool TableModel::reserveDense(uint32_t column, uint32_t row)
{
  const uint32_t rows = m_cells.rows();
  if(column < m_cells.columns() && row < rows)
    return true;
  const uint32_t tableRows = static_cast<uint32_t>(std::max(m_rowCount, 0));
  if(column >= maxDenseColumns || row >= maxDenseRows || row >= tableRows)
    return false;
  // as wide as the headers at once, so that the cells of a region are not
  // moved column by column; as wide as the cell where that is too many
  const uint32_t needed = std::max(m_cells.columns(), column + 1);
  const auto headers = static_cast<uint32_t>(std::min<qsizetype>(m_columnHeaders.size(), maxDenseColumns));
  uint32_t columns = std::max(needed, headers);
  if(uint64_t(std::max(rows, row + 1)) * columns > maxDenseCells)
    columns = needed;
  if(uint64_t(std::max(rows, row + 1)) * columns > maxDenseCells)
    return false;
  // room for every row of the table at once; a table that grows later
  // doubles it, so a table grown row by row is moved only a few times
  const auto rowLimit = static_cast<uint32_t>(std::min<uint64_t>(maxDenseRows, maxDenseCells / columns));
  return m_cells.resize(row < rows ? rows : std::min(rowLimit, std::max(tableRows, rows * 2)), columns);
}

void TableModel::storeText(uint32_t column, uint32_t row, const QString& text)
{
  if(!reserveDense(column, row))
  {
    m_farTexts.insert((uint64_t(column) << 32) | row, text);
    return;
  }
  // a text kept aside while the row was beyond the table gives way
  if(!m_farTexts.isEmpty())
    m_farTexts.remove((uint64_t(column) << 32) | row);
  m_cells.at(column, row).assign(text);
}
