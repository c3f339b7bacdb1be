/*
 * Drives the screenshot dialog and its helpers through Qt Test and checks the pictures, settings
 * and server messages that result. Tests of the runner hand run() a queue of steps and let the
 * event loop deliver the ticks, watching the status label for progress. Tests of the script take
 * single steps out of script() by position and call them directly, against a test server where
 * messages matter. Picture tests call the save methods themselves and then list and load the files
 * written. Settings and the language are shared by all tests through QSettings and singletons, so
 * init() resets those the dialog depends on before each one.
 */
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "boardfixture.hpp"
#include "filesbelow.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/generalsettings.hpp"
#include "modalboxes.hpp"
#include "requestserver.hpp"
#include "requestserverwindow.hpp"
#include "shell/boardsubwindow.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/subwindow.hpp"
#include "tools/screengrab.hpp"
#include "tools/screenshotdialog.hpp"
#include "tools/screenshotsettings.hpp"

namespace {

//! Steps of the tests that do not time the runner.
constexpr int shortInterval = 10;

//! Counts the timer events an object receives.
class TimerEventCounter : public QObject
{
public:
  // The watched object is not owned. Timer events of all its timers are counted together, so a
  // test should compare two readings of count instead of relying on its absolute value.
  explicit TimerEventCounter(QObject* watched)
  {
    watched->installEventFilter(this);
  }
  int count = 0;

protected:
  // Returning false lets the event travel on to the watched object. Returning true would swallow
  // the ticks and the dialog under test would stand still.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override
  {
    if(event->type() == QEvent::Timer)
      ++count;
    return false;
  }
};

// A sub-window without an object, enough to be found by key.
class PlainSubWindow : public SubWindow
{
public:
  // The type passed here is independent of the key the window is registered under, which lets
  // getSubWindow() show that the lookup goes by key.
  explicit PlainSubWindow(SubWindowType type)
    : SubWindow(type)
  {
  }

protected:
  QWidget* createWidget(const ObjectPtr&) override { return new QWidget(); }
};

//! Answers the folder dialogs that open while it lives with folder, or
//! cancels them for an empty one.
ModalCloser<QFileDialog> answerFolderDialog(const QString& folder)
{
  // The result must be kept in a variable while the dialog may open, because the answer is given
  // only during its lifetime. The lambda holds its own copy of folder, so the caller's string may
  // be a temporary.
  return ModalCloser<QFileDialog>([folder](QFileDialog& dialog)
    {
      // An empty folder stands for the user pressing Cancel.
      if(folder.isEmpty())
        return dialog.reject();
      // The folder is both entered and selected, so that the accepted dialog reports this folder
      // as its choice.
      dialog.setDirectory(folder);
      dialog.selectFile(folder);
      static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
}

//! A folder for pictures worth a look, emptied first.
QDir reviewFolder(const QString& name)
{
  // The folder lies below MORV_TEST_OUTPUT if that variable is set, else below the temporary
  // folder: "icons" gives ".../screenshot-icons". Unlike a QTemporaryDir it stays after the test.
  // Whatever it held is deleted first, since a leftover picture would upset the file counts the
  // tests compare.
  QDir dir(qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/screenshot-") + name);
  dir.removeRecursively();
  dir.mkpath(QStringLiteral("."));
  return dir;
}

}

// Qt Test runs the private slots in the order they are declared, and init() before each test
// function and each data row. A slot whose name ends in _data is no test itself but supplies the
// rows for the slot of the same name without the ending.
class ScreenShotDialogTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void init()
  {
    // Removing the group also removes the keys below it, such as the output directory that
    // startQueuesScript() leaves behind and startCancelled() expects to be absent.
    QSettings().remove(QStringLiteral("ScreenshotCreator"));
    // languageFolder() leaves its last language set, and the language decides the folder below
    // docs, so later tests would look for docs/en in vain without this.
    GeneralSettings::instance().language.setValue(QStringLiteral("en-us"));
  }

  void construction()
  {
    MainWindow window;
    ScreenShotDialog dialog(window);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Screenshot creator"));
    QCOMPARE(window.baseTitle(), QStringLiteral("Morvikelund"));
    QVERIFY(dialog.startButton()->isEnabled());
    QCOMPARE(dialog.startButton()->text(), QStringLiteral("Start"));
    QVERIFY(dialog.statusLabel()->text().isEmpty());
    QVERIFY(!dialog.isRunning());
    // The number of steps is tied to other tests: startQueuesScript() expects "0 / 46", and
    // editModeSteps() and exampleLayoutEdits() pick steps by index. Adding or removing a step
    // means checking all of them.
    QCOMPARE(dialog.script().size(), 46u);
    QCOMPARE(dialog.stepInterval(), 500);
  }

  // Each tick runs the front step; a step that is not done stays in front.
  // The one run at the real interval: five ticks until the last step is done.
  void stepRunner()
  {
    MainWindow window;
    ScreenShotDialog dialog(window);
    QCOMPARE(dialog.stepInterval(), ScreenShotDialog::defaultStepInterval);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QStringList seen; // label text at each call, tagged with the step
    // Step b compares before it decrements: its calls see 2, 1 and 0, and only the third returns
    // true. With one call each for a and c that makes five ticks.
    int waits = 2;
    std::deque<ScreenShotDialog::Step> steps;
    // The steps hold references to seen, waits and dialog, so these locals have to outlive the
    // run. The label is read inside the step to show that progress is updated only after a step is
    // done.
    steps.emplace_back([&]() { seen.append(QStringLiteral("a ") + dialog.statusLabel()->text()); return true; });
    steps.emplace_back([&]() { seen.append(QStringLiteral("b ") + dialog.statusLabel()->text()); return waits-- == 0; });
    steps.emplace_back([&]() { seen.append(QStringLiteral("c ") + dialog.statusLabel()->text()); return true; });
    QElapsedTimer elapsed;
    elapsed.start();
    dialog.run(QDir(dir.path()), std::move(steps));

    // run() only queues the steps and returns. No event loop has turned since, so the state seen
    // here is the one before the first tick.
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("0 / 3"));
    QCOMPARE(dialog.progressBar()->maximum(), 3);
    QVERIFY(!dialog.startButton()->isEnabled());
    QVERIFY(dialog.isRunning());
    QVERIFY(seen.isEmpty()); // nothing runs before the first tick

    // The QTRY macros process events while they wait, which is what lets the dialog's timer fire
    // at all.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.statusLabel()->text(), QStringLiteral("3 / 3"), 10000);
    // a coarse timer may fire up to 5 % early
    QCOMPARE_GE(elapsed.elapsed(), 5 * ScreenShotDialog::defaultStepInterval * 95 / 100);
    // The run is not over with its last step: "3 / 3" is shown while the dialog still counts as
    // running, and "Done!" follows later.
    QVERIFY(dialog.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(dialog.statusLabel()->text(), QStringLiteral("Done!"), 2000);
    QVERIFY(!dialog.isRunning());
    // The label stays at "1 / 3" through all three calls of b, since a waiting step adds nothing
    // to the progress.
    QCOMPARE(seen, (QStringList{QStringLiteral("a 0 / 3"), QStringLiteral("b 1 / 3"), QStringLiteral("b 1 / 3"), QStringLiteral("b 1 / 3"), QStringLiteral("c 2 / 3")}));
    QCOMPARE(dialog.progressBar()->value(), 3);
    // The start button stays disabled after a finished run, in contrast to a cancelled start,
    // which leaves it enabled.
    QVERIFY(!dialog.startButton()->isEnabled());
  }

  void languageFolder_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    // Only the first part of the language code names the folder: "en-us" gives docs/en and "de-de"
    // gives docs/de.
    QTest::newRow("default") << QStringLiteral("en-us") << QStringLiteral("docs/en/assets/images/getting-started/train-general.png");
    QTest::newRow("german") << QStringLiteral("de-de") << QStringLiteral("docs/de/assets/images/getting-started/train-general.png");
  }

  void languageFolder()
  {
    QFETCH(QString, language);
    QFETCH(QString, file);
    GeneralSettings::instance().language.setValue(language);
    MainWindow window;
    ScreenShotDialog dialog(window);
    dialog.setStepInterval(shortInterval);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QWidget widget;
    widget.resize(120, 80);
    std::deque<ScreenShotDialog::Step> steps;
    steps.emplace_back([&]()
      {
        // The path is relative to the manual's image folder. The dialog puts the output directory
        // and docs/<language>/assets/images/ in front of it and creates the folders in between.
        dialog.saveWidgetImage(&widget, QStringLiteral("getting-started/train-general.png"));
        return true;
      });
    dialog.run(QDir(dir.path()), std::move(steps));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.statusLabel()->text(), QStringLiteral("Done!"), 5000);
    // Comparing the whole list also proves that nothing else was written, for instance a second
    // copy under another language.
    QCOMPARE(filesBelow(QDir(dir.path())), QStringList{file});
    QCOMPARE(QImage(QDir(dir.path()).filePath(file)).size(), QSize(120, 80));
  }

