/*
 * Runs an LNCV programming session through a server object: the first page picks interface, module
 * and address, the second reads and writes values in a table. start() loads the table and requests
 * the programmer object, programmerReceived() listens to its event and starts the session, and
 * readResponse() handles each answer. Read and write commands are sent without a reply handler;
 * m_state keeps their buttons disabled until an answer event sets it to Idle. A failed start,
 * stop() and the end of the connection all go back to the first page through reset().
 */
#include "tools/lncvprogrammer.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/event.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "mirror/tablemodel.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "tools/lncvprogramminglistmodel.hpp"

namespace
{
// loadLNCVs() fills the same columns by plain number, so the order must change in both places.
constexpr int columnLNCV = 0;
constexpr int columnValue = 1;
constexpr int columnDescription = 2;
constexpr int broadcastAddress = 65535;

//! A decimal number in 0..65535, or -1.
int readNumber(const QString& text)
{
  // Empty text does not convert, so a blank cell gives -1 just as an out-of-range number does.
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok && value >= 0 && value <= 65535 ? value : -1;
}

// Inverts shownValue(): with gain 0.5 and offset 10, a shown 12.5 gives raw 5. Rounding is needed
// because the editor keeps few decimals: with gain 0.25 and one decimal, raw 1 may be held as 0.3,
// and 0.3 / 0.25 = 1.2 still rounds to 1.
int rawValue(const QDoubleSpinBox& editor)
{
  const double gain = editor.property("lncv_gain").toDouble();
  const double offset = editor.property("lncv_offset").toDouble();
  // A property that was not set reads as 0, so it ends here too instead of in a division by zero.
  if(gain == 0.0 || !std::isfinite(gain))
    return -1;
  const long raw = std::lround((editor.value() - offset) / gain);
  return raw >= 0 && raw <= 65535 ? static_cast<int>(raw) : -1;
}

double shownValue(const QDoubleSpinBox& editor, int raw)
{
  return raw * editor.property("lncv_gain").toDouble() + editor.property("lncv_offset").toDouble();
}
}

