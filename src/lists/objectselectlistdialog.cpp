/*
 * Fills a table with the candidates through two chained requests, first the list object, then its
 * table model, and turns the user's choice into method calls or a property change. Both public
 * constructors hand over to the private one, which builds the window and starts loading. The item
 * is kept as the common base type, so acceptRow and acceptRows find out by dynamic_cast what the
 * chosen ids are applied to. Ok stays disabled until updateOk sees a fitting selection.
 */
#include "lists/objectselectlistdialog.hpp"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "editors/alertwidget.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/locale.hpp"
#include "lists/tablewidget.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"

// The cast selects the private constructor; without it the call would resolve to this same
// overload and delegate to itself.
ObjectSelectListDialog::ObjectSelectListDialog(Method& method, bool multiSelect, QWidget* parent)
  : ObjectSelectListDialog(static_cast<InterfaceItem&>(method), multiSelect, parent)
{
}

// A reference holds one object, so multiple selection is off and Ok goes through acceptRow.
ObjectSelectListDialog::ObjectSelectListDialog(ObjectProperty& property, QWidget* parent)
  : ObjectSelectListDialog(static_cast<InterfaceItem&>(property), false, parent)
{
}

ObjectSelectListDialog::ObjectSelectListDialog(InterfaceItem& item, bool multiSelect, QWidget* parent)
  : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
  , m_item{item}
  , m_multiSelect{multiSelect}
  , m_buttons{new QDialogButtonBox(this)}
  , m_tableWidget{new TableWidget(this)}
{
  setWindowTitle(Locale::tr(QStringLiteral("qtapp.object_select_list_dialog:select_object")));

  m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
  ok->setText(Locale::tr(QStringLiteral("qtapp.object_select_list_dialog:ok")));
  ok->setEnabled(false);
  m_buttons->button(QDialogButtonBox::Cancel)->setText(Locale::tr(QStringLiteral("qtapp.object_select_list_dialog:cancel")));
  connect(ok, &QPushButton::clicked, this,
    [this]()
    {
      // A view without a model has no selection model. The selection holds one index per cell, so
      // in single mode the first index is enough to know the row.
      const QModelIndexList indexes = m_tableWidget->selectionModel() ? m_tableWidget->selectionModel()->selectedIndexes() : QModelIndexList();
      if(m_multiSelect)
        acceptRows(indexes);
      else if(!indexes.isEmpty())
        acceptRow(indexes.first().row());
    });
  connect(m_buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(m_tableWidget);
  box->addWidget(m_buttons);

  m_spinner = new WaitingSpinnerWidget(this, true, false);
  m_spinner->start();

  const QString listId = m_item.getAttribute(AttributeName::ObjectList, QVariant()).toString();
  if(listId.isEmpty())
  {
    // no list to choose from: nothing to ask the server for
    delete m_spinner;
    m_spinner = nullptr;
    return;
  }
  const auto& connection = m_item.object().connection();
  m_request = PendingRequest(connection, connection->getObject(listId,
    [this](const ObjectPtr& object, std::optional<const Error> error)
    {
      if(!object)
      {
        if(error)
          showError(error->toString());
        return;
      }
      m_object = object;
      // The same handle takes over the second step, so isLoading also covers the wait for the
      // table model.
      m_request = PendingRequest(m_object->connection(), m_object->connection()->getTableModel(m_object,
        [this](const std::shared_ptr<TableModel>& model, std::optional<const Error> error)
        {
          if(!model)
          {
            if(error)
              showError(error->toString());
            return;
          }
          m_tableWidget->setTableModel(model);
          m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
          // Has to follow setTableModel: a view gets its selection model along with its model, so
          // an earlier connect would have nothing to attach to.
          connect(m_tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ObjectSelectListDialog::updateOk);
          connect(m_tableWidget, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { acceptRow(index.row()); });
          delete m_spinner;
          m_spinner = nullptr;
        }));
    }));
}

// the pending request goes with its handle
ObjectSelectListDialog::~ObjectSelectListDialog() = default;

void ObjectSelectListDialog::showError(const QString& text)
{
  // The cast relies on the constructor installing a QVBoxLayout before it sends a request.
  // Position 0 puts the alert above the table.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, AlertWidget::error(text, this));
}

void ObjectSelectListDialog::updateOk()
{
  // selectedRows counts a row only when all its columns are selected, which SelectRows brings
  // about for a click on a single cell.
  const qsizetype rows = m_tableWidget->selectionModel()->selectedRows().size();
  m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_multiSelect ? rows > 0 : rows == 1);
}

void ObjectSelectListDialog::acceptRow(int row)
{
  const QString id = m_tableWidget->getRowObjectId(row);
  // an empty id would clear the reference or add nothing
  if(id.isEmpty())
    return;
  if(auto* property = dynamic_cast<ObjectProperty*>(&m_item))
    property->setByObjectId(id);
  else if(auto* method = dynamic_cast<Method*>(&m_item))
    callMethod(*method, nullptr, id);
  accept();
}

void ObjectSelectListDialog::acceptRows(const QList<QModelIndex>& indexes)
{
  if(auto* method = dynamic_cast<Method*>(&m_item))
  {
    // A selected row of four columns arrives as four indexes; done reduces them to one call. A row
    // with an empty id is skipped while the others still go through.
    QSet<int> done;
    for(const QModelIndex& index : indexes)
    {
      const int row = index.row();
      if(done.contains(row))
        continue;
      done.insert(row);
      if(const QString id = m_tableWidget->getRowObjectId(row); !id.isEmpty())
        callMethod(*method, nullptr, id);
    }
  }
  accept();
}