  // A run does not claim success when pictures could not be written.
  void unwrittenFilesReported()
  {
    MainWindow window;
    ScreenShotDialog dialog(window);
    dialog.setStepInterval(shortInterval);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // a file where the manual's folder should go
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("docs")));
    // Opening for writing creates the file. With a plain file named docs in place, no folder
    // docs/en can be made, so both saves below fail on any platform, without needing file
    // permissions.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QWidget widget;
    widget.resize(10, 10);
    std::deque<ScreenShotDialog::Step> steps;
    steps.emplace_back([&]()
      {
        dialog.saveWidgetImage(&widget, QStringLiteral("lua/lua-script-editor.png"));
        dialog.saveWidgetImage(&widget, QStringLiteral("lua/lua-script-list-empty.png"));
        // The step reports itself done although both saves failed. Failures are collected by the
        // dialog and do not hold up the run.
        return true;
      });
    dialog.run(QDir(dir.path()), std::move(steps));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isRunning(), 5000);
    // The message names the folder of each failed picture, not its file name, and does not merge
    // equal folders: two failures in lua/ give two lines.
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Done, but not written:\ndocs/en/assets/images/lua/\ndocs/en/assets/images/lua/"));
    QCOMPARE(dialog.failures().size(), 2);
  }

  void startCancelled()
  {
    MainWindow window;
    ScreenShotDialog dialog(window);
    // The variable looks unused but has to live until start() returns, as start() opens the folder
    // dialog and waits for its answer.
    const auto answer = answerFolderDialog(QString());
    dialog.start();
    QVERIFY(!dialog.isRunning());
    QVERIFY(dialog.startButton()->isEnabled());
    QVERIFY(dialog.statusLabel()->text().isEmpty());
    // init() removed this key, so its absence shows that a cancelled dialog stores no folder.
    QVERIFY(!QSettings().contains(QStringLiteral("ScreenshotCreator/OutputDirectory")));
  }

  // Without a connection the script waits on its first step.
  void startQueuesScript()
  {
    MainWindow window;
    ScreenShotDialog dialog(window);
    dialog.setStepInterval(shortInterval);
    // Installed before start(), so that it is in place when the dialog's timer begins to fire.
    TimerEventCounter ticks(&dialog);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto answer = answerFolderDialog(dir.path());
    dialog.start();
    QVERIFY(dialog.isRunning());
    // Compared as QDir and not as text, so that two spellings of the same folder count as equal.
    QCOMPARE(QDir(QSettings().value(QStringLiteral("ScreenshotCreator/OutputDirectory")).toString()), QDir(dir.path()));
    QCOMPARE(dialog.outputDirectory(), QDir(dir.path()));
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("0 / 46"));
    QVERIFY(!dialog.startButton()->isEnabled());
    // three more ticks, each of them on the first step
    const int before = ticks.count;
    // The wait is for ticks and not for a time span, so a slow machine cannot end it before the
    // first step has been tried again.
    QTRY_VERIFY(ticks.count >= before + 3);
    QCOMPARE(dialog.progressBar()->value(), 0);
    QVERIFY(filesBelow(QDir(dir.path())).isEmpty());
  }

  // The edit-mode steps switch the world's edit mode as a click on the
  // action does, not only its check mark.
  void editModeSteps()
  {
    RequestServerWindow session;
    // The property is added before connecting and starts as false, which is why the first
    // editOff() finds nothing to do.
    session.world.object(2)->add(ItemDescription::property(QStringLiteral("edit"), ValueType::Boolean, false));
    QVERIFY(session.connect());
    QTRY_VERIFY(session.window.world() && session.window.worldEditAction()->isEnabled());
    ScreenShotDialog dialog(session.window);
    // The deque is kept in a local because editOff and editOn are references into it. Indexes 20
    // and 25 are positions in the script and shift when a step is inserted before them.
    std::deque<ScreenShotDialog::Step> steps = dialog.script();
    const ScreenShotDialog::Step& editOff = steps[20];
    const ScreenShotDialog::Step& editOn = steps[25];

    QVERIFY(editOff()); // already off: nothing to send
    // each is done once the server's echo is in, and sends once
    QVERIFY(!editOn());
    QVERIFY(session.window.worldEditAction()->isChecked());
    // The step is called again and again while the echo is awaited. The repeated calls must not
    // send the property again, which the count of two writes at the end confirms.
    QTRY_VERIFY(editOn());
    QVERIFY(session.world.object(2)->item(QStringLiteral("edit"))->value.toBool());
    QVERIFY(!editOff());
    QVERIFY(!session.window.worldEditAction()->isChecked());
    QTRY_VERIFY(editOff());
    QVERIFY(!session.world.object(2)->item(QStringLiteral("edit"))->value.toBool());

    QStringList writes;
    const auto record = [&session, &writes]()
    {
      // QTRY_COMPARE evaluates record() repeatedly, so the list is rebuilt from all frames each
      // time. Without the clear, earlier frames would be counted twice.
      writes.clear();
      for(const auto& frame : session.server.frames(Message::Command::SetProperty))
      {
        auto message = frame.message();
        // The reads must follow the order in the message: handle, name, value type, value. The
        // value byte is read only if the type is Boolean, so another type is recorded as 0.
        const auto handle = message->read<uint32_t>();
        const QString name = QString::fromLatin1(message->read<QByteArray>());
        const bool value = message->read<ValueType>() == ValueType::Boolean && message->read<uint8_t>();
        writes.append(QStringLiteral("%1:%2=%3").arg(handle).arg(name).arg(int(value)));
      }
      return writes;
    };
    QTRY_COMPARE(record().size(), 2);
    // Exactly one write for each switch, in order: object 2 gets true, then false.
    QCOMPARE(writes, (QStringList{QStringLiteral("2:edit=1"), QStringLiteral("2:edit=0")}));
  }

  void frameInScreenPicture_data()
  {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("screenOrigin");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("cut");
    // The expected cut is the frame's position less the screen's origin, with position and size
    // then multiplied by the ratio. For the fractional row: (100, 1180) less (0, 1080) is (100,
    // 100), times 1.25 is (125, 125), and 640 x 480 becomes 800 x 600.
    QTest::newRow("primary screen") << QRect(50, 50, 1024, 768) << QPoint(0, 0) << 1.0 << QRect(50, 50, 1024, 768);
    QTest::newRow("screen on the right") << QRect(1970, 40, 400, 300) << QPoint(1920, 0) << 1.0 << QRect(50, 40, 400, 300);
    // A screen left of the primary one has a negative origin, and subtracting it must still give a
    // position inside the picture: -1200 less -1280 is 80.
    QTest::newRow("screen on the left") << QRect(-1200, 100, 400, 300) << QPoint(-1280, 0) << 1.0 << QRect(80, 100, 400, 300);
    QTest::newRow("high density") << QRect(10, 20, 300, 200) << QPoint(0, 0) << 2.0 << QRect(20, 40, 600, 400);
    QTest::newRow("second screen, fractional ratio") << QRect(100, 1180, 640, 480) << QPoint(0, 1080) << 1.25 << QRect(125, 125, 800, 600);
    QTest::newRow("left screen, high density") << QRect(-1200, 100, 400, 300) << QPoint(-1280, 0) << 1.5 << QRect(120, 150, 600, 450);
  }

  // Where a window's frame lies in the picture of its whole screen.
  void frameInScreenPicture()
  {
    QFETCH(QRect, frame);
    QFETCH(QPoint, screenOrigin);
    QFETCH(qreal, ratio);
    QFETCH(QRect, cut);
    QCOMPARE(ScreenGrab::frameInScreenPicture(frame, screenOrigin, ratio), cut);
  }

  // The screenshot mode's settings are a copy of the user's: read as they
  // are, written elsewhere, and the user's file is as it was afterwards.
  void screenshotSettingsCopy()
  {
    const QString key = QStringLiteral("mainwindow/geometry");
    const QString userFile = QSettings().fileName();
    // The temporary QSettings is destroyed at the end of the statement and writes its change to
    // the file, so the bytes read next already contain the key.
    QSettings().setValue(key, QByteArray("the user's"));
    QFile file(userFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(!before.isEmpty());

    QString copy;
    {
      // While this object lives, a default constructed QSettings uses the copy. The inner block
      // ends that state, and settings, declared later, is destroyed before it.
      ScreenShotSettings isolated;
      copy = isolated.fileName();
      QVERIFY(copy != userFile);
      QSettings settings;
      QCOMPARE(settings.fileName(), copy);
      QCOMPARE(settings.value(key).toByteArray(), QByteArray("the user's"));
      settings.setValue(key, QByteArray("the screenshot mode's"));
      settings.setValue(QStringLiteral("ScreenshotCreator/OutputDirectory"), QDir::tempPath());
      // Changes are held in memory at first. Without sync() the file opened next might not contain
      // the new value yet.
      settings.sync();
      QFile written(copy);
      QVERIFY(written.open(QIODevice::ReadOnly));
      QVERIFY(written.readAll().contains("the screenshot mode's"));
      QCOMPARE(QSettings().value(key).toByteArray(), QByteArray("the screenshot mode's"));
    }
    QCOMPARE(QSettings().fileName(), userFile);
    QCOMPARE(QSettings().value(key).toByteArray(), QByteArray("the user's"));
    // The file was closed after the first read, so opening it again starts at the beginning. The
    // comparison is of raw bytes and would also catch an added key.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // the copy goes with its folder
    QVERIFY(!QFile::exists(copy));
  }

  void getSubWindow_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("id");
    // The type is carried as an int so that the last row can pass 7, for which the expected key
    // has nothing before the slash: "/x".
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("found");
    QTest::newRow("board") << QStringLiteral("board/board_1") << QStringLiteral("board_1") << int(SubWindowType::Board) << true;
    QTest::newRow("object") << QStringLiteral("object/world.interfaces") << QStringLiteral("world.interfaces") << int(SubWindowType::Object) << true;
    QTest::newRow("throttle") << QStringLiteral("throttle/train_1") << QStringLiteral("train_1") << int(SubWindowType::Throttle) << true;
    // The two rows with false differ from the registered key in one part only, the type or the id,
    // so each shows that both parts are needed for a match.
    QTest::newRow("other type") << QStringLiteral("object/train_1") << QStringLiteral("train_1") << int(SubWindowType::Throttle) << false;
    QTest::newRow("other id") << QStringLiteral("board/board_1") << QStringLiteral("board_2") << int(SubWindowType::Board) << false;
    QTest::newRow("unknown type") << QStringLiteral("/x") << QStringLiteral("x") << 7 << true;
  }

  void getSubWindow()
  {
    QFETCH(QString, key);
    QFETCH(QString, id);
    QFETCH(int, type);
    QFETCH(bool, found);
    MainWindow window;
    ScreenShotDialog dialog(window);
    // The window is created as Object in every row, yet the board and throttle rows expect it to
    // be found: the lookup compares the key, not the window's own type.
    auto* subWindow = new PlainSubWindow(SubWindowType::Object);
    window.addSubWindow(key, subWindow);
    QCOMPARE(dialog.getSubWindow(id, static_cast<SubWindowType>(type)), found ? subWindow : nullptr);
  }

  void tileImages_data()
  {
    QTest::addColumn<bool>("drawState");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
  }

  void tileImages()
  {
    QFETCH(bool, drawState);
    auto& setting = BoardSettings::instance().turnoutDrawState;
    setting.setValue(drawState);

    MainWindow window;
    ScreenShotDialog dialog(window);
    // The data tag is part of the folder name, so the rows "off" and "on" keep their pictures side
    // by side.
    const QDir dir = reviewFolder(QStringLiteral("tiles-") + QString::fromLatin1(QTest::currentDataTag()));
    // A run without steps only tells the dialog where to write. The pictures are then saved by a
    // direct call, without waiting for ticks.
    dialog.run(dir, {});
    dialog.saveTileImages();

    // The user's setting must come out of saveTileImages() as it went in, whichever value it had.
    QCOMPARE(setting.value(), drawState);
    QVERIFY(dialog.failures().isEmpty());
    const QStringList files = filesBelow(dir);
    QCOMPARE(files.size(), 64);
    QVERIFY(files.contains(QStringLiteral("overrides/assets/images/board/tiles/light/rail/straight.png")));
    QVERIFY(files.contains(QStringLiteral("overrides/assets/images/board/tiles/dark/misc/switch.png")));

    const QString base = dir.filePath(QStringLiteral("overrides/assets/images/board/tiles/"));
    for(const QString& file : files)
      QCOMPARE(QImage(dir.filePath(file)).size(), QSize(24, 24));
    // the block lies horizontal
    const QImage blockImage(base + QStringLiteral("light/rail/block.png"));
    // Grows into the bounding box of all pixels that are not fully transparent. It starts as a
    // null rectangle, which adds nothing when united with a pixel's, so an empty picture leaves it
    // at width 0 and fails the check below.
    QRect painted;
    for(int y = 0; y < blockImage.height(); y++)
      for(int x = 0; x < blockImage.width(); x++)
        if(qAlpha(blockImage.pixel(x, y)) != 0)
          painted |= QRect(x, y, 1, 1);
    QVERIFY2(painted.width() > painted.height(), qPrintable(QStringLiteral("%1x%2").arg(painted.width()).arg(painted.height())));
    // each scheme paints its own colours
    QVERIFY(QImage(base + QStringLiteral("light/rail/straight.png")) != QImage(base + QStringLiteral("dark/rail/straight.png")));
  }

  // The example layout goes to the board of window "board_1" in one tick.
  void exampleLayoutEdits()
  {
    // Declared first and so destroyed last, after the window whose sub-window shows f.board.
    BoardFixture f;
    using I = ItemDescription;
    ObjectDescription& board = f.describeBoard(BoardExtent{0, 0, 1, 1});
    // The board's description needs both methods with these argument lists, as the layout step
    // calls them on it.
    board.add(I::method(QStringLiteral("add_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Enum, ValueType::String, ValueType::Boolean}));
    board.add(I::method(QStringLiteral("resize_tile"), ValueType::Boolean, {ValueType::Integer, ValueType::Integer, ValueType::Integer, ValueType::Integer}));
    QVERIFY(f.open());

    MainWindow window;
    ScreenShotDialog dialog(window);
    // The step is copied, because the deque returned by script() is gone at the end of this
    // statement.
    ScreenShotDialog::Step drawLayout = dialog.script()[36];
    QVERIFY(!drawLayout()); // no board window yet
    window.addSubWindow(QStringLiteral("board/board_1"), BoardSubWindow::create(f.board));
    // once the board's window has what it asked for; a step is called until
    // it is done, never once more
    QVERIFY(QTest::qWaitFor([&drawLayout]() { return drawLayout(); }, 10000));
    // The calls are counted on the server's side, so this exchange comes before the frames are
    // read.
    QVERIFY(f.session.roundTrip());

    using Call = RequestServer::Call;
    QList<Call> calls;
    for(const auto& frame : f.session.server.frames(Message::Command::CallMethod))
      calls.append(RequestServer::decode(frame));
    QCOMPARE(calls.size(), 43);
    // Drops the type stored with each argument and keeps the values, so a call can be compared
    // with a plain list.
    auto values = [](const Call& call)
    {
      QVariantList list;
      for(const auto& [type, value] : call.arguments)
        list.append(value);
      return list;
    };
    QStringList names;
    for(const Call& call : calls)
      names.append(call.name);
    QCOMPARE(names.count(QStringLiteral("resize_tile")), 6);
    // The first seven calls contain no resize, so calls[7] below is the first one. With six
    // resizes among 43 calls, 37 others remain.
    QCOMPARE(names.indexOf(QStringLiteral("resize_tile")), 7);
    QCOMPARE(values(calls[0]), (QVariantList{qint64(0), qint64(2), qint64(0), QStringLiteral("board_tile.rail.straight"), false}));
    QCOMPARE(values(calls[3]), (QVariantList{qint64(2), qint64(0), qint64(2), QStringLiteral("board_tile.rail.turnout_right_45"), false}));
    QCOMPARE(values(calls[7]), (QVariantList{qint64(5), qint64(0), qint64(5), qint64(1)}));
    QCOMPARE(values(calls[15]), (QVariantList{qint64(14), qint64(3), qint64(1), qint64(5)}));
    QCOMPARE(values(calls[38]), (QVariantList{qint64(4), qint64(9), qint64(6), QStringLiteral("board_tile.rail.buffer_stop"), false}));
    QCOMPARE(values(calls[42]), (QVariantList{qint64(11), qint64(9), qint64(7), QStringLiteral("board_tile.rail.curve_45"), false}));
    window.mdiArea()->closeAllSubWindows();
  }

  void iconImages()
  {
    MainWindow window;
    ScreenShotDialog dialog(window);
    const QDir dir = reviewFolder(QStringLiteral("icons"));
    dialog.run(dir, {});
    dialog.saveIconImages();
    const QStringList files = filesBelow(dir);
    // The count is not a plain doubling for two schemes: circle/add.png is expected for dark only,
    // while train.png exists for light, as the next checks show.
    QCOMPARE(files.size(), 40);
    QVERIFY(files.contains(QStringLiteral("overrides/assets/images/icons/dark/circle/add.png")));
    QVERIFY(!files.contains(QStringLiteral("overrides/assets/images/icons/light/circle/add.png")));
    QVERIFY(files.contains(QStringLiteral("overrides/assets/images/icons/light/train.png")));
    for(const QString& file : files)
      QCOMPARE(QImage(dir.filePath(file)).size(), QSize(24, 24));
    QVERIFY(dialog.failures().isEmpty());
  }
};

// Generates main() with an application object, which the widgets need. The moc file is included
// afterwards because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ScreenShotDialogTest)
#include "tst_screenshotdialog.moc"
