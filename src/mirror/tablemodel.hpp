#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

class Connection;

// One table that lives on the server, shown as an item model; fed by the
// connection's table events. Every change reaches the views as one reset.
class TableModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  TableModel(std::shared_ptr<Connection> connection, uint32_t handle, const QString& classId, QObject* parent = nullptr);

  uint32_t handle() const { return m_handle; }
  const QString& classId() const { return m_classId; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void setRowCount(int rows);
  void setColumnHeaders(const QStringList& headers);
  //! Stores the texts of a region update, row by row and column by column
  //! within a row, inside one model reset; texts may end before the region.
  void updateRegion(uint32_t columnMin, uint32_t columnMax, uint32_t rowMin, uint32_t rowMax, const QStringList& texts);

  QString getValue(int column, int row) const;

private:
  std::shared_ptr<Connection> m_connection;
  uint32_t m_handle;
  QString m_classId;
  QStringList m_columnHeaders;
  int m_rowCount = 0;
  QMap<std::pair<uint32_t, uint32_t>, QString> m_texts; // (column, row)
};
