#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "protocol/pendingrequest.hpp"

class AlertWidget;
class Connection;
class QDialogButtonBox;
class QVBoxLayout;

// Collects the client information, a picture of the main window and the
// server's diagnostic report, and saves them as one zip archive. The steps
// run once, after Ok; a report that could not be written can be saved again,
// and one whose server part was refused, or lost with the session, can be
// saved without it.
class DiagnosticReportDialog : public QDialog
{
  Q_OBJECT

public:
  //! Shows a save-file dialog: parent, caption, proposed file, filter;
  //! returns the chosen name, empty when cancelled.
  using FileDialog = std::function<QString(QWidget* parent, const QString& caption, const QString& path, const QString& filter)>;

  //! Replaces QFileDialog::getSaveFileName; an empty function puts it back.
  static void setSaveFileDialog(FileDialog dialog);

  //! The client information text: version, system information, libraries.
  static QString clientInformation();
  //! folder/morvikelund_diagnostic_report_yyyyMMdd_HHmmss.zip
  static QString proposedFileName(const QString& folder, const QDateTime& now);
  //! The folder of the last report saved, the home folder when none was.
  static QString lastFolder();

  //! How long the dialog stays hidden before the main window's picture is taken.
  static constexpr int defaultPictureDelayMs = 500;

  explicit DiagnosticReportDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  //! Cancels a pending server request.
  ~DiagnosticReportDialog() override;

  //! Advances to the next step and runs it.
  void nextState();
  //! Writes the archive; false with the reason when any step of it failed.
  bool save(const QString& path, QString* error = nullptr);

  //! The id of the pending server request, -1 when none.
  int requestId() const { return m_request.id(); }

  int pictureDelay() const { return m_pictureTimer.interval(); }
  //! A picture still to come waits the new delay from now.
  void setPictureDelay(int ms) { m_pictureTimer.setInterval(ms); }

private:
  void takePicture();
  void requestServerReport();
  void askAndSave();
  //! The server's part is missing: says why, and Ok saves the rest.
  void serverReportFailed(const QString& reason);
  void showError(const QString& text);
  void enableOk();

  int m_state = 0;
  QTimer m_pictureTimer;
  //! The main window had a session when the report began.
  bool m_hadSession = false;
  PendingRequest m_request;
  //! Watches the session while its request is pending: its end answers nothing.
  QMetaObject::Connection m_sessionEnd;
  QString m_clientInfo;
  QPixmap m_picture;
  QString m_serverInfo;
  QString m_serverLog;
  QByteArray m_worldFile;

  QVBoxLayout* m_layout = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
  AlertWidget* m_alert = nullptr;
};
