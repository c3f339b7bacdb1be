/*
 * Runs the dialog through a chain of asynchronous replies: the constructor builds the widgets and
 * asks for the world list object, objectReply() asks for that object's table, and tableReply()
 * puts the table behind a filtering proxy in the list. An error without a result ends the chain in
 * showError(). The Load button and a double click meet in choose(), while clicks on a row's icons
 * lead through a question to a method call on the list object and end in methodReply(). Rows
 * passed between the methods are rows of the filtered view, so a world is identified by its uuid.
 */
#include "shell/worldlistdialog.hpp"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include "editors/alertwidget.hpp"
#include "editors/waitingspinnerwidget.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "shell/errorbox.hpp"
#include "shell/plainmessagebox.hpp"
#include "shell/worldlistitemdelegate.hpp"

namespace
{
using BoolCallback = std::function<void(const bool&, std::optional<const Error>)>;
}

WorldListDialog::WorldListDialog(std::shared_ptr<Connection> connection, QWidget* parent)
  : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
  , m_connection{std::move(connection)}
  , m_buttons{new QDialogButtonBox(this)}
  , m_search{new QLineEdit(this)}
  , m_list{new QListView(this)}
{
  setWindowTitle(Locale::tr("qtapp.world_list_dialog:world_list"));
  setWindowIcon(QIcon(Theme::getIconFile(QStringLiteral("world_load"))));
  resize(500, 400);

  m_search->setObjectName(QStringLiteral("search"));
  m_search->setPlaceholderText(Locale::tr("qtapp.world_list_dialog:search"));

  // setItemDelegate() does not take ownership; the list as parent deletes the delegate, which also
  // finds its view through that parent.
  auto* delegate = new WorldListItemDelegate(m_list);
  connect(delegate, &WorldListItemDelegate::duplicateClicked, this, &WorldListDialog::duplicateClicked);
  connect(delegate, &WorldListItemDelegate::deleteClicked, this, &WorldListDialog::deleteClicked);
  m_list->setItemDelegate(delegate);
  // the delegate needs moves without a pressed button for its cursor
  m_list->setAttribute(Qt::WA_MouseTracking);
  // A scroll area gets its mouse events through the viewport, so that widget needs the tracking as
  // well.
  m_list->viewport()->setAttribute(Qt::WA_MouseTracking);

  m_buttons->setStandardButtons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  QPushButton* open = m_buttons->button(QDialogButtonBox::Open);
  open->setText(Locale::tr("qtapp.world_list_dialog:load"));
  // Stays disabled until tableReply() has connected the selection, since without a model there is
  // nothing to load.
  open->setEnabled(false);
  // The button's own click is used instead of the box's accepted(): openClicked() has to store a
  // uuid before the dialog may accept.
  connect(open, &QPushButton::clicked, this, &WorldListDialog::openClicked);
  QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
  cancel->setText(Locale::tr("qtapp.world_list_dialog:cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_layout = new QVBoxLayout(this);
  m_layout->addWidget(m_search);
  m_layout->addWidget(m_list);
  m_layout->addWidget(m_buttons);

  m_spinner = new WaitingSpinnerWidget(this, true, false);
  m_spinner->start();

  // Comes last because the replies work on the layout, list and spinner created above.
  m_request = PendingRequest(m_connection,
    m_connection->getObject(QStringLiteral("morvikelund.world_list"), [this](const ObjectPtr& object, std::optional<const Error> error) { objectReply(object, error); }));
}

WorldListDialog::~WorldListDialog()
{
  // The reply callbacks hold a bare this, so a request still open must not outlive the dialog.
  m_request.cancel();
}

QString WorldListDialog::getWorldUUID(int row) const
{
  // The list's model is the proxy, so row counts the rows on screen, not those of the server's
  // table. Before the table has come there is no model, and a row out of range gives an invalid
  // index; both end as an empty string.
  const QAbstractItemModel* model = m_list->model();
  return model ? model->index(row, 1).data(Qt::DisplayRole).toString() : QString();
}

QString WorldListDialog::getWorldName(int row) const
{
  const QAbstractItemModel* model = m_list->model();
  return model ? model->index(row, 0).data(Qt::DisplayRole).toString() : QString();
}

void WorldListDialog::objectReply(const ObjectPtr& object, std::optional<const Error> error)
{
  // An error counts as failure only when no object came with it; with an object the chain goes on.
  if(error && !object)
  {
    showError(*error);
    return;
  }
  if(!object)
    return;
  m_worldList = object;
  // The same member takes over the second request, so the destructor has just one loading step to
  // cancel.
  m_request = PendingRequest(m_connection,
    m_connection->getTableModel(m_worldList, [this](const std::shared_ptr<TableModel>& tableModel, std::optional<const Error> error) { tableReply(tableModel, error); }));
}

void WorldListDialog::tableReply(const std::shared_ptr<TableModel>& tableModel, std::optional<const Error> error)
{
  if(error && !tableModel)
  {
    showError(*error);
    return;
  }
  if(!tableModel)
    return;

  m_tableModel = tableModel;
  m_tableModel->setRegionAll(true);

  // The proxy filters on column 0 unless told otherwise, so the search matches names and not
  // uuids.
  auto* proxy = new QSortFilterProxyModel(this);
  proxy->setSourceModel(m_tableModel.get());
  proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
  connect(m_search, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
  // The search field can be used while the table is loading; this applies what was typed before
  // the connection existed.
  proxy->setFilterFixedString(m_search->text());

  m_list->setModel(proxy);
  // selectedRows() counts a row only when all its columns are selected, and the list shows just
  // one of them, so whole rows have to be selected for updateOpen to work.
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  const auto updateOpen = [this]()
  {
    m_buttons->button(QDialogButtonBox::Open)->setEnabled(m_list->selectionModel()->selectedRows(0).size() == 1);
  };
  // setModel() gives the view a new selection model, so this connection has to be made after it.
  connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, updateOpen);
  // every table update is a model reset, which clears the selection without a signal
  connect(proxy, &QAbstractItemModel::modelReset, this, updateOpen);
  connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { choose(getWorldUUID(index.row())); });

  delete m_spinner;
  m_spinner = nullptr;
}

void WorldListDialog::showError(const Error& error)
{
  // nothing is loading any more: the banner says why
  delete m_spinner;
  m_spinner = nullptr;
  m_layout->insertWidget(0, AlertWidget::error(error.toString(), this));
}

void WorldListDialog::choose(const QString& uuid)
{
  if(uuid.isEmpty())
    return;
  // Stored before accept(), so that whoever reacts to the dialog's end already finds it in uuid().
  m_uuid = uuid;
  accept();
}

bool WorldListDialog::confirm(QMessageBox::Icon icon, const QString& title, const QString& text)
{
  // The box goes with this dialog, which a lost connection may delete while
  // it asks; the world's name in the text stays plain text.
  return execPlainMessageBox(icon, title, text, QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes;
}

void WorldListDialog::openClicked()
{
  // There is no selection model until tableReply() has set a model. Only the row of the first
  // index matters, as getWorldUUID() picks the column itself.
  const QModelIndexList selected = m_list->selectionModel() ? m_list->selectionModel()->selectedIndexes() : QModelIndexList();
  if(!selected.isEmpty())
    choose(getWorldUUID(selected.first().row()));
}

void WorldListDialog::duplicateClicked(const QModelIndex& index)
{
  if(!m_worldList || !m_worldList->getMethod(QStringLiteral("duplicate")))
    return;
  // Read now: the table may change before the answer comes. Asked from the
  // event loop rather than inside the view's mouse handling, as the dialog
  // may go away while the question is open.
  const QString name = getWorldName(index.row());
  const QString uuid = getWorldUUID(index.row());
  if(uuid.isEmpty())
    return;
  // With this as context the call is dropped if the dialog is destroyed before the timer fires.
  QTimer::singleShot(0, this,
    [this, name, uuid]()
    {
      // A false answer can also mean that the dialog is gone, so the lambda has to leave here
      // without touching a member.
      if(!confirm(QMessageBox::Question, Locale::tr("qtapp.world_list_dialog:duplicate_world"),
           Locale::tr("qtapp.world_list_dialog:duplicate_world_confirmation").arg(name)))
        return;
      // Looked up again instead of keeping the pointer from the first check, as events are
      // processed while the question is open.
      if(Method* method = m_worldList->getMethod(QStringLiteral("duplicate")))
      {
        // A world named "Harbour" is copied as "Harbour - " followed by the translated postfix.
        const QString newName = name + QStringLiteral(" - ") + Locale::tr("qtapp.world_list_dialog:duplicated_world_name_postfix");
        m_methodRequests.add(*m_connection, callMethodR<bool>(*method, BoolCallback(
          [this, name](const bool& done, std::optional<const Error> error)
          {
            methodReply(done, error, QStringLiteral("qtapp.world_list_dialog:duplicate_world"),
              QStringLiteral("qtapp.world_list_dialog:duplicate_world_failed"), name);
          }), uuid, newName));
      }
    });
}

// Takes the same steps as duplicateClicked(). The uuid is captured before the question, so the
// world deleted is the one clicked, even if filtering or an update has moved another world into
// that row since.
void WorldListDialog::deleteClicked(const QModelIndex& index)
{
  if(!m_worldList || !m_worldList->getMethod(QStringLiteral("delete")))
    return;
  const QString name = getWorldName(index.row());
  const QString uuid = getWorldUUID(index.row());
  if(uuid.isEmpty())
    return;
  QTimer::singleShot(0, this,
    [this, name, uuid]()
    {
      if(!confirm(QMessageBox::Critical, Locale::tr("qtapp.world_list_dialog:delete_world"),
           Locale::tr("qtapp.world_list_dialog:delete_world_confirmation").arg(name)))
        return;
      if(Method* method = m_worldList->getMethod(QStringLiteral("delete")))
        m_methodRequests.add(*m_connection, callMethodR<bool>(*method, BoolCallback(
          [this, name](const bool& done, std::optional<const Error> error)
          {
            methodReply(done, error, QStringLiteral("qtapp.world_list_dialog:delete_world"),
              QStringLiteral("qtapp.world_list_dialog:delete_world_failed"), name);
          }), uuid));
    });
}

void WorldListDialog::methodReply(bool done, const std::optional<const Error>& error, const QString& titleKey, const QString& failedKey, const QString& name)
{
  // from a reply: boxes that do not wait, so the session's frames go on
  if(error && showErrorBox(*error, this))
    return;
  // Reached with a false answer, or with an error for which showErrorBox() returned false. A true
  // answer without an error shows nothing.
  if(error || !done)
    openPlainMessageBox(QMessageBox::Warning, Locale::tr(titleKey), Locale::tr(failedKey).arg(name), this);
}
