#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <filesystem>

#include "demowindow.hpp"
#include "filesbelow.hpp"
#include "demoitems.hpp"
#include "demoworld.hpp"
#include "foundation/locale.hpp"
#include "lists/listwidget.hpp"
#include "lists/stackedobjectlistwidget.hpp"
#include "lists/tablewidget.hpp"
#include "lists/throttleobjectlistwidget.hpp"
#include "mirror/board.hpp"
#include "mirror/objectproperty.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"
#include "shell/subwindow.hpp"
#include "tools/screenshotdialog.hpp"
#include "tools/screenshotsettings.hpp"

namespace {

constexpr int runTimeout = 90000;
//! Steps of the whole run: the steps wait for what they act on, not for the clock.
constexpr int shortInterval = 20;

QByteArray fileContents(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! More than a flat fill: a picture shows something.
int colourCount(const QImage& image)
{
  QSet<QRgb> colours;
  for(int y = 0; y < image.height() && colours.size() < 16; y += 3)
    for(int x = 0; x < image.width(); x += 3)
      colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

//! The demo in the main window and a dialog whose steps a test calls one by
//! one, as the runner's ticks would, with the pictures going to a folder of
//! their own.
struct StepSession
{
  DemoWindow d;
  ScreenShotDialog dialog{d.window};
  QTemporaryDir dir;
  std::deque<ScreenShotDialog::Step> steps;

  // the windows go before the session, so that no workspace keeps them
  ~StepSession() { d.window.mdiArea()->closeAllSubWindows(); }

  bool start()
  {
    d.window.resize(1024, 768);
    d.window.show();
    if(!dir.isValid() || !QTest::qWaitForWindowExposed(&d.window) || !d.start())
      return false;
    dialog.run(QDir(dir.path()), {});
    steps = dialog.script();
    return true;
  }

  Connection& connection() { return *d.window.connection(); }
  //! Runs step number n of the script once.
  bool step(int n) { return steps.at(static_cast<size_t>(n - 1))(); }
  //! Runs the step until it is done, as the ticks do; never once more.
  bool completes(int n) { return QTest::qWaitFor([this, n]() { return step(n); }, 10000); }
  //! The step returns false on calls, the server's answers in between included.
  bool waits(int n, int calls = 3)
  {
    for(int i = 0; i < calls; ++i)
    {
      if(step(n))
        return false;
      // whatever the server sends for the step is in
      if(!TestSession::roundTrip(connection()))
        return false;
    }
    return true;
  }
  QString picturePath(const QString& name) const { return QDir(dir.path()).filePath(QStringLiteral("docs/en/assets/images/") + name); }
  bool pictureWritten(const QString& name) const { return QFile::exists(picturePath(name)); }
};

}

// The whole script against the demo server, as the screenshot mode runs it:
// from the loaded demo layout to a new world with its interface, vehicle,
// train, board, turnout and script, every picture and image written.
class ScreenShotScriptTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, true);
  }

  // A user's settings, of a window in its own size, are as they were after
  // a run: the run keeps its window and workspace elsewhere. The train comes
  // late, as from a slow server, and its throttle still gets its size.
  void wholeRunAgainstTheDemo()
  {
    const QString userFile = QSettings().fileName();
    {
      MainWindow normal;
      normal.resize(700, 500);
      normal.show();
      QVERIFY(QTest::qWaitForWindowExposed(&normal));
      normal.close();
    }
    const QByteArray before = fileContents(userFile);
    QVERIFY(!before.isEmpty());
    {
      // as the screenshot mode starts
      ScreenShotSettings isolated;
      QVERIFY(isolated.fileName() != userFile);
      runWholeScript();
      if(QTest::currentTestFailed())
        return;
    }
    QCOMPARE(fileContents(userFile), before);
    MainWindow next;
    QCOMPARE(next.normalGeometry().size(), QSize(700, 500));
  }

  void closeWorldStep_data()
  {
    QTest::addColumn<bool>("loaded");
    QTest::newRow("world loaded") << true;
    QTest::newRow("no world") << false;
  }

  // Step 2 closes the world through the close-world action, once per call
  // until it is gone; without a world it is done at once.
  void closeWorldStep()
  {
    QFETCH(bool, loaded);
    StepSession s;
    QVERIFY(s.start());
    if(!loaded)
    {
      s.connection().rootObject()->callMethod(QStringLiteral("close_world"));
      QTRY_VERIFY(!s.d.window.world());
    }
    const auto closes = [&s]() { return s.d.demo.requests().calls(QStringLiteral("close_world")).size(); };
    const qsizetype before = closes();
    int waited = 0;
    QVERIFY(QTest::qWaitFor([&]() { return s.step(2) || (++waited, false); }, 10000));
    QVERIFY(!s.d.window.world());
    // every call that found the world sent one close, and no more came
    QVERIFY(fetchDemoObject(s.connection(), QStringLiteral("morvikelund.world_list")));
    QCOMPARE(closes() - before, qsizetype(waited));
    QCOMPARE(waited > 0, loaded);
  }

  void interfaceStep_data()
  {
    QTest::addColumn<int>("classCount");
    QTest::newRow("five classes and more") << 8;
    QTest::newRow("four classes") << 4;
  }

  // Step 12 photographs the interface list and creates an interface of the
  // fifth class its create menu offers; with fewer entries it waits.
  void interfaceStep()
  {
    QFETCH(int, classCount);
    StepSession s;
    QVERIFY(s.start());
    QVERIFY(openNewDemoWorld(s.connection()));
    auto* list = s.d.demo.world().findById(QStringLiteral("world.interfaces"));
    QVERIFY(list);
    for(auto& attribute : list->item(QStringLiteral("create"))->attributes)
      if(attribute.name == AttributeName::ClassList)
        attribute.value = attribute.value.toList().mid(0, classCount);

    QVERIFY(s.waits(12)); // no window yet
    QVERIFY(s.step(11)); // the Hardware menu's interfaces entry
    SubWindow* window = nullptr;
    QTRY_VERIFY((window = s.dialog.getSubWindow(QStringLiteral("world.interfaces"), SubWindowType::Object)));
    const QString picture = QStringLiteral("interface/interface-list-empty.png");
    if(classCount < 5)
    {
      // the list and its menu are there, the fifth class is not: the wizard
      // entry in its place is no class
      const auto menuEntries = [window]()
      {
        for(QWidget* child : window->findChildren<QWidget*>())
          if(auto* list = dynamic_cast<StackedObjectListWidget*>(child); list && list->createMenu())
            return static_cast<int>(list->createMenu()->actions().size());
        return 0;
      };
      QTRY_VERIFY(menuEntries() > 4);
      QVERIFY(s.waits(12, 4));
      QVERIFY(!s.pictureWritten(picture));
      QVERIFY(s.d.demo.demoWorld().listEntries(QStringLiteral("world.interfaces")).isEmpty());
      return;
    }
    QVERIFY(s.completes(12));
    QCOMPARE(window->geometry(), QRect(10, 10, 400, 300));
    QVERIFY(s.pictureWritten(picture));
    QTRY_COMPARE(s.d.demo.demoWorld().listEntries(QStringLiteral("world.interfaces")), QStringList{QStringLiteral("loconet_1")});
  }

  void trainStep_data()
  {
    QTest::addColumn<bool>("withAdd");
    QTest::newRow("vehicle list can add") << true;
    QTest::newRow("vehicle list without add") << false;
  }

  // Step 19 photographs the train's two tabs and adds the vehicle to its
  // list; without the list's "add" it waits.
  void trainStep()
  {
    QFETCH(bool, withAdd);
    StepSession s;
    QVERIFY(s.start());
    QVERIFY(openNewDemoWorld(s.connection()));
    QCOMPARE(createDemoEntry(s.connection(), QStringLiteral("world.rail_vehicles"), QStringLiteral("vehicle.rail.locomotive")), QStringLiteral("vehicle_1"));
    QCOMPARE(createDemoEntry(s.connection(), QStringLiteral("world.trains")), QStringLiteral("train_1"));
    if(!withAdd)
      s.d.demo.world().findById(QStringLiteral("train_1.vehicles"))->items.removeIf([](const ItemDescription& item) { return item.name == QLatin1String("add"); });

    QVERIFY(s.waits(19)); // no window yet
    s.d.window.showObject(QStringLiteral("train_1"), SubWindowType::Object);
    SubWindow* window = nullptr;
    QTRY_VERIFY((window = s.dialog.getSubWindow(QStringLiteral("train_1"), SubWindowType::Object)));
    if(!withAdd)
    {
      // the vehicle list holds its object: only the method is missing
      const auto vehicleList = [window]() -> ListWidget*
      {
        for(QWidget* child : window->findChildren<QWidget*>())
          if(auto* list = dynamic_cast<ListWidget*>(child))
            return list;
        return nullptr;
      };
      QTRY_VERIFY(vehicleList() && vehicleList()->object());
      QVERIFY(s.waits(19, 5));
      QVERIFY(!s.pictureWritten(QStringLiteral("getting-started/train-general.png")));
      return;
    }
    QVERIFY(s.completes(19));
    QCOMPARE(window->geometry(), QRect(400, 10, 400, 400));
    QVERIFY(s.pictureWritten(QStringLiteral("getting-started/train-general.png")));
    QVERIFY(s.pictureWritten(QStringLiteral("getting-started/train-vehicles.png")));
    QTRY_COMPARE(s.d.demo.demoWorld().listEntries(QStringLiteral("train_1.vehicles")), QStringList{QStringLiteral("vehicle_1")});
    // step 20 closes the window
    QVERIFY(s.step(20));
    QTRY_VERIFY(!s.dialog.getSubWindow(QStringLiteral("train_1"), SubWindowType::Object));
  }

  void throttleStep_data()
  {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("opens");
    QTest::newRow("train list") << 0 << true;
    QTest::newRow("rail vehicle list") << 1 << false;
  }

  // Step 22 opens a throttle for the train list's first row and closes the
  // trains window; on a list without a throttle it waits.
  void throttleStep()
  {
    QFETCH(int, tab);
    QFETCH(bool, opens);
    StepSession s;
    QVERIFY(s.start());
    QVERIFY(s.waits(22)); // no trains window
    QVERIFY(s.step(14)); // the Objects menu's trains entry
    QTRY_VERIFY(s.d.window.trainsWindow());
    auto* tabs = qobject_cast<QTabWidget*>(s.d.window.trainsWindow()->widget());
    QVERIFY(tabs);
    tabs->setCurrentIndex(tab);
    if(!opens)
    {
      QVERIFY(s.waits(22));
      QVERIFY(s.d.window.trainsWindow());
      QVERIFY(!s.dialog.getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle));
      return;
    }
    // the first row of the demo's train list, once the table shows it
    QCOMPARE(s.d.demo.demoWorld().listEntries(QStringLiteral("world.trains")).value(0), QStringLiteral("train_1"));
    const auto firstRow = [tabs]()
    {
      for(QWidget* child : tabs->currentWidget()->findChildren<QWidget*>())
        if(auto* list = dynamic_cast<ThrottleObjectListWidget*>(child); list && list->tableWidget() && list->tableWidget()->model())
          return list->tableWidget()->model()->index(0, 0).data().toString();
      return QString();
    };
    QTRY_COMPARE(firstRow(), QStringLiteral("train_1"));
    QVERIFY(s.completes(22));
    QTRY_VERIFY(s.dialog.getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle));
    QTRY_VERIFY(!s.d.window.trainsWindow());
  }

  // Steps 23 to 25 place, photograph and acquire the throttle once its
  // train is in: the train's arrival gives the window its default size.
  void throttleStepsWaitForTheTrain()
  {
    StepSession s;
    QVERIFY(s.start());
    QVERIFY(s.step(14)); // the Objects menu's trains entry
    QTRY_VERIFY(s.d.window.trainsWindow());
    auto* tabs = qobject_cast<QTabWidget*>(s.d.window.trainsWindow()->widget());
    QVERIFY(tabs);
    const auto firstRow = [tabs]()
    {
      for(QWidget* child : tabs->currentWidget()->findChildren<QWidget*>())
        if(auto* list = dynamic_cast<ThrottleObjectListWidget*>(child); list && list->tableWidget())
          return list->tableWidget()->getRowObjectId(0);
      return QString();
    };
    QTRY_COMPARE(firstRow(), QStringLiteral("train_1"));

    TestServer& server = s.d.demo.server();
    server.holdReplies(Message::Command::GetObject);
    QVERIFY(s.completes(22));
    SubWindow* window = nullptr;
    QTRY_VERIFY((window = s.dialog.getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle)));
    QTRY_VERIFY(server.heldCount(Message::Command::GetObject) > 0);
    for(int i = 0; i < 3; ++i)
    {
      QVERIFY(!s.step(23));
      QVERIFY(TestSession::turnEventLoop());
    }
    server.holdReplies(Message::Command::GetObject, false);
    server.releaseHeld(Message::Command::GetObject);
    QVERIFY(s.completes(23));
    QCOMPARE(window->geometry(), QRect(10, 10, 350, 350));
    QVERIFY(s.completes(24));
    QVERIFY(s.completes(25));
    for(const char* name : {"getting-started/train-throttle.png", "getting-started/train-throttle-acquired.png"})
      QCOMPARE(QImage(s.picturePath(QLatin1String(name))).size(), QSize(350, 350));
    QTRY_VERIFY(!s.dialog.getSubWindow(QStringLiteral("train_1"), SubWindowType::Throttle));
  }

  void turnoutSteps_data()
  {
    QTest::addColumn<bool>("interfaceExists");
    QTest::newRow("loconet_1 exists") << true;
    QTest::newRow("no loconet_1") << false;
  }

  // Steps 40 and 41 point the turnout's output map at "loconet_1" and
  // photograph it once the server's echo shows it; a refused write leaves
  // step 41 waiting.
  void turnoutSteps()
  {
    QFETCH(bool, interfaceExists);
    StepSession s;
    QVERIFY(s.start());
    QVERIFY(openNewDemoWorld(s.connection()));
    // the turnout comes first, so that its map names no interface yet
    QCOMPARE(createDemoEntry(s.connection(), QStringLiteral("world.boards")), QStringLiteral("board_1"));
    const ObjectPtr boardObject = fetchDemoObject(s.connection(), QStringLiteral("board_1"));
    auto* board = dynamic_cast<Board*>(boardObject.get());
    QVERIFY(board);
    std::optional<bool> placed;
    board->addTile(2, 0, TileRotate::Deg90, QStringLiteral("board_tile.rail.turnout_right_45"), false,
      [&placed](const bool& result, std::optional<const Error>) { placed = result; });
    QTRY_VERIFY(placed && *placed);
    if(interfaceExists)
      QCOMPARE(createDemoEntry(s.connection(), QStringLiteral("world.interfaces"), QStringLiteral("interface.loconet")), QStringLiteral("loconet_1"));
    else
      QCOMPARE(createDemoEntry(s.connection(), QStringLiteral("world.interfaces"), QStringLiteral("interface.z21")), QStringLiteral("z21_1"));
    const auto* map = s.d.demo.world().findById(QStringLiteral("turnout_1.output_map"));
    QVERIFY(map);
    QVERIFY(map->item(QStringLiteral("interface"))->value.toString().isEmpty());

    QVERIFY(s.waits(40)); // no window yet
    QVERIFY(s.step(39));
    SubWindow* window = nullptr;
    QTRY_VERIFY((window = s.dialog.getSubWindow(QStringLiteral("turnout_1"), SubWindowType::Object)));
    const QPoint at = window->pos();
    QVERIFY(s.completes(40));
    QCOMPARE(window->size(), QSize(400, 350));
    QCOMPARE(window->pos(), at);
    const QString picture = QStringLiteral("getting-started/turnout-general.png");
    if(!interfaceExists)
    {
      QVERIFY(s.waits(41, 4));
      QVERIFY(!s.pictureWritten(picture));
      QVERIFY(s.dialog.getSubWindow(QStringLiteral("turnout_1"), SubWindowType::Object));
      return;
    }
    QVERIFY(s.completes(41));
    QCOMPARE(map->item(QStringLiteral("interface"))->value.toString(), QStringLiteral("loconet_1"));
    QVERIFY(s.pictureWritten(picture));
    QTRY_VERIFY(!s.dialog.getSubWindow(QStringLiteral("turnout_1"), SubWindowType::Object));
  }

