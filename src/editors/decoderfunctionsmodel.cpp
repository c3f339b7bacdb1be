/*
 * Presents the function objects of a decoder's list as an editable table. A change of the "items"
 * property starts a request for the objects, and its reply replaces m_functions inside a model
 * reset. Reading a cell goes straight to the property of the row's object. An edit only sends the
 * new value and leaves the local one alone until the server answers.
 */
#include "editors/decoderfunctionsmodel.hpp"

#include <array>

#include "foundation/boundedtext.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

namespace
{

// The index is the column number. The order has to agree with headerData, with the column cases in
// data and setData, and with the delegates that DecoderFunctionsWidget puts on columns 1 and 3.
const std::array<QString, 4> columnProperty{
  QStringLiteral("number"),
  QStringLiteral("function"),
  QStringLiteral("name"),
  QStringLiteral("type"),
};

//! The value types a property write picks a setter for; any other is dropped
//! without a word, so the cell must not claim a change.
bool writable(const QVariant& value)
{
  switch(value.typeId())
  {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
      return true;
    default:
      return false;
  }
}

}

// The object must not be null. m_object is declared before m_items and so is set first, which lets
// m_items be looked up through it after the parameter was moved from.
DecoderFunctionsModel::DecoderFunctionsModel(std::shared_ptr<Object> object, QObject* parent)
  : QAbstractTableModel(parent)
  , m_object{std::move(object)}
  , m_items{m_object->getObjectVectorProperty(QStringLiteral("items"))}
{
  if(m_items)
    connect(m_items, &BaseProperty::valueChanged, this, [this]() { itemsChanged(); });
  // Loads the first rows, since the signal reports only later changes. Without an "items" property
  // it returns at once and the table stays empty.
  itemsChanged();
}

DecoderFunctionsModel::~DecoderFunctionsModel()
{
  // The reply handler captures this and writes m_functions, so the request ends before the members
  // do.
  cancelRequest();
  m_functions.clear();
  m_object.reset();
}

int DecoderFunctionsModel::rowCount(const QModelIndex& parent) const
{
  // Rows exist only at the top level; a cell has no children.
  return parent.isValid() ? 0 : static_cast<int>(m_functions.size());
}

int DecoderFunctionsModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(columnProperty.size());
}

QVariant DecoderFunctionsModel::data(const QModelIndex& index, int role) const
{
  // Once this check passes, row and column are in range for the unchecked indexing below; flags
  // and setData depend on it in the same way.
  if(!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Object& function = *m_functions[static_cast<size_t>(index.row())];
  const QString& name = columnProperty[static_cast<size_t>(index.column())];

  // The raw value, which the drop-down delegates look up among their entries; the display role
  // gives text instead.
  if(role == Qt::EditRole)
    return function.getPropertyValue(name, QVariant());
  if(role != Qt::DisplayRole)
    return {};
  switch(index.column())
  {
    case 0:
      // Number 5 shows as "F5"; a missing number shows as "F-1".
      return QStringLiteral("F%1").arg(function.getPropertyValueInt(name, -1));
    case 2:
      return BoundedText::line(function.getPropertyValueString(name, QString()));
    default:
      if(const auto* property = function.getProperty(name))
        return translateEnum(*property);
      return {};
  }
}

QVariant DecoderFunctionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if(orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  switch(section)
  {
    case 0:
      return QStringLiteral("#");
    case 1:
      return Locale::tr(QStringLiteral("decoder_function:function"));
    case 2:
      return Locale::tr(QStringLiteral("object:name"));
    case 3:
      return Locale::tr(QStringLiteral("decoder_function:type"));
    default:
      return {};
  }
}

Qt::ItemFlags DecoderFunctionsModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  if(!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return result;
  const Object& function = *m_functions[static_cast<size_t>(index.row())];
  // A cell is editable only if the object has the property and its Enabled attribute, true when
  // absent, is not false.
  if(const auto* property = function.getProperty(columnProperty[static_cast<size_t>(index.column())]))
    if(property->getAttributeBool(AttributeName::Enabled, true))
      result |= Qt::ItemIsEditable;
  return result;
}

bool DecoderFunctionsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if(role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return false;
  Object& function = *m_functions[static_cast<size_t>(index.row())];
  const QString& name = columnProperty[static_cast<size_t>(index.column())];
  // only a scalar Property sends; the other kinds ignore writes
  if(!dynamic_cast<Property*>(function.getProperty(name)))
    return false;

  // the local value follows with the server's echo
  if(index.column() == 0)
  {
    // a text that is no number would go out as 0
    bool ok = false;
    const int number = value.toInt(&ok);
    if(!ok)
      return false;
    function.setPropertyValue(name, number);
    return true;
  }
  // Enum columns deliver a 64-bit integer, which passes; an empty QVariant does not.
  if(!writable(value))
    return false;
  function.setPropertyValue(name, value);
  return true;
}

// A row out of range throws std::out_of_range, a negative one too, as the cast makes it huge. The
// reference points into m_functions and lasts only until the rows are next replaced.
const std::shared_ptr<Object>& DecoderFunctionsModel::getObject(int row) const
{
  return m_functions.at(static_cast<size_t>(row));
}

void DecoderFunctionsModel::itemsChanged()
{
  if(!m_items)
    return;
  // An older request must not deliver its rows after those of a newer one.
  cancelRequest();
  // An empty list needs no request, so the rows go at once.
  if(m_items->size() == 0)
  {
    beginResetModel();
    m_functions.clear();
    endResetModel();
    return;
  }
  m_request.start(m_object, *m_items,
    [this](const std::vector<std::shared_ptr<Object>>& functions, std::optional<const Error> error)
    {
      // a failed fetch keeps the rows shown so far
      if(error)
        return;
      // The reset tells views to drop their indexes and selection, as old row numbers may now mean
      // other functions.
      beginResetModel();
      m_functions = functions;
      endResetModel();
    });
}

void DecoderFunctionsModel::cancelRequest()
{
  m_request.cancel();
}
