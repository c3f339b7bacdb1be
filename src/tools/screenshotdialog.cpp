/*
 * Runs a queue of steps on a timer and writes the pictures they take. start() asks for a folder
 * and hands the script to run(), which fills the queue, clears the report and starts the timer.
 * Each tick tries the front step and drops it only when it returns true, so a step that is not
 * ready is tried again at the next tick. The picture methods end in saveFile(), whose failures
 * collect until the tick that finds the queue empty shows them.
 */
#include "tools/screenshotdialog.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "foundation/generalsettings.hpp"
#include "shell/mainwindow.hpp"
#include "shell/subwindow.hpp"
#include "shell/workspace.hpp"
#include "tools/screengrab.hpp"

namespace {

const QString outputDirectoryKey = QStringLiteral("ScreenshotCreator/OutputDirectory");

}

ScreenShotDialog::ScreenShotDialog(MainWindow& mainWindow)
  : QDialog(&mainWindow)
  , m_mainWindow{mainWindow}
  , m_progressBar{new QProgressBar(this)}
  , m_statusLabel{new QLabel(this)}
  , m_startButton{new QPushButton(QStringLiteral("Start"), this)}
  , m_language{GeneralSettings::instance().language.value().left(2)}
  , m_outputDirectory{QString()}
{
  setWindowTitle(QStringLiteral("Screenshot creator"));
  // the pictures show the product name without version
  m_mainWindow.setBaseTitle(QStringLiteral("Morvikelund"));

  m_statusLabel->setAlignment(Qt::AlignCenter);
  // file names of the report come from the chosen folder
  m_statusLabel->setTextFormat(Qt::PlainText);
  m_statusLabel->setWordWrap(true);
  connect(m_startButton, &QPushButton::clicked, this, &ScreenShotDialog::start);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(m_startButton);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_progressBar);
  layout->addWidget(m_statusLabel);
  layout->addLayout(buttons);
}

ScreenShotDialog::~ScreenShotDialog() = default;

void ScreenShotDialog::start()
{
  QSettings settings;
  const QString folder = settings.value(outputDirectoryKey, QDir::homePath()).toString();
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select output directory"), folder, QFileDialog::ShowDirsOnly);
  // an empty answer would be the current folder
  if(chosen.isEmpty() || !QDir(chosen).exists())
    return;
  // Stored only after the checks, so a cancelled choice leaves the last folder as the next
  // default.
  settings.setValue(outputDirectoryKey, chosen);
  run(QDir(chosen), script());
}

void ScreenShotDialog::run(const QDir& outputDirectory, std::deque<Step> steps)
{
  // A second run would replace the queue under the one in progress, so it is ignored while the
  // timer lives.
  if(m_timerId != 0)
    return;
  m_outputDirectory = outputDirectory;
  m_steps = std::move(steps);
  m_failures.clear();
  m_startButton->setEnabled(false);
  m_progressBar->setRange(0, static_cast<int>(m_steps.size()));
  m_progressBar->setValue(0);
  updateStatus();
  m_timerId = startTimer(m_stepInterval, Qt::CoarseTimer);
}

void ScreenShotDialog::timerEvent(QTimerEvent* event)
{
  if(event->timerId() != m_timerId)
    return;
  // Reached one tick after the last step completed; a run without steps ends here at its first
  // tick.
  if(m_steps.empty())
  {
    killTimer(m_timerId);
    m_timerId = 0;
    if(m_failures.isEmpty())
      m_statusLabel->setText(QStringLiteral("Done!"));
    else
      m_statusLabel->setText(QStringLiteral("Done, but not written:\n") + m_failures.join(QLatin1Char('\n')));
    return;
  }
  // a step may open windows and so run the event loop: take it off first
  // only when it completed
  if(!m_steps.front()())
    return;
  m_steps.pop_front();
  m_progressBar->setValue(m_progressBar->value() + 1);
  updateStatus();
}

void ScreenShotDialog::updateStatus()
{
  m_statusLabel->setText(QStringLiteral("%1 / %2").arg(m_progressBar->value()).arg(m_progressBar->maximum()));
}

void ScreenShotDialog::saveFile(const QPixmap& pixmap, const QString& relativePath)
{
  const QString path = m_outputDirectory.filePath(relativePath);
  const QString folder = QFileInfo(path).absolutePath();
  // mkpath() also succeeds for a folder that is already there. On failure the folder is reported
  // in place of the file: "a/b.png" gives "a/".
  if(!QDir().mkpath(folder))
  {
    m_failures.append(QFileInfo(relativePath).path() + QLatin1Char('/'));
    return;
  }
  // No format is passed, so the suffix of the file name decides it.
  if(!pixmap.save(path))
    m_failures.append(relativePath);
}

void ScreenShotDialog::savePixmap(const QPixmap& pixmap, const QString& name)
{
  // Language "en" and name "lua/x.png" give "docs/en/assets/images/lua/x.png".
  saveFile(pixmap, QStringLiteral("docs/%1/assets/images/%2").arg(m_language, name));
}

void ScreenShotDialog::saveWidgetImage(QWidget* widget, const QString& name)
{
  // Renders the widget itself, so it may be covered by others; the two methods below copy from the
  // screen, where a covering window would be in the picture.
  savePixmap(widget->grab(QRect(QPoint(0, 0), widget->size())), name);
}

void ScreenShotDialog::saveDialogImage(QDialog* dialog, const QString& name)
{
  savePixmap(ScreenGrab::grabFrame(*dialog), name);
}

void ScreenShotDialog::saveMainWindowImage(const QString& name)
{
  savePixmap(ScreenGrab::grabFrame(m_mainWindow), name);
}

SubWindow* ScreenShotDialog::getSubWindow(const QString& id, SubWindowType type) const
{
  return m_mainWindow.subWindows().value(Workspace::subWindowKey(type, id), nullptr);
}