LNCVProgrammer::LNCVProgrammer(std::shared_ptr<Connection> connection, QWidget* parent, Qt::WindowFlags flags)
  : QWidget(parent, flags)
  , m_connection{std::move(connection)}
  , m_pages{new QStackedWidget(this)}
  , m_statusBar{new QStatusBar(this)}
  , m_interface{new QComboBox(this)}
  , m_module{new QComboBox(this)}
  , m_otherModule{new QSpinBox(this)}
  , m_address{new QSpinBox(this)}
  , m_broadcastAddress{new QCheckBox(Locale::tr("lncv_programmer:use_broadcast_address"), this)}
  , m_lncvs{new QTableWidget(0, 3, this)}
  , m_start{new QPushButton(Locale::tr("lncv_programmer:start"), this)}
  , m_read{new QPushButton(Locale::tr("lncv_programmer:read"), this)}
  , m_write{new QPushButton(Locale::tr("lncv_programmer:write"), this)}
  , m_stop{new QPushButton(Locale::tr("lncv_programmer:stop"), this)}
{
  setWindowTitle(Locale::tr("lncv_programmer:lncv_programmer"));
  Theme::setWindowIcon(*this, QStringLiteral("lncv_programmer"));
  m_interface->setObjectName(QStringLiteral("interface"));
  m_module->setObjectName(QStringLiteral("module"));
  m_otherModule->setObjectName(QStringLiteral("module_id"));
  m_address->setObjectName(QStringLiteral("address"));
  m_broadcastAddress->setObjectName(QStringLiteral("broadcast_address"));
  m_lncvs->setObjectName(QStringLiteral("lncvs"));
  m_start->setObjectName(QStringLiteral("start"));
  m_read->setObjectName(QStringLiteral("read"));
  m_write->setObjectName(QStringLiteral("write"));
  m_stop->setObjectName(QStringLiteral("stop"));
  m_resetTimer.setSingleShot(true);
  // a coarse timer may fire 5 % early: the failure stays at least this long
  m_resetTimer.setTimerType(Qt::PreciseTimer);
  m_resetTimer.setInterval(defaultFailureTimeoutMs);
  // The timer runs only after a failed start: the message can be read for a while before reset()
  // makes the first page usable again.
  connect(&m_resetTimer, &QTimer::timeout, this, &LNCVProgrammer::reset);
  if(m_connection)
    connect(m_connection.get(), &Connection::stateChanged, this,
      [this]()
      {
        // Only the two ending states matter; other changes of the connection leave the session
        // alone.
        const Connection::State state = m_connection->state();
        if(state == Connection::State::Disconnected || state == Connection::State::SocketError)
          sessionEnded();
      });

  // Only sends the first request; the interfaces arrive later, and until then Start stays
  // disabled.
  loadInterfaces();
  connect(m_interface, &QComboBox::currentIndexChanged, this, &LNCVProgrammer::updateStartEnabled);

  loadModules();
  connect(m_module, &QComboBox::currentIndexChanged, this, &LNCVProgrammer::moduleChanged);

  m_otherModule->setRange(0, 65535);
  m_otherModule->setValue(0);
  m_address->setRange(1, 65535);
  m_address->setValue(1);
  connect(m_broadcastAddress, &QCheckBox::toggled, this, &LNCVProgrammer::useBroadcastAddressChanged);
  connect(m_start, &QPushButton::clicked, this, &LNCVProgrammer::start);
  connect(m_read, &QPushButton::clicked, this, &LNCVProgrammer::read);
  connect(m_write, &QPushButton::clicked, this, &LNCVProgrammer::write);
  connect(m_stop, &QPushButton::clicked, this, &LNCVProgrammer::stop);

  m_lncvs->setHorizontalHeaderLabels({QStringLiteral("LNCV"), Locale::tr("lncv_programmer:value"), Locale::tr("lncv_programmer:description")});
  m_lncvs->horizontalHeader()->setStretchLastSection(true);
  m_lncvs->verticalHeader()->setVisible(false);
  // Table text cannot be typed over; values are changed only through the editor widgets placed in
  // the value column.
  m_lncvs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_lncvs->setSelectionMode(QAbstractItemView::SingleSelection);
  m_lncvs->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Moving to another row may change whether there is a number to read or a value to write, so
  // both buttons are checked again.
  connect(m_lncvs, &QTableWidget::currentCellChanged, this, &LNCVProgrammer::updateReadWriteEnabled);

  auto* startPage = new QWidget(m_pages);
  auto* form = new QFormLayout(startPage);
  form->addRow(Locale::tr("hardware:interface"), m_interface);
  form->addRow(Locale::tr("lncv_programmer:module"), m_module);
  form->addRow(QString(), m_otherModule);
  form->addRow(Locale::tr("hardware:address"), m_address);
  form->addRow(QString(), m_broadcastAddress);
  form->addRow(QString(), m_start);
  // Added first, so this is page 0 and the table page 1; reset(), start() and programmerReceived()
  // address them by these numbers.
  m_pages->addWidget(startPage);

  auto* lncvPage = new QWidget(m_pages);
  auto* pageLayout = new QVBoxLayout(lncvPage);
  pageLayout->addWidget(m_lncvs);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(m_read);
  buttons->addWidget(m_write);
  buttons->addWidget(m_stop);
  buttons->addStretch();
  pageLayout->addLayout(buttons);
  m_pages->addWidget(lncvPage);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pages);
  layout->addWidget(m_statusBar);

  // moduleChanged ran before the form held the id box
  moduleChanged();
  updateReadWriteEnabled();
}

LNCVProgrammer::~LNCVProgrammer() = default;

// Works in two stages, first the list object and then its table model. Both requests are held in
// members so that sessionEnded() can cancel them. A failure in either stage shows no message and
// leaves the box without interfaces.
void LNCVProgrammer::loadInterfaces()
{
  if(!m_connection)
    return;
  m_interfacesRequest = PendingRequest(m_connection, m_connection->getObject(QStringLiteral("world.lncv_programming_controllers"),
    [this](const ObjectPtr& object, std::optional<const Error> /*error*/)
    {
      if(!object)
        return;
      m_tableRequest = PendingRequest(m_connection, m_connection->getTableModel(object,
        [this](const std::shared_ptr<TableModel>& table, std::optional<const Error> /*error*/)
        {
          if(table)
            setInterfaceModel(table);
        }));
    }));
}

