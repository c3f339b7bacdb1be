#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "mirror/chunkedobjectsrequest.hpp"

class Object;
class ObjectVectorProperty;

// Table of a decoder's functions (number, function, name, type), one row per
// function object of the functions list's "items". Cells read the function
// objects' properties when asked and write them without reply; only a change
// of "items" refetches the rows.
class DecoderFunctionsModel : public QAbstractTableModel
{
public:
  DecoderFunctionsModel(std::shared_ptr<Object> object, QObject* parent = nullptr);
  ~DecoderFunctionsModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  //! True only when a write went out: false for other roles, cells without
  //! their property and values the property cannot take.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  //! The function object of a valid row.
  const std::shared_ptr<Object>& getObject(int row) const;

private:
  void itemsChanged();
  void cancelRequest();

  std::shared_ptr<Object> m_object;
  ObjectVectorProperty* m_items;
  std::vector<std::shared_ptr<Object>> m_functions;
  ChunkedObjectsRequest m_request;
};
