/*
 * Clicks through the report dialog and reads the saved zip back with libarchive and bsdtar, so
 * that success is judged by the file on disk. Tests that need a main window use
 * RequestServerWindow, whose request server gets the report's parts, a refusal or a held reply
 * before the session connects; the others open the dialog on a bare widget. SaveDialog answers in
 * place of the file chooser and has to exist before the dialog reaches its saving step. The test
 * functions share a temporary folder, the translations and QSettings, which are emptied before
 * each test run. Dialogs delete themselves on closing, so a QPointer that turns null tells that
 * one is finished.
 */
#include <QAction>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "windowtests.hpp"
#include "archivelisting.hpp"
#include "requestserverwindow.hpp"
#include "editors/alertwidget.hpp"
#include "foundation/locale.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"
#include "requestserver.hpp"
#include "shell/connectdialog.hpp"
#include "shell/fullversion.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "tools/diagnosticreportdialog.hpp"
#include "tools/zipwriter.hpp"

namespace
{
using Item = ItemDescription;

// Tests compare whole lists of these names, so the order of entries counts: client text, picture,
// then the server's parts.
const QString clientInfoEntry = QStringLiteral("morvikelund-client-info.txt");
const QString pictureEntry = QStringLiteral("morvikelund-client.png");
const QString serverInfoEntry = QStringLiteral("morvikelund-server-info.txt");
const QString serverLogEntry = QStringLiteral("morvikelund-server-log.txt");
const QString worldEntry = QStringLiteral("world.vyr");

// Keeps the archive's order and any duplicates, so comparing the result also catches an entry
// written twice or in the wrong place.
QStringList names(const QList<ArchiveEntry>& entries)
{
  QStringList result;
  for(const auto& e : entries)
    result.append(e.name);
  return result;
}

// The data of the first entry with that name. A missing entry and an empty one both give an empty
// array, so absence has to be checked through names().
QByteArray entryData(const QList<ArchiveEntry>& entries, const QString& name)
{
  for(const auto& e : entries)
    if(e.name == name)
      return e.data;
  return {};
}

// What the save-file dialog was asked and what it answers, one answer a call.
struct SaveDialog
{
  // The arguments of one call. The parent is a bare pointer that may outlive its widget: compare
  // it, don't use it.
  struct Ask
  {
    QWidget* parent = nullptr;
    QString caption;
    QString path;
    QString filter;
  };
  QList<Ask> asked;
  // Used up from the front. Once it is empty the answer is an empty path, which the dialog takes
  // as a cancelled choice.
  QStringList answers;

  SaveDialog()
  {
    // The handler belongs to the dialog class, not to one dialog, and captures the address of this
    // object. The destructor therefore removes it, or a later dialog would call into a dead
    // object.
    DiagnosticReportDialog::setSaveFileDialog(
      [this](QWidget* parent, const QString& caption, const QString& path, const QString& filter)
      {
        asked.append({parent, caption, path, filter});
        return answers.isEmpty() ? QString() : answers.takeFirst();
      });
  }
  ~SaveDialog() { DiagnosticReportDialog::setSaveFileDialog({}); }
};


//! A dialog without the main window, deleted when it closes, as the main window opens it.
DiagnosticReportDialog* openDialog(QWidget& parent)
{
  // open() returns at once, unlike exec(), so the test can go on to click buttons. Deletion on
  // close waits for the event loop, which is why callers may still use the plain pointer right
  // after a click that closes the dialog.
  auto* dialog = new DiagnosticReportDialog(&parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->open();
  return dialog;
}

// Finds by object name, not by label, so it doesn't depend on the translation; null when there is
// no such button.
QPushButton* button(QDialog& dialog, const char* name)
{
  return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}
}

// The diagnostic report: the zip writer, the dialog's steps and the archive
// it saves, with and without a server.
class DiagnosticReportTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

private Q_SLOTS:
  void initTestCase()
  {
    prepareWindowTests();
    QVERIFY(m_dir.isValid());
    // The tests compare full English sentences, so the translations must be in place before the
    // first dialog is built.
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    QVERIFY(Locale::instance);
  }