void LNCVProgrammer::setInterfaceModel(const std::shared_ptr<TableModel>& table)
{
  // The box is the model's parent, so the model lives as long as the box unless it is replaced.
  auto* model = new LNCVProgrammingListModel(table, m_interface);
  // the box deletes a model of its own that it replaces
  m_interface->setModel(model);
  // an update of the table resets the model: keep the interface chosen
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { m_interfaceBeforeReset = m_interface->currentText(); });
  // Connected after setModel(), so the box has already handled the reset when this runs and the
  // index set here stays.
  connect(model, &QAbstractItemModel::modelReset, this,
    [this]()
    {
      // Looked up by name, because rows may have moved: an interface that went from row 2 to row 3
      // stays chosen. One that is gone gives -1 and falls back to the blank row 0.
      const int index = m_interfaceBeforeReset.isEmpty() ? 0 : m_interface->findText(m_interfaceBeforeReset, Qt::MatchExactly);
      m_interface->setCurrentIndex(index > 0 ? index : 0);
      updateStartEnabled();
    });
  updateStartEnabled();
}

void LNCVProgrammer::updateStartEnabled()
{
  // Row 0 is the blank entry in both boxes, so an index above 0 means that something is really
  // chosen.
  m_start->setEnabled(m_interface->currentIndex() > 0 && m_interface->count() > 1 && m_module->currentIndex() > 0);
}

void LNCVProgrammer::moduleChanged()
{
  // The last entry is the module given by number. The count is checked because an empty box has
  // index -1, which would equal 0 - 1.
  const bool other = m_module->count() > 0 && m_module->currentIndex() == m_module->count() - 1;
  // Before the form exists the id box has no row to hide and is hidden itself. Afterwards the
  // whole row goes, so no gap is left in the form.
  if(auto* form = qobject_cast<QFormLayout*>(m_otherModule->parentWidget() ? m_otherModule->parentWidget()->layout() : nullptr))
    form->setRowVisible(m_otherModule, other);
  else
    m_otherModule->setVisible(other);
  updateStartEnabled();
}

void LNCVProgrammer::useBroadcastAddressChanged()
{
  if(m_broadcastAddress->isChecked())
  {
    // Kept so that unticking brings back what was typed: 12 becomes 65535 while the box is ticked
    // and 12 again afterwards.
    m_lastAddress = m_address->value();
    m_address->setValue(broadcastAddress);
    m_address->setEnabled(false);
  }
  else
  {
    m_address->setValue(m_lastAddress);
    m_address->setEnabled(true);
  }
}

void LNCVProgrammer::updateReadWriteEnabled()
{
  // One command at a time: outside Idle both buttons are off. Write also needs a value, and a row
  // with an editor has one only after it has been read.
  const bool idle = m_state == State::Idle && getSelectedLNCV() != -1;
  m_read->setEnabled(idle);
  m_write->setEnabled(idle && getSelectedLNCVValue() != -1);
}

// State changes go through here so that the buttons never lag behind m_state.
void LNCVProgrammer::setState(State state)
{
  m_state = state;
  updateReadWriteEnabled();
}

int LNCVProgrammer::getSelectedLNCV() const
{
  // Without a current row the index is -1, for which the table returns no item.
  const QTableWidgetItem* item = m_lncvs->item(m_lncvs->currentRow(), columnLNCV);
  return item ? readNumber(item->text()) : -1;
}

int LNCVProgrammer::getSelectedLNCVValue() const
{
  const int row = m_lncvs->currentRow();
  if(row < 0)
    return -1;
  if(QWidget* editor = m_lncvs->cellWidget(row, columnValue))
  {
    // A disabled editor shows a default or its minimum and not what the module holds, so it counts
    // as having no value.
    if(!editor->isEnabled())
      return -1;
    if(auto* decimal = qobject_cast<QDoubleSpinBox*>(editor))
      return rawValue(*decimal);
    if(auto* integer = qobject_cast<QSpinBox*>(editor))
      return integer->value();
    if(auto* options = qobject_cast<QComboBox*>(editor))
    {
      bool ok = false;
      // A box without options has no current data; the failed conversion then gives -1.
      const int value = options->currentData().toInt(&ok);
      return ok ? value : -1;
    }
    return -1;
  }
  // Rows without an editor hold their value as plain text, which readResponse() puts there.
  const QTableWidgetItem* item = m_lncvs->item(row, columnValue);
  return item ? readNumber(item->text()) : -1;
}

// Releasing the programmer also makes read() and write() return early. m_state is not touched: the
// next session sets it in programmerReceived().
void LNCVProgrammer::reset()
{
  m_resetTimer.stop();
  m_pages->widget(0)->setEnabled(true);
  m_pages->setCurrentIndex(0);
  m_programmer.reset();
}

