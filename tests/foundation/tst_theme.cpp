/*
 * Checks the icon resources and the way Theme looks them up. Three lists state which names exist
 * in the dark set, the light set or both, and each name is tested against the resource files.
 * Further tests follow the lookup: the chosen set first, then the resource root, then the other
 * set. The last ones cover icons chosen by class id and icons with an on and an off image. Theme
 * is used through static calls, so the set chosen by one row lasts until it is changed again, and
 * cleanup() returns to light after each row.
 */
#include <QFile>
#include <QSvgRenderer>
#include <QTest>
#include <QWidget>

#include "foundation/theme.hpp"

namespace
{
// The icon names of each set.
const QStringList bothSets{
  "add", "automatic", "board", "board_tile.misc.label", "board_tile.misc.push_button", "board_tile.misc.switch",
  "board_tile.rail.block", "board_tile.rail.bridge_45_left", "board_tile.rail.bridge_45_right", "board_tile.rail.bridge_90",
  "board_tile.rail.buffer_stop", "board_tile.rail.cross_45", "board_tile.rail.cross_90", "board_tile.rail.curve_45",
  "board_tile.rail.curve_90", "board_tile.rail.decoupler", "board_tile.rail.direction_control", "board_tile.rail.link",
  "board_tile.rail.nx_button", "board_tile.rail.one_way", "board_tile.rail.sensor", "board_tile.rail.signal_2_aspect",
  "board_tile.rail.signal_3_aspect", "board_tile.rail.straight", "board_tile.rail.tunnel", "board_tile.rail.turnout_3way",
  "board_tile.rail.turnout_doubleslip", "board_tile.rail.turnout_left_45", "board_tile.rail.turnout_left_90",
  "board_tile.rail.turnout_left_curved", "board_tile.rail.turnout_right_45", "board_tile.rail.turnout_right_90",
  "board_tile.rail.turnout_right_curved", "board_tile.rail.turnout_singleslip", "board_tile.rail.turnout_wye",
  "clear_persistent_variables", "clock", "delete", "down", "edit", "hardware", "help", "highlight_zone", "lua", "mouse",
  "move_tile", "mute", "next_page", "no_smoke", "offline", "online", "power_off", "power_on", "previous_page", "remove",
  "resize_tile", "resize_to_contents", "reverse", "route", "run", "simulation", "smoke", "stop", "train", "unmute", "up",
  "zone", "zoom_in", "zoom_out"};
// With the light set chosen these are still found, because the dark directory is searched last.
const QStringList darkOnly{
  "circle/add", "decoder_function.mute.off", "decoder_function.mute.on", "decoder_function.sound.off",
  "decoder_function.sound.on", "emergency_stop", "grid_dot", "grid_line", "grid_none", "interface_state.error",
  "interface_state.initializing", "interface_state.offline", "interface_state.online", "log.critical", "log.debug",
  "log.error", "log.fatal", "log.info", "log.notice", "log.warning", "swap", "track_power_off", "track_power_on", "world",
  "world_close", "world_duplicate", "world_export", "world_import", "world_load", "world_new", "world_save"};
// The same in reverse: with the dark set chosen these come from the light directory.
const QStringList lightOnly{
  "block_no_power", "block_short_circuit", "decoder_function.mute", "decoder_function.sound", "input_monitor",
  "output_keyboard"};

// Renders an icon at a fixed size so that two icons can be compared by their pixels, as QIcon has
// no equality operator. The state picks the off or the on image.
QImage image(const QIcon& icon, QIcon::State state = QIcon::Off)
{
  return icon.pixmap(QSize(32, 32), QIcon::Normal, state).toImage();
}
}

class ThemeTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  // Runs after failed rows too, so that a dark row cannot leave its set to the next one.
  void cleanup()
  {
    Theme::setDark(false);
  }

  void everyIconIsInItsSets_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inDark");
    QTest::addColumn<bool>("inLight");
    // One row per name, with the flags that follow from the list it stands in. Moving an icon file
    // between the sets means moving its name as well.
    for(const auto& name : bothSets)
      QTest::newRow(qPrintable(name)) << name << true << true;
    for(const auto& name : darkOnly)
      QTest::newRow(qPrintable(name)) << name << true << false;
    for(const auto& name : lightOnly)
      QTest::newRow(qPrintable(name)) << name << false << true;
  }

  void everyIconIsInItsSets()
  {
    QFETCH(QString, name);
    QFETCH(bool, inDark);
    QFETCH(bool, inLight);
    // Both directories are checked for every name, so a file that turns up in a set where its list
    // does not place it fails just like a missing one.
    for(const auto& [prefix, expected] : {std::pair{QStringLiteral(":/dark/"), inDark}, std::pair{QStringLiteral(":/light/"), inLight}})
    {
      const QString path = prefix + name + QStringLiteral(".svg");
      QCOMPARE(QFile::exists(path), expected);
      // Existing is not enough: the file must also parse as SVG. The renderer is only tried on
      // files that should be there.
      if(expected)
        QVERIFY2(QSvgRenderer(path).isValid(), qPrintable(path));
    }
    // The root is searched before the other set. A root copy of log.error would therefore hide the
    // one in :/dark/ while the light set is chosen.
    QVERIFY(!QFile::exists(QStringLiteral(":/") + name + QStringLiteral(".svg")));
  }

  void rootResources()
  {
    QVERIFY(QSvgRenderer(QStringLiteral(":/appicon.svg")).isValid());
    // The row names come from the lists themselves, so a name dropped from a list would drop its
    // test unnoticed. The fixed total of 106 catches that and has to be changed along with the
    // lists.
    QCOMPARE(bothSets.size() + darkOnly.size() + lightOnly.size(), 69 + 31 + 6);
  }

  void iconFile_data()
  {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    QTest::newRow("light, in both") << false << "add" << ":/light/add.svg";
    QTest::newRow("dark, in both") << true << "add" << ":/dark/add.svg";
    // Traced: :/dark/input_monitor.svg does not exist, nor does :/input_monitor.svg, so the third
    // place, :/light/, supplies the file.
    QTest::newRow("dark, light only") << true << "input_monitor" << ":/light/input_monitor.svg";
    QTest::newRow("dark, dark only") << true << "log.error" << ":/dark/log.error.svg";
    QTest::newRow("light, dark only") << false << "log.error" << ":/dark/log.error.svg";
    // The slash in the name becomes a subdirectory of the set.
    QTest::newRow("light, with slash") << false << "circle/add" << ":/dark/circle/add.svg";
    // Neither set has this name, so both settings end at the same root file.
    QTest::newRow("light, root") << false << "appicon" << ":/appicon.svg";
    QTest::newRow("dark, root") << true << "appicon" << ":/appicon.svg";
    QTest::newRow("nowhere") << true << "no_such_icon" << "";
    QTest::newRow("empty name") << false << "" << "";
  }

  void iconFile()
  {
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(QString, file);
    Theme::setDark(dark);
    QCOMPARE(Theme::isDark(), dark);
    QCOMPARE(Theme::getIconFile(name), file);
    // QCOMPARE treats a null and an empty QString as equal, so the line above cannot tell them
    // apart. A name that is not found must give the null one.
    QCOMPARE(Theme::getIconFile(name).isNull(), file.isEmpty());
    QCOMPARE(Theme::getIcon(name).isNull(), file.isEmpty());
  }

  // In a full run cleanup() has called setDark(false) after the rows before this one. Run alone,
  // the test sees the order Theme starts with, which has to be the same.
  void lightOrderBeforeSetDark()
  {
    QCOMPARE(Theme::getIconPaths()[0], ":/light/");
    QCOMPARE(Theme::getIconPaths()[1], ":/");
    QCOMPARE(Theme::getIconPaths()[2], ":/dark/");
  }

  // Choosing the icon set and the dark flag are separate: setIconSet() changes the search order,
  // while isDark() keeps its answer.
  void iconSetWithoutFlag()
  {
    Theme::setIconSet(Theme::IconSet::Dark);
    QVERIFY(!Theme::isDark());
    QCOMPARE(Theme::getIconFile(QStringLiteral("add")), QStringLiteral(":/dark/add.svg"));
    QCOMPARE(Theme::getIconPaths()[2], ":/light/");
  }

  void classIds_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("iconName");

    QTest::newRow("lua.script") << "lua.script" << "lua";
    // Not covered by a "list." prefix as the other lists are, yet it has to share the icon of a
    // single script.
    QTest::newRow("lua.script_list") << "lua.script_list" << "lua";
    QTest::newRow("board") << "board" << "board";
    QTest::newRow("list.board") << "list.board" << "board";
    QTest::newRow("clock") << "clock" << "clock";
    QTest::newRow("train") << "train" << "train";
    QTest::newRow("list.train") << "list.train" << "train";
    // The icon name differs from the class id here, so the id cannot simply be used as the name.
    QTest::newRow("train_route") << "train_route" << "route";
    QTest::newRow("list.train_route") << "list.train_route" << "route";
    QTest::newRow("zone") << "zone" << "zone";
    QTest::newRow("list.zone") << "list.zone" << "zone";
    // Class ids are matched with regard to case, so this one gets no icon.
    QTest::newRow("capital letter") << "List.zone" << "";
    QTest::newRow("unknown") << "interface.loconet" << "";
    QTest::newRow("empty") << "" << "";
  }

  void classIds()
  {
    QFETCH(QString, classId);
    QFETCH(QString, iconName);
    const QIcon icon = Theme::getIconForClassId(classId);
    QCOMPARE(icon.isNull(), iconName.isEmpty());
    if(!iconName.isEmpty())
      QCOMPARE(image(icon), image(Theme::getIcon(iconName)));

    QWidget widget;
    Theme::setWindowIcon(widget, classId);
    // A window does not stay without an icon: where the class id gives none, the application icon
    // is expected.
    const QIcon expected = iconName.isEmpty() ? QIcon(QStringLiteral(":/appicon.svg")) : Theme::getIcon(iconName);
    QCOMPARE(image(widget.windowIcon()), image(expected));
  }

  void twoStateIcon()
  {
    const QIcon both = Theme::getIcon(QStringLiteral("mute"), QStringLiteral("unmute"));
    QCOMPARE(image(both, QIcon::Off), image(Theme::getIcon(QStringLiteral("mute"))));
    QCOMPARE(image(both, QIcon::On), image(Theme::getIcon(QStringLiteral("unmute"))));
    // Makes sure that the two comparisons above are not met by one image shown for both states.
    QVERIFY(image(both, QIcon::Off) != image(both, QIcon::On));

    // a missing on-name adds nothing: the on state shows the off image
    const QIcon offOnly = Theme::getIcon(QStringLiteral("smoke"), QStringLiteral("no_such_icon"));
    QVERIFY(!offOnly.isNull());
    QCOMPARE(image(offOnly, QIcon::On), image(Theme::getIcon(QStringLiteral("smoke"))));

    QVERIFY(Theme::getIcon(QStringLiteral("no_such_icon"), QStringLiteral("nor_this")).isNull());
  }
};

// Pixmaps and widgets need a GUI application object, so the guiless main of the settings and path
// tests would not do.
QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