  void cleanupTestCase()
  {
    // Releases the translations while the application object still exists, not during static
    // destruction.
    Locale::instance.reset();
  }

  void init()
  {
    // The dialog remembers its last folder in QSettings. Without this, a test or data row that
    // expects the home folder would see the folder saved by the one before it.
    QSettings().clear();
  }

  void zipWriterEntries()
  {
    const QString path = m_dir.filePath(QStringLiteral("entries.zip"));
    // Taken before and after writing, the two times bracket the time stamp that each entry may
    // carry.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    {
      ZipWriter zip(path);
      QVERIFY(zip.isOpen());
      // "b.txt" goes in before "a.bin" to show that entries stay in the order they were added and
      // aren't sorted.
      QVERIFY(zip.addFile(QStringLiteral("b.txt"), "second"));
      // The length is given because the data starts with a zero byte; without it the array would
      // come out empty.
      QVERIFY(zip.addFile(QStringLiteral("a.bin"), QByteArray("\0\x01\xff", 3)));
      // A name outside ASCII checks the UTF-8 path, and 100000 bytes exceed the 8192-byte buffer
      // of readArchive, so the data takes at least 13 reads to come back.
      QVERIFY(zip.addFile(QStringLiteral("grün.txt"), QByteArray(100000, 'x')));
      QVERIFY(zip.close());
      QVERIFY(zip.errorString().isEmpty());
      QVERIFY(!zip.addFile(QStringLiteral("late.txt"), "after close"));
    }
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    bool ok = false;
    const auto entries = readArchive(path, &ok);
    QVERIFY(ok);
    QCOMPARE(names(entries), (QStringList{"b.txt", "a.bin", "grün.txt"}));
    QCOMPARE(entries[0].data, QByteArray("second"));
    QCOMPARE(entries[1].data, QByteArray("\0\x01\xff", 3));
    QCOMPARE(entries[2].data, QByteArray(100000, 'x'));
    for(const auto& e : entries)
    {
      // Octal: 0100000 marks a regular file and 0644 is rw-r--r--, the same mode that bsdtar
      // prints below.
      QCOMPARE(e.mode, 0100644);
      // zip keeps local times in steps of two seconds
      QVERIFY2(e.mtime >= before - 2 && e.mtime <= after + 2, qPrintable(QString::number(e.mtime)));
    }

