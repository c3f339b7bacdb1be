/*
 * Imports a world file into the connected server and exports the server's world to a file. Both
 * directions ask for a path, remember its folder in the settings and send one request through
 * sendWatched(), which passes on the reply or reports that the session ended. Errors found before
 * sending wait in a modal box, while those found afterwards appear in a non-modal one. The reply
 * handlers hold the main window through a guarded pointer, as it may be gone by then.
 */
#include "shell/worldfiles.hpp"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "protocol/message.hpp"
#include "protocol/pendingrequest.hpp"
#include "shell/mainwindow.hpp"
#include "shell/plainmessagebox.hpp"

namespace
{
const QString importPathKey = QStringLiteral("import/path");
const QString exportPathKey = QStringLiteral("export/path");
const QString suffix = QStringLiteral(".vyr");

QString tr(const char* key)
{
  return Locale::tr(QString::fromLatin1(key));
}

// Holds the replacement given to setOpenFileDialog(); while it is empty, askOpen() uses Qt's own
// dialog.
WorldFiles::FileDialog& openDialog()
{
  static WorldFiles::FileDialog dialog;
  return dialog;
}

WorldFiles::FileDialog& saveDialog()
{
  static WorldFiles::FileDialog dialog;
  return dialog;
}

QString askOpen(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
  if(openDialog())
    return openDialog()(parent, caption, path, filter);
  return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

QString askSave(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
  if(saveDialog())
    return saveDialog()(parent, caption, path, filter);
  return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

void critical(QWidget* parent, const char* titleKey, const QString& text)
{
  // the text may carry the server's error arguments
  execPlainMessageBox(QMessageBox::Critical, tr(titleKey), text, QMessageBox::Ok, parent);
}

//! The same box for the end of a request, shown without a loop of its own
//! and without blocking: the reply may come while the user works in another
//! dialog (the next import's file dialog), which a modal box would block
//! until it was found and closed.
void showCritical(const QPointer<MainWindow>& window, const char* titleKey, const QString& text)
{
  if(!window)
    return;
  auto* box = new QMessageBox(QMessageBox::Critical, tr(titleKey), text, QMessageBox::Ok, window);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Must be set before show(), as a change of modality on a visible window takes no effect until
  // it is hidden and shown again.
  box->setWindowModality(Qt::NonModal);
  box->show();
}

//! Sends the request and says when the session ends before its reply: an
//! ended session drops its requests unanswered.
void sendWatched(const std::shared_ptr<Connection>& connection, std::unique_ptr<Message>& request, MainWindow& mainWindow,
  const char* titleKey, std::function<void(const std::shared_ptr<Message>&)> handle)
{
  QPointer<MainWindow> window(&mainWindow);
  // Context object of the state handler below: deleting it, on the reply or together with the main
  // window, also removes that handler. Each request has its own, so several can be watched on one
  // connection.
  QPointer<QObject> watch = new QObject(&mainWindow);
  // Read before send(), which gets the owning pointer by reference and may empty it.
  const int id = request->requestId();
  connection->send(request,
    [watch, handle = std::move(handle)](const std::shared_ptr<Message>& reply)
    {
      // Removed before the handler runs, so a session that ends from here on is not reported for a
      // request already answered. If the main window has taken the object along, the pointer is
      // null and the delete does nothing.
      delete watch.data();
      handle(reply);
    });
  auto pending = std::make_shared<PendingRequest>(*connection, id);
  QObject::connect(connection.get(), &Connection::stateChanged, watch,
    [watch, window, pending, session = connection.get(), titleKey]()
    {
      // Just these two states count as the end of the session; in any other the request goes on
      // waiting.
      const Connection::State state = session->state();
      if(state != Connection::State::Disconnected && state != Connection::State::SocketError)
        return;
      if(pending->isPending())
        showCritical(window, titleKey, tr("qtapp.error:connection_lost"));
      // Deferred, because this object is the context of the handler that is still running.
      watch->deleteLater();
    });
}

//! Writes all bytes through a save file, so an existing file is replaced only
//! by a complete one.
bool writeFile(const QString& fileName, const QByteArray& bytes)
{
  QSaveFile file(fileName);
  if(!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  qint64 written = 0;
  while(written < bytes.size())
  {
    const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
    // Zero counts as a failure too, since a write that makes no progress would keep the loop
    // running forever.
    if(n <= 0)
    {
      // After this, commit() below returns false and leaves an existing file as it was, so the
      // error needs no return of its own.
      file.cancelWriting();
      break;
    }
    written += n;
  }
  return file.commit();
}
}

void WorldFiles::setOpenFileDialog(FileDialog dialog)
{
  openDialog() = std::move(dialog);
}

void WorldFiles::setSaveFileDialog(FileDialog dialog)
{
  saveDialog() = std::move(dialog);
}

QString WorldFiles::filter()
{
  return tr("qtapp:morvikelund_world") + QStringLiteral(" (*.vyr)");
}

QString WorldFiles::importFolder()
{
  const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
  // value(0) gives an empty string instead of failing when the platform reports no home folder.
  return QSettings().value(importPathKey, homes.value(0)).toString();
}

QString WorldFiles::exportFolder()
{
  return QSettings().value(exportPathKey, QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).toString();
}

QString WorldFiles::safeFileName(const QString& text)
{
  // Matches a slash, a backslash, a NUL or a run of two or more dots, and each match becomes one
  // underscore: "a/../b" turns into "a___b", while the single dot in "v1.2" stays.
  static const QRegularExpression separators(QStringLiteral("[/\\\\\\x{0}]|\\.{2,}"));
  QString name = text;
  name.replace(separators, QStringLiteral("_"));
  return name;
}

QString WorldFiles::proposedExportFileName(const QString& folder, const QString& worldName, const QDateTime& now)
{
  // World "A/B" in folder "/w" gives "/w/A_B", then a space, the date and the suffix. Only the
  // world name is cleaned, as the folder needs its separators.
  return folder + QLatin1Char('/') + safeFileName(worldName) + now.toString(QStringLiteral(" yyyy-MM-dd")) + suffix;
}

QString WorldFiles::withSuffix(const QString& fileName)
{
  // The comparison is case-sensitive, so "yard.vyr" stays as it is and "yard.VYR" becomes
  // "yard.VYR.vyr".
  return fileName.endsWith(suffix, Qt::CaseSensitive) ? fileName : fileName + suffix;
}

void WorldFiles::importWorld(MainWindow& mainWindow)
{
  const QString fileName = askOpen(&mainWindow, tr("qtapp.mainmenu:import_world"), importFolder(), filter());
  if(fileName.isEmpty())
    return;
  // stored before opening: a file that fails still moves the folder
  QSettings().setValue(importPathKey, QFileInfo(fileName).absolutePath());

  QFile file(fileName);
  if(!file.open(QIODevice::ReadOnly))
  {
    critical(&mainWindow, "qtapp:import_world_failed", tr("qtapp.error:cant_read_from_file_x").arg(fileName));
    return;
  }
  // a longer file would not fit the byte string's length: refuse it unread
  if(file.size() > maxImportSize)
  {
    critical(&mainWindow, "qtapp:import_world_failed", tr("qtapp.error:file_x_too_large_to_import").arg(fileName));
    return;
  }
  const QByteArray bytes = file.readAll();
  if(file.error() != QFileDevice::NoError)
  {
    critical(&mainWindow, "qtapp:import_world_failed", tr("qtapp.error:cant_read_from_file_x").arg(fileName));
    return;
  }
  if(bytes.size() > maxImportSize) // it grew while being read
  {
    critical(&mainWindow, "qtapp:import_world_failed", tr("qtapp.error:file_x_too_large_to_import").arg(fileName));
    return;
  }

  // Asked for after the file dialog, whose event loop may have let the session end or change;
  // without a connection nothing is sent.
  const std::shared_ptr<Connection> connection = mainWindow.connection();
  if(!connection)
    return;
  auto request = Message::newRequest(Message::Command::ImportWorld);
  request->write(bytes);
  QPointer<MainWindow> window(&mainWindow);
  sendWatched(connection, request, mainWindow, "qtapp:import_world_failed",
    [window](const std::shared_ptr<Message>& reply)
    {
      // A successful import needs nothing further here; just an error reply is shown.
      if(!reply->isResponse() || !reply->isError())
        return;
      showCritical(window, "qtapp:import_world_failed", Error::fromReply(*reply).toString());
    });
}

void WorldFiles::exportWorld(MainWindow& mainWindow)
{
  const ObjectPtr world = mainWindow.world();
  const std::shared_ptr<Connection> connection = mainWindow.connection();
  if(!world || !connection)
    return;

  const AbstractProperty* name = world->getProperty(QStringLiteral("name"));
  const QString proposed = proposedExportFileName(exportFolder(), name ? name->toString() : QString(), QDateTime::currentDateTime());
  QString fileName = askSave(&mainWindow, tr("qtapp.mainmenu:export_world"), proposed, filter());
  if(fileName.isEmpty())
    return;
  // Stored before the request is sent, so an export that fails later still sets where the next
  // dialog starts.
  QSettings().setValue(exportPathKey, QFileInfo(fileName).absolutePath());
  fileName = withSuffix(fileName);
  // the session may have ended while the user chose the file
  if(mainWindow.connection() != connection || connection->state() != Connection::State::Connected)
  {
    // Also reached when the window now holds another connection, even a live one, because the
    // world was taken from the earlier session.
    critical(&mainWindow, "qtapp:export_world_failed", tr("qtapp.error:connection_lost"));
    return;
  }

  auto request = Message::newRequest(Message::Command::ExportWorld);
  QPointer<MainWindow> window(&mainWindow);
  sendWatched(connection, request, mainWindow, "qtapp:export_world_failed",
    [window, fileName](const std::shared_ptr<Message>& reply)
    {
      if(!reply->isPlainResponse())
      {
        showCritical(window, "qtapp:export_world_failed", Error::fromReply(*reply).toString());
        return;
      }
      const QByteArray bytes = reply->read<QByteArray>();
      // Checked after the read, since the bytes must not reach writeFile() and replace an existing
      // file unless they were read in full.
      if(reply->failed())
      {
        // a reply cut short would leave a truncated world file
        showCritical(window, "qtapp:export_world_failed", tr("qtapp.error:invalid_server_reply"));
        return;
      }
      if(!writeFile(fileName, bytes))
        showCritical(window, "qtapp:export_world_failed", tr("qtapp.error:cant_write_to_file_x").arg(fileName));
    });
}
