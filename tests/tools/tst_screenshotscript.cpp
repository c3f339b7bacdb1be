#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <filesystem>

#include "../shell/demowindow.hpp"
#include "demoworld.hpp"
#include "foundation/locale.hpp"
#include "shell/mainwindow.hpp"
#include "shell/mdiarea.hpp"
#include "shell/startup.hpp"
#include "tools/screenshotdialog.hpp"

namespace {

constexpr int runTimeout = 90000;

//! Every file below dir, as paths relative to it.
QStringList filesBelow(const QDir& dir)
{
  QStringList files;
  QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
  while(it.hasNext())
    files.append(dir.relativeFilePath(it.next()));
  files.sort();
  return files;
}

//! The keys asked for that no table of the chain holds; help texts are optional.
QStringList takeMissing()
{
  QStringList keys;
  if(!Locale::instance || !Locale::instance->missing)
    return keys;
  for(const std::string& key : *Locale::instance->missing)
    if(const QString id = QString::fromStdString(key); !id.endsWith(QLatin1String("/help")) && !Locale::instance->exists(id))
      keys.append(id);
  Locale::instance->missing->clear();
  keys.sort();
  return keys;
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

  void wholeRunAgainstTheDemo()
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
    QVERIFY(d.start());
    takeMissing();

    QDir dir(qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/screenshot-run"));
    dir.removeRecursively();
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    dialog.run(dir, dialog.script());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isRunning(), runTimeout);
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
    const QStringList missing = takeMissing();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(ScreenShotScriptTest)
#include "tst_screenshotscript.moc"
