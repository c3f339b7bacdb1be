#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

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
  //! within a row, inside one model reset; texts may end before the region.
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
  QMap<std::pair<uint32_t, uint32_t>, QString> m_texts; // (column, row)
};
