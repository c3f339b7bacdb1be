#pragma once

#include <QDialog>
#include <QDir>
#include <QStringList>
#include <deque>
#include <functional>

#include "shell/subwindowtype.hpp"

class MainWindow;
class QLabel;
class QProgressBar;
class QPushButton;
class SubWindow;

// Drives the main window through the manual's getting-started story one
// step per tick and saves pictures of the windows, the board tiles and the
// icons into a chosen folder. Only shown in the start-up mode "screenshot".
class ScreenShotDialog : public QDialog
{
public:
  using Step = std::function<bool()>;

  //! Time between two steps: the windows a step opens or moves settle.
  static constexpr int defaultStepInterval = 500;

  explicit ScreenShotDialog(MainWindow& mainWindow);
  ~ScreenShotDialog() override;

  //! Asks for the output folder and queues the script; nothing happens
  //! when no existing folder is chosen.
  void start();
  //! Runs the given steps into the given folder; start() ends here.
  void run(const QDir& outputDirectory, std::deque<Step> steps);

  void savePixmap(const QPixmap& pixmap, const QString& name);
  void saveWidgetImage(QWidget* widget, const QString& name);
  void saveDialogImage(QDialog* dialog, const QString& name);
  void saveMainWindowImage(const QString& name);
  //! The open sub-window with key "<type>/<id>", null when none is.
  SubWindow* getSubWindow(const QString& id, SubWindowType type) const;

  const QString& language() const { return m_language; }
  const QDir& outputDirectory() const { return m_outputDirectory; }
  //! Folders and files of this run that could not be written, relative to the output folder.
  const QStringList& failures() const { return m_failures; }
  QProgressBar* progressBar() const { return m_progressBar; }
  QLabel* statusLabel() const { return m_statusLabel; }
  QPushButton* startButton() const { return m_startButton; }
  bool isRunning() const { return m_timerId != 0; }
  int stepInterval() const { return m_stepInterval; }
  //! Counts from the next run.
  void setStepInterval(int milliseconds) { m_stepInterval = milliseconds; }

  //! The 46 steps of the script, in queue order.
  std::deque<Step> script();

  //! Writes the 64 board tile images under "overrides/assets/images/board/tiles/".
  void saveTileImages();
  //! Writes the icons of both icon sets under "overrides/assets/images/icons/".
  void saveIconImages();

protected:
  void timerEvent(QTimerEvent* event) override;

private:
  //! Creates the file's folder, then saves; a failure is remembered for the report.
  void saveFile(const QPixmap& pixmap, const QString& relativePath);
  void updateStatus();

  MainWindow& m_mainWindow;
  QProgressBar* m_progressBar;
  QLabel* m_statusLabel;
  QPushButton* m_startButton;
  QString m_language;
  QDir m_outputDirectory;
  std::deque<Step> m_steps;
  int m_timerId = 0;
  int m_stepInterval = defaultStepInterval;
  QStringList m_failures;
};
