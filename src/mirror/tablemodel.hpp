#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

#include "mirror/tablecell.hpp"

class Connection;

// One table that lives on the server, shown as an item model: asks the server
// for the rectangle of cells it wants and keeps every cell text received.
// Every change reaches the views as one model reset.
class TableModel : public QAbstractTableModel
{
  Q_OBJECT
  friend class Connection;

public:
  //! Made by the connection only; sends nothing.
  TableModel(std::shared_ptr<Connection> connection, uint32_t handle, const QString& classId, QObject* parent = nullptr);
  //! Releases the table on the server.
  ~TableModel() override;

  //! The table's handle on the server; 0 once released.
  uint32_t handle() const { return m_handle; }
  const QString& classId() const { return m_classId; }

  //! A negative count from the server counts as no rows.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  //! As QAbstractTableModel's, without two virtual calls on a view's every cell.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  //! Asks for the cells columnMin..columnMax by rowMin..rowMax (inclusive,
  //! columns first), only when that differs from the last request.
  void setRegion(uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax);
  //! While on, the region follows the whole table.
  void setRegionAll(bool all);
  bool regionAll() const { return m_regionAll; }
  void updateRegionAll();

  void setRowCount(int rows);
  void setColumnHeaders(const QStringList& headers);
  //! Stores the texts of a region update, row by row and column by column
  //! within a row, inside one model reset; texts that end before the region
  //! change no cell and reset nothing.
  void updateRegion(uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax, const QStringList& texts);

  //! Object id of a row: column 0, for the world list column 1; null when not received.
  QString getRowObjectId(int row) const;
  //! The text of the cell, or a null text; column first.
  QString getValue(int column, int row) const;

private:
  std::shared_ptr<Connection> m_connection;
  uint32_t m_handle;
  QString m_classId;
  QStringList m_columnHeaders;
  int m_rowCount = 0;
  // the last region asked for; a minimum above its maximum is empty
  uint32_t m_rowMin = 1;
  uint32_t m_rowMax = 0;
  uint32_t m_columnMin = 1;
  uint32_t m_columnMax = 0;
  bool m_regionAll = false;
  //! Stores one cell text.
  void storeText(uint32_t column, uint32_t row, const QString& text);

  //! Whether the cells can hold the cell: a row of the table as the server
  //! counts it, within bounds, the storage grown as needed.
  bool reserveDense(uint32_t column, uint32_t row);

  // Cells of the table's rows in one array, row by row, grown as cells
  // arrive: any cell is read in constant time, one cache miss away. Cells
  // beyond the table's rows or far out, which only a server that sends a
  // region beyond its table can reach, go to a hash instead, so storage
  // stays bounded by the table and by what was received.
  static constexpr uint32_t maxDenseRows = 1u << 20;
  static constexpr uint32_t maxDenseColumns = 1024;
  static constexpr uint64_t maxDenseCells = 1u << 22;
  TableCells m_cells;
  QHash<uint64_t, QString> m_farTexts; // column << 32 | row
};
