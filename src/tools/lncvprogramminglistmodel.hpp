#pragma once

#include <QAbstractListModel>
#include <memory>

class TableModel;

// The LNCV-capable interfaces of the world for a combo box: a blank first
// row, then the first column (the interface's id) of each row of the
// server's table. Resets of the table reach the box as resets.
class LNCVProgrammingListModel : public QAbstractListModel
{
  Q_OBJECT

public:
  //! Asks the server for the whole table.
  LNCVProgrammingListModel(std::shared_ptr<TableModel> tableModel, QObject* parent = nullptr);
  ~LNCVProgrammingListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  std::shared_ptr<TableModel> m_tableModel;
};