    // A second reader that shows the entries as a user would see them on the command line.
    QString error;
    const auto listing = bsdtarListing(path, &error);
    QVERIFY2(!listing.isEmpty(), qPrintable(error));
    QCOMPARE(listing.size(), 3);
    const QDateTime now = QDateTime::currentDateTime();
    for(const QStringList& fields : listing)
    {
      // A line such as "-rw-r--r-- 0 0 0 6 Mar 7 09:05 b.txt" splits into mode, links, owner,
      // group, size, month, day, time and name, so index 4 is the size and 8 the name. A name with
      // a space would add a field.
      QCOMPARE(fields.size(), 9);
      QCOMPARE(fields[0], QStringLiteral("-rw-r--r--"));
      // a date of today with its time, not one in 1980
      QCOMPARE(fields[5], QLocale::c().toString(now, QStringLiteral("MMM")));
      QCOMPARE(fields[6], QString::number(now.date().day()));
      QVERIFY2(fields[7].contains(QLatin1Char(':')), qPrintable(fields.join(QLatin1Char(' '))));
    }
    // The size of "second", six bytes.
    QCOMPARE(listing[0][4], QStringLiteral("6"));
    QCOMPARE(listing[0][8], QStringLiteral("b.txt"));
  }

  void zipWriterFailures_data()
  {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");

    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("missing/report.zip")) << false;
    QTest::newRow("a folder") << m_dir.path() << false;
    // the bytes go out when the archive is finished, and do not fit
    QTest::newRow("full device") << QStringLiteral("/dev/full") << true;
  }

  void zipWriterFailures()
  {
    QFETCH(QString, path);
    QFETCH(bool, opens);
    if(path == QLatin1String("/dev/full") && !QFileInfo::exists(path))
      QSKIP("no /dev/full here");
    ZipWriter zip(path);
    QCOMPARE(zip.isOpen(), opens);
    // Where the file opens, adding succeeds even on the full device; the error comes out only in
    // close(). Where it doesn't open, adding fails at once.
    const bool added = zip.addFile(QStringLiteral("a.txt"), "content");
    QCOMPARE(added, opens);
    // Must fail in each row, also when nothing was ever opened, and leave an error text behind.
    QVERIFY(!zip.close());
    QVERIFY(!zip.errorString().isEmpty());
    QVERIFY(!zip.addFile(QStringLiteral("b.txt"), "more"));
  }

  void proposedFileName()
  {
    // Single-digit month, day, hour, minute and second check the zero padding: 7 March 2026,
    // 9:05:04 becomes 20260307_090504.
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 4));
    QCOMPARE(DiagnosticReportDialog::proposedFileName(QStringLiteral("/home/user"), at),
      QStringLiteral("/home/user/morvikelund_diagnostic_report_20260307_090504.zip"));
    // The settings were just cleared, so this is the fallback for a user who has not saved a
    // report yet.
    QCOMPARE(DiagnosticReportDialog::lastFolder(), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
  }

  void clientInformation()
  {
    const QString text = DiagnosticReportDialog::clientInformation();
    QVERIFY(text.startsWith(QStringLiteral("### Morvikelund Client ###\nVersion: ") + fullVersionText() + QStringLiteral("\n\n### System info ###\n")));
    QVERIFY(text.contains(QStringLiteral("\n\n### Compiler ###\n")));
    const QString libraries = QStringLiteral("\n\n### Libraries ###\nQt: %1 (compiled: %2)\nlibarchive: %3")
                                .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR), QString::fromUtf8(archive_version_string()));
    // The search for a line break starts behind this block. Finding it at the last character
    // proves that just the rest of one line follows and that the text ends with a newline.
    const auto at = text.indexOf(libraries);
    QVERIFY2(at > 0, qPrintable(text));
    // the details line is the last one
    QCOMPARE(text.indexOf(QLatin1Char('\n'), at + libraries.size()), text.size() - 1);
  }

  void reportWithServer_data()
  {
    QTest::addColumn<QByteArray>("serverLog");
    QTest::addColumn<QByteArray>("worldFile");
    QTest::addColumn<bool>("refused");

    // The length is needed because of the zero byte inside. 16 counts 4 + 5 + 1 + 5 bytes and the
    // literal's own terminator, so the data also ends in a zero.
    QTest::newRow("all parts") << QByteArray("14:00 N1001 started\n") << QByteArray("PK\x03\x04world\0bytes", 16) << false;
    // An empty part is expected to be left out of the archive, not stored as an empty entry.
    QTest::newRow("empty log") << QByteArray() << QByteArray("world") << false;
    QTest::newRow("no world") << QByteArray("log") << QByteArray() << false;
    QTest::newRow("refused") << QByteArray("log") << QByteArray("world") << true;
  }

  void reportWithServer()
  {
    QFETCH(QByteArray, serverLog);
    QFETCH(QByteArray, worldFile);
    QFETCH(bool, refused);

    RequestServerWindow session;
    session.requests->serverInfo = QByteArray("Server 1.0 – ünïcode");
    session.requests->serverLog = serverLog;
    session.requests->worldFile = worldFile;
    session.requests->reportError = refused;
    QVERIFY(session.connect());

    SaveDialog save;
    // A folder for each row, such as "reports-empty_log", so that a file left by an earlier row
    // can't pass for this row's result.
    const QString folder = m_dir.filePath(QStringLiteral("reports-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    QVERIFY(QDir().mkpath(folder));
    // a name without an extension is used as it is
    const QString file = folder + QStringLiteral("/report");
    save.answers = {file};

    QPointer<DiagnosticReportDialog> dialog = session.openDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Diagnostic report"));
    QPushButton* ok = button(*dialog, "create_report");
    QVERIFY(ok && ok->isEnabled());
    QCOMPARE(ok->text(), QStringLiteral("Create report"));
    QCOMPARE(button(*dialog, "cancel")->text(), QStringLiteral("Cancel"));

    QSignalSpy accepted(dialog.data(), &QDialog::accepted);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Ok goes off at once, so a second click can't start another report while this one is being
    // collected.
    QVERIFY(!ok->isEnabled());
    // hidden while the picture is taken
    QVERIFY(!dialog->isVisible());
    if(refused)
    {
      // the refusal shows; Ok saves what there is
      QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 10000);
      auto* alert = dialog->findChild<AlertWidget*>(QStringLiteral("error"));
      QVERIFY(alert);
      // The error's own text has to reach the user, and the save question must wait until the user
      // has seen it and clicked Ok again.
      QCOMPARE(alert->text(), QStringLiteral("The server's part of the report is missing: ") + Error(4000009).toString());
      QTRY_VERIFY(dialog->isVisible() && alert->isVisible());
      QVERIFY(save.asked.isEmpty());
      QTest::mouseClick(ok, Qt::LeftButton);
    }
    // The dialog is gone, so from here on use the spy and the recorded questions, not ok or
    // dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QCOMPARE(accepted.size(), 1);
    // One request also in the refused row: the second Ok saves without asking the server again.
    QCOMPARE(session.server.count(Message::Command::GetServerDiagnosticReport), 1);

    QCOMPARE(save.asked.size(), 1);
    QCOMPARE(save.asked[0].caption, QStringLiteral("Save diagnostic report"));
    QCOMPARE(save.asked[0].filter, QStringLiteral("Zip file (*.zip)"));
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    // The home path is escaped because it may hold characters with a meaning in patterns. The time
    // of the click isn't known, so the stamp is checked by its digits alone.
    QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(home) + QStringLiteral("/morvikelund_diagnostic_report_\\d{8}_\\d{6}\\.zip$"))
               .match(save.asked[0].path).hasMatch(), qPrintable(save.asked[0].path));
    // The folder of the chosen file is remembered, not the one that was proposed.
    QCOMPARE(DiagnosticReportDialog::lastFolder(), folder);

    bool whole = false;
    const auto entries = readArchive(file, &whole);
    QVERIFY(whole);
    // offscreen windows make a screen of their own
    QStringList expected{clientInfoEntry, pictureEntry};
    if(!refused)
    {
      expected.append(serverInfoEntry);
      if(!serverLog.isEmpty())
        expected.append(serverLogEntry);
      if(!worldFile.isEmpty())
        expected.append(worldEntry);
    }
    QCOMPARE(names(entries), expected);
    QVERIFY(entryData(entries, clientInfoEntry).startsWith("### Morvikelund Client ###\nVersion: "));
    if(!refused)
    {
      QCOMPARE(entryData(entries, serverInfoEntry), session.requests->serverInfo);
      QCOMPARE(entryData(entries, serverLogEntry), serverLog);
      QCOMPARE(entryData(entries, worldEntry), worldFile);
    }
    {
      const QImage picture = QImage::fromData(entryData(entries, pictureEntry), "PNG");
      QCOMPARE(picture.size(), session.window.frameGeometry().size());
      // Looks for a pixel that differs from the top left one, which a blank picture wouldn't have.
      // Every seventh pixel each way is enough: 92 by 69 samples for a window of 640 by 480.
      bool varied = false;
      for(int y = 0; y < picture.height() && !varied; y += 7)
        for(int x = 0; x < picture.width() && !varied; x += 7)
          varied = picture.pixel(x, y) != picture.pixel(0, 0);
      QVERIFY(varied);
    }

    QString error;
    const auto listing = bsdtarListing(file, &error);
    QVERIFY2(!listing.isEmpty(), qPrintable(error));
    QStringList listed;
    for(const QStringList& fields : listing)
    {
      // value() gives an empty string for a field that isn't there, so a short line fails the
      // comparison instead of stopping the program.
      QCOMPARE(fields.value(0), QStringLiteral("-rw-r--r--"));
      QVERIFY(fields.value(7).contains(QLatin1Char(':')));
      listed.append(fields.value(8));
    }
    QCOMPARE(listed, expected);
  }

  void reportWithoutConnection()
  {
    RequestServerWindow session;
    SaveDialog save;
    const QString file = m_dir.filePath(QStringLiteral("offline.zip"));
    save.answers = {file};

    // the one run through the pause before the picture as a user meets it
    QPointer<DiagnosticReportDialog> dialog = session.openDialog(-1);
    QVERIFY(dialog);
    QCOMPARE(dialog->pictureDelay(), DiagnosticReportDialog::defaultPictureDelayMs);
    QCOMPARE(dialog->pictureDelay(), 500);
    QElapsedTimer clock;
    bool hidden = false;
    // -1 means that the dialog hasn't been seen again since it was hidden. It stays so if the
    // dialog comes back and closes between two ticks of the watch.
    qint64 shownAgainAt = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this,
      [&]()
      {
        // The timer keeps ticking after the dialog has deleted itself.
        if(!dialog)
          return;
        if(!dialog->isVisible())
          hidden = true;
        else if(hidden && shownAgainAt < 0)
          shownAgainAt = clock.elapsed();
      });
    watch.start(5);
    // Started before the click, so handling the click can lengthen the measured time but not
    // shorten it.
    clock.start();
    QTest::mouseClick(button(*dialog, "create_report"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QVERIFY(hidden);
    // shown again for the save dialog, or gone with it: the picture came first
    const qint64 doneAt = shownAgainAt >= 0 ? shownAgainAt : clock.elapsed();
    // 495 is the pause of 500 ms with 5 ms of slack.
    QVERIFY2(doneAt >= 495, qPrintable(QString::number(doneAt)));

    const auto entries = readArchive(file);
    QCOMPARE(names(entries), (QStringList{clientInfoEntry, pictureEntry}));
  }

  void reportWithoutMainWindow()
  {
    // no main window: neither a picture nor a server part, and no pause
    SaveDialog save;
    const QString file = m_dir.filePath(QStringLiteral("plain.zip"));
    save.answers = {file};
    QWidget parent;
    auto* dialog = openDialog(parent);
    QPointer<DiagnosticReportDialog> guard(dialog);
    QSignalSpy accepted(dialog, &QDialog::accepted);
    QTest::mouseClick(button(*dialog, "create_report"), Qt::LeftButton);
    // Checked without running the event loop: with no picture and no server to wait for, the click
    // itself saves the file and accepts the dialog.
    QCOMPARE(accepted.size(), 1);
    // The save dialog has to belong to the report dialog. If nothing was asked, value(0) has a
    // null parent and the comparison fails.
    QCOMPARE(save.asked.value(0).parent, dialog);
    QTRY_VERIFY(!guard);
    QCOMPARE(names(readArchive(file)), QStringList{clientInfoEntry});
  }

  void unwritableTarget()
  {
    SaveDialog save;
    const QString bad = m_dir.filePath(QStringLiteral("no-such-folder/report.zip"));
    const QString good = m_dir.filePath(QStringLiteral("retry/report.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(good).path()));
    // Two kinds of failure in turn: the first file can't be opened, the second opens but can't be
    // finished.
    save.answers = {bad, QStringLiteral("/dev/full")};
    QWidget parent;
    auto* dialog = openDialog(parent);
    QPointer<DiagnosticReportDialog> guard(dialog);
    QSignalSpy accepted(dialog, &QDialog::accepted);
    QSignalSpy rejected(dialog, &QDialog::rejected);
    QPushButton* ok = button(*dialog, "create_report");

    // the failure shows, the dialog stays and nothing is remembered
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(guard && dialog->isVisible());
    QCOMPARE(accepted.size() + rejected.size(), 0);
    auto* alert = dialog->findChild<AlertWidget*>(QStringLiteral("error"));
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QVERIFY2(alert->text().startsWith(QStringLiteral("The report could not be saved as %1: ").arg(bad)), qPrintable(alert->text()));
    // The fixed words take 35 characters besides the path, so passing 40 means that a reason of at
    // least six characters follows the colon.
    QVERIFY(alert->text().size() > 40 + bad.size());
    QVERIFY(!QFileInfo::exists(bad));
    QCOMPARE(DiagnosticReportDialog::lastFolder(), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));

    // a file that fails when it is finished is no success either
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(guard);
    QCOMPARE(accepted.size(), 0);
    // Still the home folder: the folder of a failed target must not become the next proposal.
    QCOMPARE(DiagnosticReportDialog::lastFolder(), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));

    // Ok asks again and saves what was collected
    save.answers = {good};
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(accepted.size(), 1);
    // Two failures and one success, each with a question of its own, in the same dialog.
    QCOMPARE(save.asked.size(), 3);
    QCOMPARE(DiagnosticReportDialog::lastFolder(), QFileInfo(good).absolutePath());
    QCOMPARE(names(readArchive(good)), QStringList{clientInfoEntry});
    QTRY_VERIFY(!guard);
  }

  void cancelledSaveDialog()
  {
    // No answers are set, so the chooser returns an empty path, as when the user cancels it. That
    // rejects the report dialog as well.
    SaveDialog save;
    QWidget parent;
    auto* dialog = openDialog(parent);
    QPointer<DiagnosticReportDialog> guard(dialog);
    QSignalSpy rejected(dialog, &QDialog::rejected);
    QTest::mouseClick(button(*dialog, "create_report"), Qt::LeftButton);
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(save.asked.size(), 1);
    // Looks at the key itself, because lastFolder() falls back to the home folder and would hide a
    // stored value equal to it.
    QVERIFY(!QSettings().contains(QStringLiteral("diagnostic_report/path")));
    QTRY_VERIFY(!guard);
  }

  void nextReportProposesLastFolder()
  {
    SaveDialog save;
    const QString folder = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder));
    save.answers = {folder + QStringLiteral("/first.zip")};
    // The one answer serves the first round, which saves and stores the folder. The second gets an
    // empty path and is cancelled, which is enough to see what it proposed. Either way the dialog
    // closes and the guard turns null.
    for(int i = 0; i < 2; ++i)
    {
      QWidget parent;
      QPointer<DiagnosticReportDialog> guard(openDialog(parent));
      QTest::mouseClick(button(*guard, "create_report"), Qt::LeftButton);
      QTRY_VERIFY(!guard);
    }
    QCOMPARE(save.asked.size(), 2);
    QVERIFY(save.asked[0].path.startsWith(QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/')));
    QVERIFY(save.asked[1].path.startsWith(folder + QStringLiteral("/morvikelund_diagnostic_report_")));
  }

  //! The session ends while the server's part is pending: the dialog says
  //! that part is missing, and Ok saves the client's part.
  void serverPartLostWithTheSession_data()
  {
    QTest::addColumn<bool>("duringPicture"); // before the request went out
    QTest::newRow("request pending") << false;
    QTest::newRow("during the picture") << true;
  }

  void serverPartLostWithTheSession()
  {
    QFETCH(bool, duringPicture);
    RequestServerWindow session;
    session.requests->serverInfo = "info";
    // The reply is held back, so the request is still open when the session ends.
    session.requests->hold(Message::Command::GetServerDiagnosticReport);
    QVERIFY(session.connect());
    SaveDialog save;
    const QString file = m_dir.filePath(QStringLiteral("lost.zip"));
    save.answers = {file};

    // A pause of 60 seconds outlasts the waits below, so the session surely ends before the
    // picture is taken and the request goes out.
    QPointer<DiagnosticReportDialog> dialog = session.openDialog(duringPicture ? 60000 : 10);
    QVERIFY(dialog);
    QPushButton* ok = button(*dialog, "create_report");
    QTest::mouseClick(ok, Qt::LeftButton);
    if(!duringPicture)
    {
      QTRY_VERIFY_WITH_TIMEOUT(session.requests->heldCount(Message::Command::GetServerDiagnosticReport) == 1, 10000);
      QTRY_VERIFY(dialog->isVisible());
    }
    QVERIFY(!ok->isEnabled());
    // Compared again at the end, to show that saving the client's part sends nothing more.
    const qsizetype sent = session.server.frames().size();

    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    if(duringPicture)
    {
      QVERIFY(!dialog->isVisible());
      // Has to act on the pause already running; otherwise Ok would stay off beyond the 10 seconds
      // allowed below.
      dialog->setPictureDelay(10);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 10000);
    // A session lost during the picture means that no request was sent at all, yet the message is
    // the same in both rows.
    QCOMPARE(session.server.count(Message::Command::GetServerDiagnosticReport), duringPicture ? 0 : 1);
    auto* alert = dialog->findChild<AlertWidget*>(QStringLiteral("error"));
    QVERIFY(alert);
    QCOMPARE(alert->text(), QStringLiteral("The server's part of the report is missing: The connection to the server was lost."));
    QTRY_VERIFY(alert->isVisible());
    // -1 stands for no pending request; the lost one must not keep its id.
    QCOMPARE(dialog->requestId(), -1);
    QVERIFY(save.asked.isEmpty());

    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QCOMPARE(save.asked.size(), 1);
    QCOMPARE(names(readArchive(file)), (QStringList{clientInfoEntry, pictureEntry}));
    QCOMPARE(session.server.frames().size(), sent);
  }

  void pendingRequestCancelledOnClose()
  {
    RequestServerWindow session;
    session.requests->serverInfo = "info";
    session.requests->hold(Message::Command::GetServerDiagnosticReport);
    QVERIFY(session.connect());
    SaveDialog save;
    // An answer is ready although none should be asked for, so a dialog that wrongly went on to
    // save would leave a file to find.
    save.answers = {m_dir.filePath(QStringLiteral("never.zip"))};
    const auto connection = session.window.connection();

    QPointer<DiagnosticReportDialog> dialog = session.openDialog();
    QVERIFY(dialog);
    QPushButton* ok = button(*dialog, "create_report");
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(session.requests->heldCount(Message::Command::GetServerDiagnosticReport) == 1, 10000);
    // waiting for the server: shown, Ok off
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->requestId() != -1);
    QVERIFY(!ok->isEnabled());
    // Other requests may be open on the connection too, so the check after closing is for one
    // fewer, not for zero.
    const int pending = connection->pendingRequestCount();
    QVERIFY(pending >= 1);

    QTest::mouseClick(button(*dialog, "cancel"), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QCOMPARE(connection->pendingRequestCount(), pending - 1);
    // the late reply finds nobody
    session.requests->releaseHeld(Message::Command::GetServerDiagnosticReport);
    // Closing the dialog must not have sent the request a second time.
    QCOMPARE(session.server.count(Message::Command::GetServerDiagnosticReport), 1);
    // a request sent after the reply is answered after it: the reply has been handled
    QVERIFY(TestSession::roundTrip(*connection));
    QVERIFY(save.asked.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("never.zip"))));
  }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(DiagnosticReportTest)
#include "tst_diagnosticreport.moc"