void LNCVProgrammer::sessionEnded()
{
  // Cut first, so that a further state change does not run this again.
  disconnect(m_connection.get(), &Connection::stateChanged, this, nullptr);
  // Cancelled so that no late answer opens the table page or starts the failure timer for a
  // session that is over.
  m_interfacesRequest.cancel();
  m_tableRequest.cancel();
  m_programmerRequest.cancel();
  m_startRequest.cancel();
  disconnect(m_answers);
  m_answers = {};
  reset();
  // Must follow reset(), which enables this page. Nothing enables it again afterwards, as the
  // timer is stopped and the requests are cancelled.
  m_pages->widget(0)->setEnabled(false);
  setState(State::Idle);
  m_statusBar->showMessage(Locale::tr(QStringLiteral("qtapp.error:connection_lost")));
}

void LNCVProgrammer::start()
{
  // a newer session: the last one's failure no longer resets anything
  m_resetTimer.stop();
  m_programmerRequest.cancel();
  m_startRequest.cancel();
  // The rows have to be there before the session starts, since answers are matched to them by
  // number.
  loadLNCVs();
  // Keeps interface, module and address fixed while the answer is awaited, because
  // programmerReceived() reads module and address only then. It also blocks a second Start.
  m_pages->widget(0)->setEnabled(false);
  m_statusBar->showMessage(Locale::tr("lncv_programmer:sending_start"));

  const ObjectPtr world = m_connection ? m_connection->world() : ObjectPtr();
  Method* method = world ? world->getMethod(QStringLiteral("get_lncv_programmer")) : nullptr;
  if(!method)
  {
    startFailed(std::nullopt);
    return;
  }
  m_programmerRequest = PendingRequest(m_connection, callMethodR<ObjectPtr>(*method,
    std::function<void(const ObjectPtr&, std::optional<const Error>)>(
      [this](const ObjectPtr& object, std::optional<const Error> error) { programmerReceived(object, error); }),
    m_interface->currentText()));
}

void LNCVProgrammer::programmerReceived(const ObjectPtr& object, const std::optional<const Error>& error)
{
  // A missing object is a failure even when no error comes with it.
  if(!object)
  {
    startFailed(error);
    return;
  }

  Event* answers = object->getEvent(QStringLiteral("on_read_response"));
  // Starting again may bring the same event object. Its connection is then kept, as a second one
  // would handle each answer twice.
  if(answers != m_answerEvent.get())
  {
    disconnect(m_answers);
    m_answers = {};
    m_answerEvent = answers;
    if(answers)
      m_answers = connect(answers, &Event::fired, this, &LNCVProgrammer::readResponse);
  }

  // Looked up after the event is connected, so that no answer to the start call can be missed.
  Method* startMethod = object->getMethod(QStringLiteral("start"));
  if(!startMethod)
  {
    startFailed(std::nullopt);
    return;
  }
  m_programmer = object;
  m_pages->setCurrentIndex(1);
  m_read->setEnabled(false);
  m_write->setEnabled(false);
  const bool other = m_module->currentIndex() == m_module->count() - 1;
  // The last entry has no id of its own, so the number box supplies it; other entries carry the id
  // stored by loadModules().
  const int moduleId = other ? m_otherModule->value() : m_module->currentData(Qt::UserRole + 1).toInt();
  // Set before the call is sent: Read and Write stay off until the first answer event, even after
  // the server has accepted the start.
  setState(State::Starting);
  m_startRequest = PendingRequest(*object->connection(), callMethodR<bool>(*startMethod,
    std::function<void(const bool&, std::optional<const Error>)>(
      [this](const bool& accepted, std::optional<const Error> e)
      {
        // Acceptance means only that the start was sent. The module itself has still to answer,
        // and that arrives in readResponse().
        if(accepted)
          m_statusBar->showMessage(Locale::tr("lncv_programmer:waiting_for_module_to_respond"));
        else
          startFailed(e);
      }),
    moduleId, m_address->value()));
}

// Does not leave the current page at once: the timer started here calls reset() later. A new
// start(), stop() or the end of the session stops that timer first.
void LNCVProgrammer::startFailed(const std::optional<const Error>& error)
{
  QString text = Locale::tr("lncv_programmer:sending_start_failed");
  if(error)
    text += QLatin1Char(' ') + error->toString();
  m_statusBar->showMessage(text, failureTimeout());
  m_resetTimer.start();
}

void LNCVProgrammer::read()
{
  const int lncv = getSelectedLNCV();
  if(lncv == -1 || !m_programmer)
    return;
  m_statusBar->showMessage(Locale::tr("lncv_programmer:reading_lncv_x").arg(lncv));
  if(Method* method = m_programmer->getMethod(QStringLiteral("read")))
  {
    // No reply handler is given; the result comes as an event. The state changes only when the
    // method exists, or the buttons would wait for an answer to a command never sent.
    callMethod(*method, nullptr, lncv);
    setState(State::Reading);
  }
}

