/*
 * Keeps the objects behind the route's "entries_resolved" property as a flat list for a view. The
 * constructor and each change of the property start a fetch whose reply replaces the rows inside a
 * model reset. Until that reply the old rows stay, and data goes on reading from the objects held
 * for them.
 */
#include "editors/routeentriesmodel.hpp"

#include "foundation/boundedtext.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

RouteEntriesModel::RouteEntriesModel(std::shared_ptr<Object> route, QObject* parent)
  : QAbstractListModel(parent)
  , m_route{std::move(route)}
  , m_entriesResolved{m_route->getObjectVectorProperty(QStringLiteral("entries_resolved"))}
{
  if(m_entriesResolved)
  {
    connect(m_entriesResolved, &BaseProperty::valueChanged, this, &RouteEntriesModel::entriesResolvedChanged);
    entriesResolvedChanged();
  }
}

RouteEntriesModel::~RouteEntriesModel()
{
  cancelRequest();
}

void RouteEntriesModel::cancelRequest()
{
  m_request.cancel();
}

int RouteEntriesModel::rowCount(const QModelIndex& parent) const
{
  // a flat list: its items have no children
  return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant RouteEntriesModel::data(const QModelIndex& index, int role) const
{
  const std::shared_ptr<Object> entry = getObject(index.row());
  if(!entry)
    return {};

  switch(role)
  {
    case Qt::DisplayRole:
      if(const auto* block = entry->getObjectProperty(QStringLiteral("block")))
        return BoundedText::line(block->objectId());
      return {};

    case PositionRole:
      return position(index.row());

    case SourceRole:
      // The cast to uint8_t keeps the low byte only, so a value of 258 is reported as 2.
      if(const auto* source = entry->getProperty(QStringLiteral("source")); source && source->type() == ValueType::Enum)
        return static_cast<unsigned>(static_cast<uint8_t>(source->toInt64()));
      return 0u;

    case HandleRole:
      return static_cast<unsigned>(entry->handle());

    default:
      return {};
  }
}

unsigned RouteEntriesModel::position(int row) const
{
  // A lone entry would be first and last at once, so it gets no marker. First and Last follow from
  // the row alone; the block matters only for the rows between them.
  const int count = rowCount();
  if(count == 1)
    return None;
  if(row == 0)
    return First;
  if(row == count - 1)
    return Last;
  const Object& entry = *m_entries[static_cast<std::size_t>(row)];
  const auto* block = entry.getObjectProperty(QStringLiteral("block"));
  if(!block || block->objectId().isEmpty())
    return None;
  // A maximum wait of 30 gives MiddleWait; 0 or a missing property gives Middle.
  return entry.getPropertyValueInt(QStringLiteral("wait_time_max"), 0) > 0 ? MiddleWait : Middle;
}

std::shared_ptr<Object> RouteEntriesModel::getObject(int row) const
{
  if(row < 0 || row >= rowCount())
    return {};
  return m_entries[static_cast<std::size_t>(row)];
}

void RouteEntriesModel::entriesResolvedChanged()
{
  cancelRequest();
  // The range below ends at size - 1, so three entries ask for 0 to 2. An empty property has no
  // such range, and the rows are cleared without a request.
  if(m_entriesResolved->size() == 0)
  {
    beginResetModel();
    m_entries.clear();
    endResetModel();
    return;
  }
  m_request = PendingRequest(m_route->connection(), m_entriesResolved->getObjects(0, m_entriesResolved->size() - 1,
    [this](const std::vector<std::shared_ptr<Object>>& entries, std::optional<const Error> /*error*/)
    {
      beginResetModel();
      m_entries = entries;
      endResetModel();
    }));
}