private:
  // The whole script against the demo server, as the screenshot mode runs it
  // once its settings are set aside.
  void runWholeScript()
  {
    DemoWindow d;
    MainWindow& window = d.window;
    // placed and joined by its dialog as the screenshot mode starts
    Options options;
    options.screenshot = true;
    Startup::showMainWindow(window, options);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.geometry().size(), QSize(1024, 768));
    // it has no meta-object of its own to find it by
    QList<ScreenShotDialog*> dialogs;
    for(QDialog* child : window.findChildren<QDialog*>())
      if(auto* found = dynamic_cast<ScreenShotDialog*>(child))
        dialogs.append(found);
    QCOMPARE(dialogs.size(), 1);
    ScreenShotDialog& dialog = *dialogs.front();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.geometry().x(), window.x() + window.width() + 50);
    QCOMPARE(dialog.stepInterval(), ScreenShotDialog::defaultStepInterval);
    dialog.setStepInterval(shortInterval);
    QVERIFY(d.start());
    takeMissingTexts();
    d.demo.server().delayObject(QStringLiteral("train_1"), 2000);

    // one folder per platform: the runs offscreen and on a screen may go at once
    QDir dir(qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/screenshot-run-") + QGuiApplication::platformName());
    dir.removeRecursively();
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    dialog.run(dir, dialog.script());
    QTRY_VERIFY2_WITH_TIMEOUT(!dialog.isRunning(), qPrintable(dialog.statusLabel()->text()), runTimeout);
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Done!"));

    const QString docs = QStringLiteral("docs/en/assets/images/");
    const QList<std::pair<const char*, QSize>> pictures{
      {"getting-started/morvikelund-startup-no-world.png", {}},
      {"getting-started/new-world-wizard-set-name.png", {}},
      {"getting-started/new-world-wizard-select-scale.png", {}},
      {"getting-started/new-world-wizard-finish.png", {}},
      {"interface/interface-list-empty.png", {400, 300}},
      {"getting-started/train-list-empty.png", {500, 300}},
      {"getting-started/rail-vehicle-list-empty.png", {500, 300}},
      {"getting-started/locomotive-general.png", {400, 300}},
      {"getting-started/locomotive-decoder.png", {400, 300}},
      {"getting-started/locomotive-functions.png", {400, 300}},
      {"getting-started/train-general.png", {400, 400}},
      {"getting-started/train-vehicles.png", {400, 400}},
      {"getting-started/train-throttle.png", {350, 350}},
      {"getting-started/train-throttle-acquired.png", {350, 350}},
      {"getting-started/board-list-empty.png", {400, 300}},
      {"getting-started/board-example.png", {600, 500}},
      {"getting-started/turnout-general.png", {400, 350}},
      {"lua/lua-script-list-empty.png", {400, 300}},
      {"lua/lua-script-editor.png", {400, 300}},
    };
    const QStringList files = filesBelow(dir);
    QStringList docFiles = files.filter(QRegularExpression(QStringLiteral("^docs/")));
    QStringList expected;
    for(const auto& [name, size] : pictures)
      expected.append(docs + QLatin1String(name));
    expected.sort();
    QCOMPARE(docFiles, expected);
    QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^overrides/assets/images/board/tiles/(light|dark)/"))).size(), 64);
    QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^overrides/assets/images/icons/(light|dark)/"))).size(), 40);
    QCOMPARE(files.size(), 19 + 64 + 40);
    for(const auto& [name, size] : pictures)
    {
      const QImage image(dir.filePath(docs + QLatin1String(name)));
      QVERIFY2(!image.isNull(), name);
      if(size.isValid())
        QCOMPARE(image.size(), size);
      QVERIFY2(colourCount(image) > 3, name);
    }
    // the main window's picture is its frame, wherever the screen holds all of it
    const QRect frame = window.frameGeometry();
    if(window.screen()->geometry().contains(frame))
      QCOMPARE(QImage(dir.filePath(docs + QStringLiteral("getting-started/morvikelund-startup-no-world.png"))).size(), frame.size());

    // what the story left on the server
    DemoWorld& demo = d.demo.demoWorld();
    QCOMPARE(window.world()->getPropertyValueString(QStringLiteral("name"), {}), QStringLiteral("My First World"));
    QCOMPARE(demo.listEntries(QStringLiteral("world.interfaces")), QStringList{QStringLiteral("loconet_1")});
    QCOMPARE(demo.listEntries(QStringLiteral("world.rail_vehicles")), QStringList{QStringLiteral("vehicle_1")});
    QCOMPARE(demo.listEntries(QStringLiteral("train_1.vehicles")), QStringList{QStringLiteral("vehicle_1")});
    QCOMPARE(demo.listEntries(QStringLiteral("world.boards")), QStringList{QStringLiteral("board_1")});
    QCOMPARE(demo.listEntries(QStringLiteral("world.lua_scripts")), QStringList{QStringLiteral("script_1")});
    const auto* board = d.demo.world().findById(QStringLiteral("board_1"));
    QVERIFY(board);
    QCOMPARE(board->item(QStringLiteral("name"))->value.toString(), QStringLiteral("Example layout"));
    // 43 edits, six of them resizes: every tile placed
    QCOMPARE(d.demo.mirror().tiles.value(board->handle).size(), 37);
    const auto* map = d.demo.world().findById(QStringLiteral("turnout_1.output_map"));
    QVERIFY(map);
    QCOMPARE(map->item(QStringLiteral("interface"))->value.toString(), QStringLiteral("loconet_1"));
    QVERIFY(window.mdiArea()->subWindowList().isEmpty());

    // no window of the story showed a key for a text
    QStringList missing = takeMissingTexts();
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));

    // the user quits: the window stores its geometry and workspace
    window.close();
    QTRY_VERIFY(!window.isVisible());
  }

};

QTEST_MAIN(ScreenShotScriptTest)
#include "tst_screenshotscript.moc"