void LNCVProgrammer::write()
{
  const int lncv = getSelectedLNCV();
  // This is the raw number, already converted back from a decimal editor, so a shown 12.5 with
  // gain 0.5 and offset 10 is sent as 5.
  const int value = getSelectedLNCVValue();
  if(lncv == -1 || value == -1 || !m_programmer)
    return;
  m_statusBar->showMessage(Locale::tr("lncv_programmer:writing_lncv_x").arg(lncv));
  if(Method* method = m_programmer->getMethod(QStringLiteral("write")))
  {
    callMethod(*method, nullptr, lncv, value);
    setState(State::Writing);
  }
}

void LNCVProgrammer::stop()
{
  m_resetTimer.stop();
  Method* method = m_programmer ? m_programmer->getMethod(QStringLiteral("stop")) : nullptr;
  if(!method)
    return;
  // A late answer to the start call would otherwise put a message on the first page or start the
  // failure timer.
  m_startRequest.cancel();
  m_statusBar->clearMessage();
  callMethod(*method, nullptr);
  // Comes after the call, which needs the programmer object that reset() lets go.
  reset();
}

void LNCVProgrammer::readResponse(const QList<QVariant>& arguments)
{
  // Expects success flag, LNCV number and value. An event with fewer arguments, or with a number
  // that does not convert, is dropped and the state stays as it is.
  if(arguments.size() < 3)
    return;
  const bool ok = arguments[0].toBool();
  bool numberOk = false;
  bool valueOk = false;
  // Read as 64 bits so that the range checks below see the real number; narrowing first could turn
  // an oversized one into a valid LNCV.
  const qlonglong lncv = arguments[1].toLongLong(&numberOk);
  const qlonglong value = arguments[2].toLongLong(&valueOk);
  if(!numberOk || !valueOk)
    return;

  // The table keeps what it showed, and the buttons come back so that the user can try again.
  if(!ok)
  {
    m_statusBar->showMessage(Locale::tr("lncv_programmer:reading_lncv_x_failed").arg(lncv), failureTimeout());
    setState(State::Idle);
    return;
  }

  m_statusBar->clearMessage();
  const auto it = lncv >= 0 && lncv <= 65535 ? m_lncvToRow.find(static_cast<int>(lncv)) : m_lncvToRow.end();
  // An LNCV not in the table has nowhere to be shown, which is always so for a module given by
  // number, as its table is empty. The wait ends all the same.
  if(it == m_lncvToRow.end() || value < 0 || value > 65535)
  {
    setState(State::Idle);
    return;
  }
  const int row = it->second;
  const int raw = static_cast<int>(value);
  if(QWidget* editor = m_lncvs->cellWidget(row, columnValue))
  {
    // From here on the editor holds a value from the module, so getSelectedLNCVValue() accepts it
    // and Write becomes possible.
    editor->setEnabled(true);
    if(auto* decimal = qobject_cast<QDoubleSpinBox*>(editor))
      decimal->setValue(shownValue(*decimal, raw));
    else if(auto* integer = qobject_cast<QSpinBox*>(editor))
      integer->setValue(raw);
    else if(auto* options = qobject_cast<QComboBox*>(editor))
    {
      int index = options->findData(raw);
      if(index < 0)
      {
        // A value the module file does not list is added as an option under its number, so the box
        // shows what was read instead of a wrong choice.
        options->addItem(QString::number(raw), raw);
        index = options->count() - 1;
      }
      options->setCurrentIndex(index);
    }
  }
  else
    m_lncvs->setItem(row, columnValue, new QTableWidgetItem(QString::number(raw)));
  // Last, because it checks the buttons again and must see the editor enabled and filled.
  setState(State::Idle);
}

bool LNCVProgrammer::eventFilter(QObject* watched, QEvent* event)
{
  // working on a value selects its row, which Read and Write act on
  if(event->type() == QEvent::FocusIn)
  {
    // Objects without the property do not convert, so only the value editors move the selection.
    bool ok = false;
    const int row = watched->property("lncv_row").toInt(&ok);
    if(ok && row != m_lncvs->currentRow())
      m_lncvs->setCurrentCell(row, columnLNCV);
  }
  // The event is passed on, so the editor still gets its focus.
  return QWidget::eventFilter(watched, event);
}
