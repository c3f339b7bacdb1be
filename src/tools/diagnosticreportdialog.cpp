/*
 * Builds a diagnostic report step by step and writes it as a zip archive. nextState() raises the
 * counter m_state and runs the step of that number: client text, picture of the parent window,
 * server report, then file choice and saving. A step either calls nextState() itself when it is
 * done or leaves that to a timer or a server answer. Whatever the steps collect stays in members
 * until save() writes it, so a failed step can be followed by another press of Ok, which resumes
 * from the value m_state was left at.
 */
#include "tools/diagnosticreportdialog.hpp"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <archive.h>

#include "editors/alertwidget.hpp"
#include "foundation/locale.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "shell/fullversion.hpp"
#include "shell/mainwindow.hpp"
#include "tools/screengrab.hpp"
#include "tools/systeminfo.hpp"
#include "tools/zipwriter.hpp"

namespace
{
// Group and key are used both by lastFolder() and by askAndSave(); they must stay the same on both
// sides or the remembered folder is not found.
const QString settingsGroup = QStringLiteral("diagnostic_report");
const QString settingPath = QStringLiteral("path");

// Created on the first call, so a replacement can be set at any time, even during static
// initialisation. The reference lets the setter and askAndSave() share one object.
DiagnosticReportDialog::FileDialog& saveDialog()
{
  static DiagnosticReportDialog::FileDialog dialog;
  return dialog;
}
}

void DiagnosticReportDialog::setSaveFileDialog(FileDialog dialog)
{
  saveDialog() = std::move(dialog);
}

QString DiagnosticReportDialog::clientInformation()
{
  QString text = QStringLiteral("### Morvikelund Client ###\nVersion: ") + fullVersionText() + QStringLiteral("\n\n");
  text.append(QString::fromStdString(getSystemInfo()));
  text.append(QStringLiteral("\n### Libraries ###\n"));
  // qVersion() is the library loaded at run time, QT_VERSION_STR the headers built against; the
  // two can differ.
  text.append(QStringLiteral("Qt: %1 (compiled: %2)\n").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)));
  // each call of archive_version_details() leaves a copy behind
  static const QString libarchiveVersion = QString::fromUtf8(archive_version_details());
  text.append(QStringLiteral("libarchive: %1\n").arg(libarchiveVersion));
  return text;
}

