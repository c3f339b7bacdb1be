#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <memory>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class ObjectProperty;
class TableModel;

// List model of the candidates of a reference: an empty first entry for no
// object, then the text of column 1 of each row of the candidate table.
// Follows the table's resets with resets of its own.
class ObjectPropertyComboBoxModel : public QAbstractListModel
{
public:
  //! Asks the table for its first two columns of every row.
  ObjectPropertyComboBoxModel(std::shared_ptr<TableModel> table, QObject* parent);

  const std::shared_ptr<TableModel>& table() const { return m_table; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  std::shared_ptr<TableModel> m_table;
};

// Drop-down of the objects a reference may point at, read from the server
// table of the list object its item names, with an empty entry for none.
// The user's choice is written without reply.
class ObjectPropertyComboBox : public QComboBox
{
public:
  ObjectPropertyComboBox(ObjectProperty& property, QWidget* parent = nullptr);
  ~ObjectPropertyComboBox() override;

  //! Null until the candidates have arrived.
  ObjectPropertyComboBoxModel* candidates() const { return m_model; }

private:
  //! Asks for the list object the ObjectList attribute names, if any.
  void fetchList();
  void listObjectReceived(const ObjectPtr& listObject);
  void tableReceived(const std::shared_ptr<TableModel>& table);
  //! Selects the entry of the current reference, writing nothing.
  void updateValue();
  void indexChanged(int index);
  void cancelRequest();

  ObjectProperty& m_property;
  ObjectPtr m_listObject;
  ObjectPropertyComboBoxModel* m_model = nullptr;
  PendingRequest m_request;
  bool m_resetting = false;
};
