/*
 * Lays out the table, starts the spinner and asks the connection for the list's table model. The
 * reply is either a model, which goes through the virtual setTableModel() and removes the spinner,
 * or an error, which is shown above the table. Until then the table has no model, so derived
 * windows must cope with that state.
 */
#include "lists/listwidget.hpp"

#include <QVBoxLayout>

#include "editors/alertwidget.hpp"
#include "editors/editorsupport.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/theme.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/connection.hpp"

ListWidget::ListWidget(const ObjectPtr& object, QWidget* parent)
  : QWidget(parent)
  , m_object{object}
  , m_tableWidget{new TableWidget(this)}
{
  Theme::setWindowIcon(*this, m_object->classId());
  m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(m_tableWidget);

  m_spinner = new WaitingSpinnerWidget(this, true, false);
  m_spinner->start();

  // a mirror made without a session has nothing to fetch
  if(!m_object->connection())
    return;
  const auto& connection = m_object->connection();
  m_request = PendingRequest(connection, connection->getTableModel(m_object,
    [this](const std::shared_ptr<TableModel>& model, std::optional<const Error> error)
    {
      if(model)
      {
        setTableModel(model);
        delete m_spinner;
        m_spinner = nullptr;
      }
      else if(error)
        boxLayout()->insertWidget(0, AlertWidget::error(error->toString(), this));
    }));
}

ListWidget::~ListWidget()
{
  // the tools of derived windows use the list's methods: gone before the
  // list is let go; the pending request goes with its handle
  Editor::deleteChildren(*this);
}

QVBoxLayout* ListWidget::boxLayout() const
{
  // The cast holds because the constructor installs a QVBoxLayout; another layout type there would
  // break it.
  return static_cast<QVBoxLayout*>(QWidget::layout());
}

void ListWidget::setTableModel(const std::shared_ptr<TableModel>& model)
{
  // Must come before the connections below: a Qt item view gets a new selection model together
  // with its model, and a connection to an earlier one would be lost.
  m_tableWidget->setTableModel(model);
  connect(m_tableWidget, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { tableDoubleClicked(index); });
  connect(m_tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() { tableSelectionChanged(); });
  // Nothing has signalled a selection change yet, so this call gives derived tools their starting
  // state.
  tableSelectionChanged();
}