// The time goes down to seconds with fixed-width fields, so the names in a folder sort by age; two
// reports within the same second are proposed the same name.
QString DiagnosticReportDialog::proposedFileName(const QString& folder, const QDateTime& now)
{
  return folder + QStringLiteral("/morvikelund_diagnostic_report_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".zip");
}

QString DiagnosticReportDialog::lastFolder()
{
  QSettings settings;
  settings.beginGroup(settingsGroup);
  return settings.value(settingPath, QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).toString();
}

DiagnosticReportDialog::DiagnosticReportDialog(QWidget* parent, Qt::WindowFlags flags)
  : QDialog(parent, flags)
  , m_layout{new QVBoxLayout(this)}
  , m_buttons{new QDialogButtonBox(this)}
{
  setWindowTitle(Locale::tr("qtapp.diagnostic_report_dialog:window_title"));
  // One tick per start: a repeating timer would call takePicture() again and push m_state past its
  // step.
  m_pictureTimer.setSingleShot(true);
  m_pictureTimer.setTimerType(Qt::PreciseTimer);
  m_pictureTimer.setInterval(defaultPictureDelayMs);
  connect(&m_pictureTimer, &QTimer::timeout, this, &DiagnosticReportDialog::takePicture);

  auto* explanation = new QLabel(Locale::tr("qtapp.diagnostic_report_dialog:explanation"), this);
  explanation->setWordWrap(true);
  m_layout->addWidget(explanation);
  m_layout->addStretch();

  QPushButton* ok = m_buttons->addButton(Locale::tr("qtapp.diagnostic_report_dialog:create_report"), QDialogButtonBox::AcceptRole);
  // enableOk() finds the button by this name.
  ok->setObjectName(QStringLiteral("create_report"));
  QPushButton* cancel = m_buttons->addButton(Locale::tr("qtapp.dialog:cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(ok, &QPushButton::clicked, this,
    [this, ok]()
    {
      // Disabled before the first step runs, so a second click cannot advance m_state while a
      // picture or a server answer is awaited. enableOk() undoes it after a failure.
      ok->setEnabled(false);
      nextState();
    });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  m_layout->addWidget(m_buttons);
}

DiagnosticReportDialog::~DiagnosticReportDialog()
{
  // The members are destroyed before QObject drops its connections, so the session watcher, which
  // uses them, is cut off first.
  disconnect(m_sessionEnd);
  m_request.cancel();
}

void DiagnosticReportDialog::nextState()
{
  // Incremented before the switch: from 0 the first Ok runs step 1, and a failure that leaves 3
  // makes the next Ok run step 4. Values above 4 do nothing.
  switch(++m_state)
  {
    case 1:
      m_clientInfo = clientInformation();
      if(auto* mainWindow = qobject_cast<MainWindow*>(parentWidget()))
        m_hadSession = mainWindow->connection() != nullptr;
      nextState();
      break;

    case 2:
      if(qobject_cast<QMainWindow*>(parentWidget()))
      {
        // Hidden so that the dialog does not cover the window in the picture; the delay gives the
        // screen time to repaint. takePicture() shows it again and goes on to step 3.
        hide();
        m_pictureTimer.start();
      }
      else
        nextState();
      break;

    case 3:
      requestServerReport();
      break;

    case 4:
      askAndSave();
      break;

    default:
      break;
  }
}

void DiagnosticReportDialog::takePicture()
{
  if(auto* window = qobject_cast<QMainWindow*>(parentWidget()))
    m_picture = ScreenGrab::grabFrame(*window);
  // Shown before the next step, because that step may report an error inside this dialog.
  show();
  nextState();
}

void DiagnosticReportDialog::requestServerReport()
{
  auto* mainWindow = qobject_cast<MainWindow*>(parentWidget());
  // The shared pointer keeps the connection alive while the request is set up. A parent that is a
  // QMainWindow but not a MainWindow gets a picture and no server part.
  const std::shared_ptr<Connection> connection = mainWindow ? mainWindow->connection() : nullptr;
  if(!connection)
  {
    // the session ended while the picture was taken
    if(m_hadSession)
      serverReportFailed(Locale::tr(QStringLiteral("qtapp.error:connection_lost")));
    else
      nextState();
    return;
  }
  m_request = PendingRequest(*connection, connection->getServerDiagnosticReport(
    [this](const QString& serverInfo, const QString& serverLog, const QByteArray& world, std::optional<const Error> error)
    {
      // The answer has come, so a later end of the session must not count as a failure of this
      // request.
      disconnect(m_sessionEnd);
      if(error)
      {
        serverReportFailed(error->toString());
        return;
      }
      m_serverInfo = serverInfo;
      m_serverLog = serverLog;
      m_worldFile = world;
      // the save dialog's loop must not run inside the socket's signal
      QTimer::singleShot(0, this, &DiagnosticReportDialog::nextState);
    }));
  // With nothing pending there is no answer to lose, so the session is not watched.
  if(!m_request.isPending())
    return;
  // an ended session drops its requests unanswered
  m_sessionEnd = connect(connection.get(), &Connection::stateChanged, this,
    [this, session = connection.get()]()
    {
      // The signal comes with every state change; only the two ending states matter. The lambda
      // holds a plain pointer, as a shared one stored in the connection's own signal would keep
      // the connection alive.
      const Connection::State state = session->state();
      if(state != Connection::State::Disconnected && state != Connection::State::SocketError)
        return;
      disconnect(m_sessionEnd);
      m_request.cancel();
      serverReportFailed(Locale::tr(QStringLiteral("qtapp.error:connection_lost")));
    });
}

// Leaves m_state at 3, so the next Ok goes to step 4. The server members are still empty then, and
// save() leaves out empty parts.
void DiagnosticReportDialog::serverReportFailed(const QString& reason)
{
  // the report goes without the server's parts once the user has read why
  // and presses Ok again
  showError(Locale::tr(QStringLiteral("qtapp.diagnostic_report_dialog:server_report_failed")).arg(reason));
  enableOk();
}

void DiagnosticReportDialog::askAndSave()
{
  const QString proposed = proposedFileName(lastFolder(), QDateTime::currentDateTime());
  const QString caption = Locale::tr("qtapp.diagnostic_report_dialog:save_diagnostic_report");
  const QString filter = Locale::tr("qtapp.diagnostic_report_dialog:zip_file") + QStringLiteral(" (*.zip)");
  // The replacement function is looked up at each call, and Qt's own dialog is used when none is
  // set.
  const QString file = saveDialog() ? saveDialog()(this, caption, proposed, filter) : QFileDialog::getSaveFileName(this, caption, proposed, filter);
  if(file.isEmpty())
  {
    reject();
    return;
  }

  QString error;
  if(!save(file, &error))
  {
    // the data is kept: Ok asks for another file
    showError(Locale::tr(QStringLiteral("qtapp.diagnostic_report_dialog:save_failed")).arg(QDir::toNativeSeparators(file), error));
    // The next Ok increments this to 4 and so comes straight back here, without a new picture or
    // server request.
    m_state = 3;
    enableOk();
    return;
  }

  QSettings settings;
  settings.beginGroup(settingsGroup);
  // Stored only after a successful save, so a folder that could not be written to is not proposed
  // next time.
  settings.setValue(settingPath, QFileInfo(file).absolutePath());
  accept();
}

bool DiagnosticReportDialog::save(const QString& path, QString* error)
{
  ZipWriter zip(path);
  bool ok = zip.isOpen();
  // The first failure sticks: later calls skip their entry, and the error text read at the end
  // belongs to that failure. An empty part gets no entry and is no error.
  const auto add = [&zip, &ok](const char* name, const QByteArray& data)
  {
    if(ok && !data.isEmpty())
      ok = zip.addFile(QString::fromLatin1(name), data);
  };

  add("morvikelund-client-info.txt", m_clientInfo.toUtf8());
  if(!m_picture.isNull())
  {
    // Encoded in memory because the archive takes bytes. A picture that cannot be encoded is left
    // out and does not fail the report.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if(m_picture.save(&buffer, "PNG"))
      add("morvikelund-client.png", png);
  }
  add("morvikelund-server-info.txt", m_serverInfo.toUtf8());
  add("morvikelund-server-log.txt", m_serverLog.toUtf8());
  add("world.vyr", m_worldFile);

  // Closing can fail as well, so success is known only after it.
  if(ok)
    ok = zip.close();
  if(!ok && error)
    *error = zip.errorString();
  return ok;
}

void DiagnosticReportDialog::enableOk()
{
  if(QPushButton* ok = m_buttons->findChild<QPushButton*>(QStringLiteral("create_report")))
    ok->setEnabled(true);
}

void DiagnosticReportDialog::showError(const QString& text)
{
  if(!m_alert)
  {
    m_alert = AlertWidget::error(text, this);
    m_alert->setObjectName(QStringLiteral("error"));
    // Position 1 lies between the explanation and the stretch. Later errors reuse the same widget
    // with a new text.
    m_layout->insertWidget(1, m_alert);
  }
  else
    m_alert->setText(text);
}
