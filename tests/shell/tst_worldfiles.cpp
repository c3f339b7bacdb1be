/*
 * Drives a main window against a test server to check three user actions: loading a stored world,
 * importing a world file and exporting the current world. Each window test builds a Session, which
 * describes the served objects, sets the server's answers and replaces the file dialogs with
 * functions that record their arguments and return a preset path. The test then connects, starts
 * an action and compares what the server received, what the error boxes say and what lies on disk.
 * Tests that count received messages mostly call sync() first, so that nothing still under way is
 * missed. The rules for file names are checked by calling WorldFiles directly, without a window.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "testserverwindow.hpp"
#include "foundation/locale.hpp"
#include "modalboxes.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "requestserver.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "shell/startup.hpp"
#include "shell/worldfiles.hpp"
#include "shell/worldlistdialog.hpp"
#include "tableserving.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "windowtests.hpp"

namespace
{
using I = ItemDescription;
using Result = RequestServer::Result;

// The served objects are addressed by these numbers, so a load_world call has to arrive with
// rootHandle as its target.
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t worldListHandle = 5;

// Yard is row 0 and Harbour row 1 of the served table. waitForDialog and the tests that pick a row
// rely on that order.
const QString uuidYard = QStringLiteral("0b6e6f4e-2b0c-4b43-9e55-2d8c8c0f6b1a");
const QString uuidHarbour = QStringLiteral("5d1c7e1a-9a61-4c4e-8a1e-3f3b2c1d0e9f");

// One file dialog call as the seam saw it.
struct DialogCall
{
  // Kept only to compare the pointer with the test's window.
  QWidget* parent = nullptr;
  QString caption;
  QString path;
  QString filter;
};

// A main window connected to a server that keeps worlds: a root with
// "load_world", a world named Yard, the world list with its table, and
// answers to import and export that the test sets.
struct Session : TestServerWindow
{
  // Both are built on the base class's server, in the constructor body once the world is
  // described. As members of the derived struct they are destroyed before that server.
  std::unique_ptr<RequestServer> requests;
  std::unique_ptr<TableServing> tables;

  // One entry for each call of a replaced dialog, so the size also tells whether a dialog was
  // asked for at all.
  QList<DialogCall> openCalls;
  QList<DialogCall> saveCalls;
  // What both replaced dialogs return. Left unset it stands for a cancelled dialog, as in
  // importCancelled and exportProposesSafeName.
  QString chosen;

  //! Set: ExportWorld is answered with this payload (a byte string unless raw).
  QByteArray exportPayload;
  // Raw payloads go out without the length that Message writes before a byte string, so a test can
  // forge a wrong length or leave it out.
  bool exportRaw = false;
  //! Non-zero: ImportWorld or ExportWorld are refused with this code.
  uint32_t importError = 0;
  // Looked at before exportRaw, so a non-zero code wins over any payload.
  uint32_t exportError = 0;

  // The handlers read the answer fields when a frame arrives, not when they are installed, so a
  // test can set them at any time before it triggers the action. They capture this, so a Session
  // has to stay where it was built.
  explicit Session(bool withLoadWorld = true, bool withWorld = true)
  {
    world.rootHandle = rootHandle;
    // Without a world only the root's reference is left blank; the world object is still described
    // below. The client then has no current world, which exportWithoutWorldAsksNothing checks.
    ObjectDescription root(rootHandle, "root", {I::objectProperty("world", withWorld ? "world" : "", PropertyFlags::AccessRead)});
    // Left out for the second row of loadWorldSendsUuid, where the dialog works as before but no
    // call may go out.
    if(withLoadWorld)
      root.add(I::method("load_world", ValueType::Invalid, {ValueType::String}));
    world.add(root);
    world.add({worldHandle, "world",
      {I::property("id", ValueType::String, "world", PropertyFlags::AccessRead), I::property("uuid", ValueType::String, uuidYard, PropertyFlags::AccessRead),
        I::property("name", ValueType::String, "Yard")}});
    world.add({worldListHandle, "world_list", {I::property("id", ValueType::String, "morvikelund.world_list", PropertyFlags::AccessRead)}});
    requests = std::make_unique<RequestServer>(server, world);
    tables = std::make_unique<TableServing>(server);
    // The table has a handle of its own, 50, apart from the object handles 1, 2 and 5. It is
    // attached to the world list object, which is where the dialog's rows come from.
    TableServing::Table table;
    table.handle = 50;
    table.classId = QStringLiteral("world_list_table_model");
    table.headers = {QStringLiteral("name"), QStringLiteral("uuid")};
    table.rows = {{"Yard", uuidYard}, {"Harbour", uuidHarbour}};
    tables->add(worldListHandle, table);

    // A success reply carries no data. The error argument is a fixed name, not one taken from the
    // request, so tests that expect it have to spell out the same text.
    server.setHandler(Message::Command::ImportWorld,
      [this](const TestServer::Frame& frame)
      {
        if(importError)
          server.replyError(frame, importError, {QStringLiteral("broken.vyr")});
        else
          server.reply(frame);
      });
    server.setHandler(Message::Command::ExportWorld,
      [this](const TestServer::Frame& frame)
      {
        if(exportError)
          server.replyError(frame, exportError);
        else if(exportRaw)
          server.reply(frame, [this](Message& m) { m.writeRaw(exportPayload.constData(), static_cast<size_t>(exportPayload.size())); });
        else
          server.reply(frame, [this](Message& m) { m.write(exportPayload); });
      });

    // The replacement is set on the class and not on a window, so it holds for the whole process
    // until it is replaced again. It points into this Session, and the destructor has to take it
    // out.
    WorldFiles::setOpenFileDialog(
      [this](QWidget* parent, const QString& caption, const QString& path, const QString& filter)
      {
        openCalls.append({parent, caption, path, filter});
        return chosen;
      });
    WorldFiles::setSaveFileDialog(
      [this](QWidget* parent, const QString& caption, const QString& path, const QString& filter)
      {
        saveCalls.append({parent, caption, path, filter});
        return chosen;
      });
  }

  // An empty function brings back the real dialogs; leaving the lambdas in place would let a later
  // call reach a destroyed Session. The session is ended in the body because members are destroyed
  // only after it has run.
  ~Session()
  {
    WorldFiles::setOpenFileDialog({});
    WorldFiles::setSaveFileDialog({});
    // while the request and table handlers still answer
    TestSession::endSession(window.connection(), server);
  }

  // Searches by object name at any depth below the window. findChild gives null for an unknown
  // name, so the name has to match exactly.
  QAction* action(const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); }

  QList<RequestServer::Call> loadCalls() const { return requests->calls(QStringLiteral("load_world")); }
};

// Gives the expected payload of a byte string by letting Message encode it and cutting off the
// header. What remains is the length and the bytes, in the same form as the payload of a received
// frame.
QByteArray byteString(const QByteArray& bytes)
{
  Message message(Message::Command::Invalid, Message::Type::Request, 0);
  message.write(bytes);
  return message.toByteArray().mid(Message::headerSize);
}

// A file that can't be opened gives a marker instead of an empty array, so a missing file is not
// mistaken for an empty one.
QByteArray readFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only if the file opened and took every byte. Old content is cut off first, so a shorter
// text leaves no tail of a longer one.
bool writeFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// value(0) gives an empty string if the platform names no home folder, where indexing an empty
// list would be an error.
QString home()
{
  return QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0);
}

//! A double click as a user makes it (QTest's own sends no first press).
void doubleClick(QWidget* widget, const QPoint& pos)
{
  QTest::mousePress(widget, Qt::LeftButton, {}, pos);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
  // This event stands in for the second press, which gives the order press, release, double click,
  // release. It can live on the stack because sendEvent delivers it before returning and takes no
  // ownership.
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Waits for the table's data and not just for the dialog: row 1 must already give Harbour's uuid,
// or a click would find no row. The dialog is looked up anew on each poll, as it may appear late.
// Null after 10 seconds, which callers check.
WorldListDialog* waitForDialog(MainWindow& window)
{
  WorldListDialog* dialog = nullptr;
  const bool loaded = QTest::qWaitFor([&]()
    {
      dialog = window.findChild<WorldListDialog*>();
      return dialog && dialog->getWorldUUID(1) == uuidHarbour;
    }, 10000);
  return loaded ? dialog : nullptr;
}
}

// Loading a stored world, importing a world file and exporting the world,
// through the main window against the test double.
class WorldFilesTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

  // Only builds the name, nothing is created. The folder lives as long as the test object, so
  // files of one test are still there for the next, and a test that expects a file to be absent
  // needs a name no other test writes.
  QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
  // The tests compare titles and messages with English text, so the en-us translations have to be
  // loaded before the first window opens.
  void initTestCase()
  {
    QVERIFY(m_dir.isValid());
    prepareWindowTests();
    Locale::instance.reset();
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false);
    QVERIFY(Locale::instance);
  }

  // Drops the locale while the application object still exists, instead of leaving it to the
  // destruction of globals after main.
  void cleanupTestCase()
  {
    Locale::instance.reset();
  }

  // Qt Test runs this before each test function and each data row. Without it the import folder
  // stored by one row of importSendsFileBytes would be offered to the next, which expects the home
  // folder.
  void init()
  {
    QSettings().clear();
  }

  // the small rules of file names
  void safeFileName_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Demo" << "Demo";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one dot kept") << "Layout v1.2" << "Layout v1.2";
    QTest::newRow("slash") << "Yard/Harbour" << "Yard_Harbour";
    // Each ".." and each slash becomes one underscore: "../../" gives four, and the slash after
    // "etc" gives the fifth.
    QTest::newRow("parent folders") << "../../etc/passwd" << "____etc_passwd";
    // A run of dots becomes a single underscore however long it is, while the lone dot in "v1.2"
    // stays.
    QTest::newRow("dots") << "a...b" << "a_b";
    QTest::newRow("backslash") << "a\\b" << "a_b";
    // The length is given because the text would otherwise end at the zero byte.
    QTest::newRow("nul") << QString::fromUtf8("a\0b", 3) << "a_b";
    QTest::newRow("non-ASCII kept") << QString::fromUtf8("Bahnhof Süd") << QString::fromUtf8("Bahnhof Süd");
  }

  void safeFileName()
  {
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(WorldFiles::safeFileName(name), safe);
  }

  // The proposal is folder, slash, safe name, space, date and suffix. An empty name leaves the
  // space in front of the date. "../x/y" becomes "__x_y": one underscore for the two dots and one
  // for each slash.
  void proposedName_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("example") << "Demo" << "/home/u/Demo 2024-03-03.vyr";
    QTest::newRow("no name") << "" << "/home/u/ 2024-03-03.vyr";
    QTest::newRow("path in the name") << "../x/y" << "/home/u/__x_y 2024-03-03.vyr";
  }

  void proposedName()
  {
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    // One minute before midnight, so a conversion to another time zone could move the date to 4
    // March. The one-digit month and day also show that both are padded to two digits.
    QCOMPARE(WorldFiles::proposedExportFileName(QStringLiteral("/home/u"), name, QDateTime(QDate(2024, 3, 3), QTime(23, 59))), proposed);
  }

  // The suffix is compared with case, so "backup.VYR" counts as having none and gets ".vyr" added.
  // Another suffix is kept and not replaced.
  void suffix_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::newRow("none") << "backup" << "backup.vyr";
    QTest::newRow("other case") << "backup.VYR" << "backup.VYR.vyr";
    QTest::newRow("kept") << "backup.vyr" << "backup.vyr";
    QTest::newRow("other suffix") << "backup.zip" << "backup.zip.vyr";
  }

  void suffix()
  {
    QFETCH(QString, name);
    QFETCH(QString, result);
    QCOMPARE(WorldFiles::withSuffix(name), result);
  }

  // loading a stored world
  void loadWorldSendsUuid_data()
  {
    QTest::addColumn<bool>("withLoadWorld");
    QTest::newRow("load_world") << true;
    QTest::newRow("no load_world on the root") << false;
  }

  // The same double click is made with and without the method on the root. The dialog opens and
  // closes in both cases; only the call to the server differs.
  void loadWorldSendsUuid()
  {
    QFETCH(bool, withLoadWorld);
    Session session(withLoadWorld);
    QVERIFY(session.connect());
    QVERIFY(session.action("load_world")->isEnabled());
    session.action("load_world")->trigger();

    // The dialog is deleted after it closes, so it is held by a QPointer, which turns null by
    // itself. Waiting for that null is how the tests see that the dialog has gone.
    QPointer<WorldListDialog> dialog = waitForDialog(session.window);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->parent(), &session.window);

    auto* list = dialog->findChild<QListView*>();
    // Row 1 is Harbour. visualRect is in viewport coordinates, so the click has to go to the
    // viewport and not to the list itself.
    const QRect rect = list->visualRect(list->model()->index(1, 0));
    doubleClick(list->viewport(), QPoint(rect.left() + 100, rect.center().y()));
    QTRY_VERIFY(!dialog);
    QVERIFY(session.sync());

    const auto calls = session.loadCalls();
    if(withLoadWorld)
    {
      QCOMPARE(calls.size(), 1);
      // The call is not sent as a request, so the client waits for no answer to it.
      QVERIFY(!calls[0].isRequest());
      QVERIFY(calls[0].complete);
      QCOMPARE(calls[0].handle, rootHandle);
      QCOMPARE(calls[0].arguments.size(), 1);
      QCOMPARE(calls[0].arguments[0].first, ValueType::String);
      QCOMPARE(calls[0].stringArgument(0), uuidHarbour);
    }
    else
      QVERIFY(calls.isEmpty());
  }

  // The list is filled before the dialog is rejected, so there was a world to choose. That no call
  // goes out is then due to the rejection and not to an empty table.
  void rejectedLoadsNothing()
  {
    Session session;
    QVERIFY(session.connect());
    session.window.loadWorld();
    QPointer<WorldListDialog> dialog = waitForDialog(session.window);
    QVERIFY(dialog);
    dialog->reject();
    QTRY_VERIFY(!dialog);
    QVERIFY(session.sync());
    QVERIFY(session.loadCalls().isEmpty());
  }

  // The first dialog is taken right after it is made, without waiting for its table, so it is
  // replaced while its data may still be on the way. The second is then used through its Open
  // button, the other way to choose besides the double click.
  void loadWorldAgainReplacesDialog()
  {
    Session session;
    QVERIFY(session.connect());
    session.window.loadWorld();
    QPointer<WorldListDialog> first = session.window.findChild<WorldListDialog*>();
    QVERIFY(first);
    session.window.loadWorld();
    // There is no waiting here, so a deletion put off to the event loop would fail this check.
    QVERIFY(!first); // destroyed at once
    QCOMPARE(session.window.findChildren<WorldListDialog*>().size(), 1);
    QPointer<WorldListDialog> second = waitForDialog(session.window);
    QVERIFY(second);
    // Row 0 is Yard. The selection has to come before the click, since the Open button acts on the
    // selected row.
    second->findChild<QListView*>()->selectionModel()->select(second->findChild<QListView*>()->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    second->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    QTRY_VERIFY(!second);
    QVERIFY(session.sync());
    QCOMPARE(session.loadCalls().size(), 1);
    QCOMPARE(session.loadCalls()[0].stringArgument(0), uuidYard);
  }

  void lostConnectionRejectsDialog()
  {
    Session session;
    QVERIFY(session.connect());
    session.window.loadWorld();
    QPointer<WorldListDialog> dialog = waitForDialog(session.window);
    QVERIFY(dialog);
    // Connected before the connection is closed, as a spy records only what is emitted after its
    // construction.
    QSignalSpy rejected(dialog.data(), &QDialog::rejected);
    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    // Checked without waiting: by the time the window has no connection, the dialog must already
    // have been rejected, and only once.
    QCOMPARE(rejected.size(), 1);
    QTRY_VERIFY(!dialog);
    QVERIFY(session.loadCalls().isEmpty());
    // and there is nothing to load from now
    session.window.loadWorld();
    QVERIFY(!session.window.findChild<WorldListDialog*>());
  }

  // importing
  void importSendsFileBytes_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    // Thirteen bytes with a zero among them, hence the explicit length. A zero byte and 0xff would
    // show any treatment of the file as text.
    QTest::newRow("world file") << QByteArray("VYR\0\x01\x02\xff world", 13);
    // An empty file is still sent, as a byte string of length zero.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("large file") << QByteArray(3 * 1024 * 1024, 'w');
  }

  void importSendsFileBytes()
  {
    QFETCH(QByteArray, bytes);
    Session session;
    QVERIFY(session.connect());
    // writeFile creates no folders, so the folder has to exist first.
    QDir(m_dir.path()).mkpath(QStringLiteral("imports"));
    session.chosen = path(QStringLiteral("imports/layout.vyr"));
    QVERIFY(writeFile(session.chosen, bytes));

    MessageBoxCatcher catcher;
    QVERIFY(session.action("import_world")->isEnabled());
    session.action("import_world")->trigger();
    QVERIFY(session.server.waitForFrame(Message::Command::ImportWorld, 20000));
    QVERIFY(session.sync());

    QCOMPARE(session.openCalls.size(), 1);
    QCOMPARE(session.openCalls[0].parent, &session.window);
    QCOMPARE(session.openCalls[0].caption, QStringLiteral("Import world"));
    QCOMPARE(session.openCalls[0].path, home());
    QCOMPARE(session.openCalls[0].filter, QStringLiteral("Morvikelund world (*.vyr)"));

    const auto frames = session.server.frames(Message::Command::ImportWorld);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].type, Message::Type::Request);
    QVERIFY(frames[0].requestId != 0);
    // The file's bytes travel unchanged as one byte string with its length in front.
    QVERIFY(frames[0].payload() == byteString(bytes));
    QCOMPARE(QSettings().value(QStringLiteral("import/path")).toString(), path(QStringLiteral("imports")));
    QVERIFY(catcher.boxes.isEmpty()); // success says nothing

    // the next import starts in that folder
    session.action("import_world")->trigger();
    // The dialog call is already recorded when trigger() returns, so no waiting is needed.
    QCOMPARE(session.openCalls.size(), 2);
    QCOMPARE(session.openCalls[1].path, path(QStringLiteral("imports")));
  }

  //! The first import's refusal comes while the second import's file dialog
  //! is open: the refusal shows without blocking that dialog, whose Open
  //! takes the file and sends the second import.
  void refusalDuringTheNextImportsFileDialog()
  {
    Session session;
    QList<TestServer::Frame> held;
    // Replaces the Session's own handler. The frames are kept unanswered, so the test decides when
    // each import gets its reply.
    session.server.setHandler(Message::Command::ImportWorld, [&held](const TestServer::Frame& frame) { held.append(frame); });
    QVERIFY(session.connect());
    session.window.show();
    // The click further down goes through the window system, which needs a window that is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&session.window));
    QDir(m_dir.path()).mkpath(QStringLiteral("twice"));
    QVERIFY(writeFile(path(QStringLiteral("twice/first.vyr")), "first"));
    QVERIFY(writeFile(path(QStringLiteral("twice/second.vyr")), "second"));
    session.chosen = path(QStringLiteral("twice/first.vyr"));
    session.action("import_world")->trigger();
    QTRY_COMPARE(held.size(), 1);

    // the second through the real file dialog, driven as a user would
    WorldFiles::setOpenFileDialog({});
    // Each timer tick takes at most one step: refuse the first import once the file dialog is up,
    // wait for the refusal box and type a name, click Open once it is enabled, then do nothing
    // more.
    enum class Step { Open, Refused, Typed, Clicked } step = Step::Open;
    // trigger() does not return while the file dialog is open, so the user's part is played by a
    // timer that fires in the dialog's own event loop.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&]()
      {
        auto* dialog = shownWindow<QFileDialog>(Modality::Any);
        // These are the object names inside Qt's own widget dialog. A native dialog has no such
        // children; the ticks would then do nothing until the guard fires.
        auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if(!edit || !open)
          return;
        switch(step)
        {
          case Step::Open:
            session.server.replyError(held[0], 3000020, {QStringLiteral("first.vyr")});
            step = Step::Refused;
            break;
          case Step::Refused:
            // the refusal has come and shows
            if(shownWindow<QMessageBox>(Modality::Any))
              step = Step::Typed;
            // The name is typed only in the tick that first sees the box. It needs no folder
            // because the first import stored "twice" as the import folder, where the dialog
            // starts.
            if(step == Step::Typed)
              QTest::keyClicks(edit, QStringLiteral("second.vyr"));
            break;
          case Step::Typed:
            if(open->isEnabled())
            {
              // through the window system, which drops input to a blocked window
              QTest::mouseClick(open, Qt::LeftButton);
              // There is just one click. If the window system drops it, no later tick tries again
              // and the guard ends the wait.
              step = Step::Clicked;
            }
            break;
          case Step::Clicked:
            break;
        }
      });
    user.start(20);
    // If the dialog stays blocked, the guard closes it after 10 seconds so that trigger() returns
    // and the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    bool stuck = false;
    QObject::connect(&guard, &QTimer::timeout, [&]()
      {
        stuck = true;
        rejectShownDialogs();
      });
    guard.start(10000);
    session.action("import_world")->trigger();
    // Stopped before the next wait runs the event loop, or the guard could still reject the
    // refusal box that is checked below.
    guard.stop();
    user.stop();
    QVERIFY(!stuck);
    QTRY_COMPARE(held.size(), 2);
    QCOMPARE(held[1].payload(), byteString("second"));

    // the refusal waits for the user to read it
    MessageBoxCatcher catcher;
    // The catcher is made only now, because an earlier one could have taken the box before the
    // timer saw it next to the file dialog.
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Import world failed"));
    QCOMPARE(catcher.boxes[0].text, Error(3000020, {QStringLiteral("first.vyr")}).toString());
    // Answered so that the second import is not still open when the session ends, which would
    // count as a lost transfer.
    session.server.reply(held[1]);
  }

  //! The session ends before the reply to an import or export: the failure
  //! shows, and nothing more goes out.
  void transferLostWithTheSession_data()
  {
    QTest::addColumn<bool>("import");
    QTest::newRow("import") << true;
    QTest::newRow("export") << false;
  }

  void transferLostWithTheSession()
  {
    QFETCH(bool, import);
    Session session;
    const Message::Command command = import ? Message::Command::ImportWorld : Message::Command::ExportWorld;
    // The server takes the command but never replies, so the transfer is still open when the
    // connection goes.
    session.server.setHandler(command, [](const TestServer::Frame&) {});
    QVERIFY(session.connect());
    session.chosen = path(import ? QStringLiteral("lost-import.vyr") : QStringLiteral("lost-export.vyr"));
    if(import)
      QVERIFY(writeFile(session.chosen, "world"));
    session.action(import ? "import_world" : "export_world")->trigger();
    QVERIFY(session.server.waitForFrame(command));
    // Counted after the command has arrived. The same number at the end shows that the client sent
    // nothing more, such as a second try.
    const qsizetype sent = session.server.frames().size();

    MessageBoxCatcher catcher;
    session.server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!session.window.connection(), 10000);
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, import ? QStringLiteral("Import world failed") : QStringLiteral("Export world failed"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("The connection to the server was lost."));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(session.server.frames().size(), sent);
    // The chosen name already ends in ".vyr", so this is the very file an export would have
    // written.
    if(!import)
      QVERIFY(!QFileInfo::exists(session.chosen));
  }

  // No file is chosen, so the dialog returns an empty name. The stored folder is offered as it is,
  // even though it was never created, and stays stored afterwards.
  void importCancelled()
  {
    Session session;
    QVERIFY(session.connect());
    QSettings().setValue(QStringLiteral("import/path"), path(QStringLiteral("before")));
    session.action("import_world")->trigger();
    QCOMPARE(session.openCalls.size(), 1);
    QCOMPARE(session.openCalls[0].path, path(QStringLiteral("before")));
    QVERIFY(session.sync());
    QCOMPARE(session.server.count(Message::Command::ImportWorld), 0);
    QCOMPARE(QSettings().value(QStringLiteral("import/path")).toString(), path(QStringLiteral("before")));
  }

  void importUnreadableFile()
  {
    Session session;
    QVERIFY(session.connect());
    session.chosen = path(QStringLiteral("gone/missing.vyr"));
    MessageBoxCatcher catcher;
    session.action("import_world")->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Import world failed"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Can't read from file %1.").arg(session.chosen));
    QCOMPARE(catcher.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // the folder moved all the same; nothing went out
    QCOMPARE(QSettings().value(QStringLiteral("import/path")).toString(), path(QStringLiteral("gone")));
    QVERIFY(session.sync());
    QCOMPARE(session.server.count(Message::Command::ImportWorld), 0);
  }

  void importTooLargeIsRefused()
  {
    Session session;
    QVERIFY(session.connect());
    // sparse: the size is there, the disk space is not used, nothing is read
    session.chosen = path(QStringLiteral("huge.vyr"));
    {
      // The inner block closes the file before the import looks at it. One byte above the limit is
      // the smallest size that has to be refused.
      QFile file(session.chosen);
      QVERIFY(file.open(QIODevice::WriteOnly));
      if(!file.resize(WorldFiles::maxImportSize + 1))
        QSKIP("no sparse file of that size here");
    }
    MessageBoxCatcher catcher;
    session.action("import_world")->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Import world failed"));
    QCOMPARE(catcher.boxes[0].text,
      QStringLiteral("File %1 is too large to import: a world file must be smaller than 4 GiB.").arg(session.chosen));
    QVERIFY(session.sync());
    QCOMPARE(session.server.count(Message::Command::ImportWorld), 0);
    // Removed at once, since the folder is otherwise kept until the whole run ends.
    QFile::remove(session.chosen);
  }

  void importRefusedByServer()
  {
    Session session;
    QVERIFY(session.connect());
    session.importError = 3000020;
    session.chosen = path(QStringLiteral("broken.vyr"));
    QVERIFY(writeFile(session.chosen, "not a world"));
    MessageBoxCatcher catcher;
    session.action("import_world")->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Import world failed"));
    // The expected text is built from the same code and argument the server sends, so the test
    // does not depend on the wording of the translation.
    QCOMPARE(catcher.boxes[0].text, Error(3000020, {QStringLiteral("broken.vyr")}).toString());
    QCOMPARE(catcher.boxes[0].textFormat, Qt::PlainText);
  }

  //! Texts in the error boxes show as the characters they are: the boxes
  //! carry the server's error arguments and file names alike.
  void errorBoxTextIsPlain()
  {
    Session session;
    QVERIFY(session.connect());
    // Neither this file nor its folder exists (the slash of the closing tag splits the name), so
    // reading fails and the whole name lands in the message, tags included.
    session.chosen = path(QStringLiteral("<a href=\"x\">missing</a>.vyr"));
    MessageBoxCatcher catcher;
    session.action("import_world")->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Can't read from file %1.").arg(session.chosen));
    QCOMPARE(catcher.boxes[0].textFormat, Qt::PlainText);
  }

  // exporting
  void exportWritesReplyBytes_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("suffix added") << "backup" << "backup.vyr";
    QTest::newRow("other case kept, suffix added") << "backup.VYR" << "backup.VYR.vyr";
    QTest::newRow("suffix kept") << "backup.vyr" << "backup.vyr";
  }

  void exportWritesReplyBytes()
  {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Session session;
    QVERIFY(session.connect());
    // A folder of its own for each row, so the listing at the end shows only what this export left
    // behind.
    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    // Nineteen bytes with a zero among them, hence the explicit length.
    session.exportPayload = QByteArray("VYR\0\x10 world bytes \xfe", 19);
    session.chosen = exports.filePath(typed);
    const QString target = exports.filePath(written);
    // The old file holds 47 bytes and the new export 19, so writing over it without cutting it off
    // would leave an old tail.
    QVERIFY(writeFile(target, "an older export that is longer than the new one"));

    MessageBoxCatcher catcher;
    QVERIFY(session.action("export_world")->isEnabled());
    session.action("export_world")->trigger();
    QTRY_COMPARE(readFile(target), session.exportPayload);
    QVERIFY(session.sync());

    QCOMPARE(session.saveCalls.size(), 1);
    QCOMPARE(session.saveCalls[0].parent, &session.window);
    QCOMPARE(session.saveCalls[0].caption, QStringLiteral("Export world"));
    // No export folder is stored yet, so the proposal starts in the home folder.
    QCOMPARE(session.saveCalls[0].path, home() + QStringLiteral("/Yard") + QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd")) + QStringLiteral(".vyr"));
    QCOMPARE(session.saveCalls[0].filter, QStringLiteral("Morvikelund world (*.vyr)"));
    const auto frames = session.server.frames(Message::Command::ExportWorld);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].type, Message::Type::Request);
    // The request carries no data: the command alone asks for the current world.
    QCOMPARE(frames[0].dataSize, 0u);
    QCOMPARE(QSettings().value(QStringLiteral("export/path")).toString(), exports.path());
    QVERIFY(catcher.boxes.isEmpty());
    // the typed name alone is never written, and no temporary file is left
    QCOMPARE(QDir(exports.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
  }

  void exportProposesSafeName()
  {
    Session session;
    QVERIFY(session.connect());
    QSettings().setValue(QStringLiteral("export/path"), path(QStringLiteral("exports")));
    // The server may rename the world at any time, and the export has to use the new name. By the
    // rules above it turns into "____etc_cron.d_x", where the single dot stays.
    QVERIFY(session.server.pushChange(worldHandle, QStringLiteral("name"), QStringLiteral("../../etc/cron.d/x")));
    QTRY_COMPARE(session.window.world()->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("../../etc/cron.d/x"));
    session.action("export_world")->trigger(); // cancelled
    QCOMPARE(session.saveCalls.size(), 1);
    const QString proposed = session.saveCalls[0].path;
    const QString prefix = path(QStringLiteral("exports")) + QLatin1Char('/');
    QVERIFY2(proposed.startsWith(prefix), qPrintable(proposed));
    // Only the part after the folder is checked for slashes and double dots, as the folder's own
    // path contains slashes.
    const QString file = proposed.mid(prefix.size());
    QVERIFY2(!file.contains(QLatin1Char('/')) && !file.contains(QStringLiteral("..")), qPrintable(file));
    QCOMPARE(QFileInfo(proposed).absolutePath(), path(QStringLiteral("exports")));
    // cancelled: nothing stored anew, nothing sent
    QCOMPARE(QSettings().value(QStringLiteral("export/path")).toString(), path(QStringLiteral("exports")));
    QVERIFY(session.sync());
    QCOMPARE(session.server.count(Message::Command::ExportWorld), 0);
  }

  void exportFailureLeavesFileAlone_data()
  {
    QTest::addColumn<uint32_t>("errorCode");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("text");
    const QString invalid = QStringLiteral("The server's reply could not be read.");
    QTest::newRow("refused") << uint32_t(4000030) << false << QByteArray() << Error(4000030).toString();
    QTest::newRow("no payload") << uint32_t(0) << true << QByteArray() << invalid;
    // Two bytes are too few even for the length field, which takes four.
    QTest::newRow("truncated length") << uint32_t(0) << true << QByteArray("\x10\x00", 2) << invalid;
    // The length, lowest byte first, announces 100 bytes but only three follow. The literal is
    // split because "abc" would otherwise be read as more hex digits of the last escape.
    QTest::newRow("length beyond payload") << uint32_t(0) << true << QByteArray("\x64\x00\x00\x00" "abc", 7) << invalid;
    // The largest 32-bit length with three bytes behind it: adding an offset to it in 32 bits
    // would wrap around and could pass a bounds check.
    QTest::newRow("oversized length") << uint32_t(0) << true << QByteArray("\xff\xff\xff\xff" "abc", 7) << invalid;
  }

  // Whatever goes wrong with the reply, the file already at the chosen place must keep its old
  // content.
  void exportFailureLeavesFileAlone()
  {
    QFETCH(uint32_t, errorCode);
    QFETCH(bool, raw);
    QFETCH(QByteArray, payload);
    QFETCH(QString, text);
    Session session;
    QVERIFY(session.connect());
    session.exportError = errorCode;
    session.exportRaw = raw;
    session.exportPayload = payload;
    session.chosen = path(QStringLiteral("kept.vyr"));
    QVERIFY(writeFile(session.chosen, "the export of last week"));

    MessageBoxCatcher catcher;
    session.action("export_world")->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Export world failed"));
    QCOMPARE(catcher.boxes[0].text, text);
    QCOMPARE(catcher.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(readFile(session.chosen), QByteArray("the export of last week"));
  }

  void exportTargetNotWritable()
  {
    Session session;
    QVERIFY(session.connect());
    // The reply is valid here, so the failure can only come from the target path.
    session.exportPayload = "world";
    QVERIFY(writeFile(path(QStringLiteral("plainfile")), "x"));
    session.chosen = path(QStringLiteral("plainfile/inside.vyr")); // a folder that is a file
    MessageBoxCatcher catcher;
    session.action("export_world")->trigger();
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Export world failed"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Can't write to file %1.").arg(session.chosen));
    QCOMPARE(readFile(path(QStringLiteral("plainfile"))), QByteArray("x"));
  }

  //! The session ends while the save dialog is open: the export fails
  //! with a clear message, nothing is sent and no file is written.
  void exportConnectionLostWhileChoosing()
  {
    Session session;
    QVERIFY(session.connect());
    session.exportPayload = "world";
    const QString chosen = path(QStringLiteral("late.vyr"));
    bool lost = false;
    // Takes the place of the Session's own dialog function, so saveCalls stays empty in this test.
    // It refers to local variables, which is fine as long as it is called only from the trigger()
    // below.
    WorldFiles::setSaveFileDialog(
      [&](QWidget*, const QString&, const QString&, const QString&)
      {
        session.server.closeClient();
        // Runs the event loop as an open dialog would, so the window notices the loss before a
        // file name is returned.
        lost = QTest::qWaitFor([&]() { return !session.window.connection(); }, 10000);
        return chosen;
      });
    MessageBoxCatcher catcher;
    session.action("export_world")->trigger();
    // Makes sure the connection was really gone before the name came back; otherwise the checks
    // below would prove nothing.
    QVERIFY(lost);
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Export world failed"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("The connection to the server was lost."));
    QCOMPARE(session.server.count(Message::Command::ExportWorld), 0);
    QVERIFY(!QFile::exists(chosen));
  }

  void exportWithoutWorldAsksNothing()
  {
    Session session(true, false);
    QVERIFY(session.connect());
    QVERIFY(!session.window.world());
    QVERIFY(!session.action("export_world")->isEnabled());
    // Called directly because a disabled action can't be triggered. exportWorld has to check for a
    // world itself, before it opens any dialog.
    WorldFiles::exportWorld(session.window);
    QVERIFY(session.saveCalls.isEmpty());
    QVERIFY(session.sync());
    QCOMPARE(session.server.count(Message::Command::ExportWorld), 0);
  }
};

// Supplies main() with the application object. The moc output is included below because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(WorldFilesTest)
#include "tst_worldfiles.moc"
