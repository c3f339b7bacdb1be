/*
 * Fills a drop-down in a chain of requests: fetchList asks for the list object, listObjectReceived
 * for its table, and tableReceived puts a model over that table and connects the user's choices.
 * Both requests share m_request, so one at most is pending. Entry 0 stands for no object, so entry
 * n is table row n - 1 throughout. updateValue carries the reference into the box and indexChanged
 * carries a choice back.
 */
#include "editors/objectpropertycombobox.hpp"

#include <limits>

#include "editors/editorsupport.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"

ObjectPropertyComboBoxModel::ObjectPropertyComboBoxModel(std::shared_ptr<TableModel> table, QObject* parent)
  : QAbstractListModel(parent)
{
  beginResetModel();
  m_table = std::move(table);
  // Both columns are needed: column 0 is compared with the id of the reference, column 1 is the
  // text shown.
  m_table->setRegion(0, 1, 0, static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
  // The table's reset is passed on in its two halves, so views drop their indexes before the rows
  // change and read them again after.
  connect(m_table.get(), &TableModel::modelAboutToBeReset, this, &ObjectPropertyComboBoxModel::beginResetModel);
  connect(m_table.get(), &TableModel::modelReset, this, &ObjectPropertyComboBoxModel::endResetModel);
  endResetModel();
}

int ObjectPropertyComboBoxModel::rowCount(const QModelIndex& parent) const
{
  if(parent.isValid() || !m_table)
    return 0;
  // Three table rows give four entries, the empty one first.
  return m_table->rowCount() + 1;
}

QVariant ObjectPropertyComboBoxModel::data(const QModelIndex& index, int role) const
{
  if(!m_table || !index.isValid())
    return {};
  if(index.row() == 0)
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  // Entry 1 reads table row 0, entry 2 row 1.
  return m_table->data(m_table->index(index.row() - 1, 1), role);
}

ObjectPropertyComboBox::ObjectPropertyComboBox(ObjectProperty& property, QWidget* parent)
  : QComboBox(parent)
  , m_property{property}
{
  Editor::applyItemState(*this, m_property);
  // The ObjectList attribute may come after construction. It starts a fetch only until a list
  // object has been received.
  connect(&m_property, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setEnabled(value.toBool());
      else if(name == AttributeName::ObjectList && !m_listObject)
        fetchList();
    });
  fetchList();

  connect(&m_property, &BaseProperty::valueChanged, this, &ObjectPropertyComboBox::updateValue);
}

ObjectPropertyComboBox::~ObjectPropertyComboBox()
{
  cancelRequest();
}

void ObjectPropertyComboBox::cancelRequest()
{
  m_request.cancel();
}

void ObjectPropertyComboBox::fetchList()
{
  cancelRequest();
  // an item without a list has no candidates to ask for
  const QString listId = m_property.getAttributeString(AttributeName::ObjectList, {});
  if(listId.isEmpty())
    return;
  // the request goes with this, so the reply never outlives it
  m_request = PendingRequest(m_property.object().connection(), m_property.object().connection()->getObject(listId,
    [this](const ObjectPtr& listObject, std::optional<const Error> /*error*/)
    {
      if(listObject)
        listObjectReceived(listObject);
    }));
}

void ObjectPropertyComboBox::listObjectReceived(const ObjectPtr& listObject)
{
  m_listObject = listObject;
  m_request = PendingRequest(m_property.object().connection(), m_property.object().connection()->getTableModel(m_listObject,
    [this](const std::shared_ptr<TableModel>& table, std::optional<const Error> /*error*/)
    {
      if(table)
        tableReceived(table);
    }));
}

void ObjectPropertyComboBox::tableReceived(const std::shared_ptr<TableModel>& table)
{
  // The box is the model's parent and so deletes it; setModel alone takes no ownership.
  m_model = new ObjectPropertyComboBoxModel(table, this);
  // This comes before the connections below because slots run in the order of connection: the box
  // has to deal with modelReset while m_resetting is still true.
  setModel(m_model);
  // QComboBox follows a reset of its model first and may change its current
  // entry then; that is no choice of the user's
  connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { m_resetting = true; });
  connect(m_model, &QAbstractItemModel::modelReset, this,
    [this]()
    {
      m_resetting = false;
      updateValue();
    });
  // Connected only now, since setModel selects an entry by itself. Taken for a choice, entry 0
  // would clear the reference.
  connect(this, &QComboBox::currentIndexChanged, this, &ObjectPropertyComboBox::indexChanged);
  updateValue();
}

void ObjectPropertyComboBox::updateValue()
{
  // Without the blocker, setCurrentIndex would reach indexChanged and write the reference back.
  const QSignalBlocker blocker(this);
  // Stays -1, no entry selected, when the id is not among the rows received so far; the next reset
  // of the model searches again.
  int index = -1;
  const QString& id = m_property.objectId();
  if(id.isEmpty())
    index = 0;
  else if(m_model)
  {
    const TableModel& table = *m_model->table();
    for(int row = 0; row < table.rowCount(); ++row)
      if(table.getValue(0, row) == id)
      {
        // An id found in table row 2 selects entry 3.
        index = row + 1;
        break;
      }
  }
  setCurrentIndex(index);
}

void ObjectPropertyComboBox::indexChanged(int index)
{
  if(m_resetting || index < 0 || !m_model)
    return;
  if(index == 0)
  {
    m_property.setByObjectId(QString());
    return;
  }
  const QString id = m_model->table()->getRowObjectId(index - 1);
  if(id.isEmpty())
  {
    // a row whose cells have not arrived yet names no object: choosing it
    // must not clear the reference
    updateValue();
    return;
  }
  m_property.setByObjectId(id);
}
