/*
 * Shifts another table model down by one row: row 0 is made up here, and row n is answered by row
 * n - 1 of the table with the same column and role. Nothing is cached, so counts and cells are
 * read from the table at each call.
 */
#include "tools/lncvprogramminglistmodel.hpp"

#include <limits>

#include "mirror/tablemodel.hpp"

LNCVProgrammingListModel::LNCVProgrammingListModel(std::shared_ptr<TableModel> tableModel, QObject* parent)
  : QAbstractListModel(parent)
  , m_tableModel{std::move(tableModel)}
{
  constexpr uint32_t all = std::numeric_limits<int32_t>::max();
  connect(m_tableModel.get(), &QAbstractItemModel::modelAboutToBeReset, this, &LNCVProgrammingListModel::beginResetModel);
  connect(m_tableModel.get(), &QAbstractItemModel::modelReset, this, &LNCVProgrammingListModel::endResetModel);
  // Asked for after the two connects, so a reset brought about by the request is already passed
  // on.
  m_tableModel->setRegion(0, all, 0, all);
}

LNCVProgrammingListModel::~LNCVProgrammingListModel() = default;

int LNCVProgrammingListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : m_tableModel->rowCount() + 1;
}

QVariant LNCVProgrammingListModel::data(const QModelIndex& index, int role) const
{
  if(!index.isValid() || index.row() >= rowCount())
    return {};
  if(index.row() == 0)
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  return m_tableModel->data(m_tableModel->index(index.row() - 1, index.column()), role);
}
