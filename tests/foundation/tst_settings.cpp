/*
 * Checks how the settings objects read, convert, store and announce their values, using the real
 * settings file as the witness. The settings objects are singletons shared by the whole run, so
 * tests are kept apart by emptying the store before each row. Tests either write through a
 * settings object and read the raw file with fileContents(), or plant a raw entry with storeRaw()
 * and read it through the object. Signal spies on SettingsBase::changed show whether a write
 * counted as a change. The application names must be set before the first QSettings is made,
 * because they decide which file it opens.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "foundation/boardsettings.hpp"
#include "foundation/developersettings.hpp"
#include "foundation/generalsettings.hpp"
#include "foundation/statusbarsettings.hpp"
#include "foundation/version.hpp"

namespace
{
// The settings file as written to disk: "group/key" -> text.
QMap<QString, QString> fileContents()
{
  QSettings settings;
  // Writes pending changes out first, so that the file read below matches what the settings
  // objects have stored.
  settings.sync();
  QMap<QString, QString> entries;
  QFile file(settings.fileName());
  // With no file the result is an empty map, the same as for a file without entries. Tests that
  // expect nothing stored can rely on either.
  if(!file.open(QIODevice::ReadOnly))
    return entries;
  QString group;
  for(const QByteArray& rawLine : file.readAll().split('\n'))
  {
    // Trimming also drops the carriage return of a CRLF line end.
    const QString line = QString::fromUtf8(rawLine).trimmed();
    // A header sets the group for the lines after it. "[board]" has 7 characters, so mid(1, 5)
    // gives "board", and a following "grid_edit_mode=0" is stored as "board/grid_edit_mode" with
    // the text "0". The split is at the first equals sign, so a value may hold more of them.
    // Values are taken as they stand, without undoing any quoting or escaping QSettings may add.
    if(line.startsWith(QLatin1Char('[')))
      group = line.mid(1, line.size() - 2);
    else if(const auto eq = line.indexOf(QLatin1Char('=')); eq > 0)
      entries.insert(group + QLatin1Char('/') + line.left(eq), line.mid(eq + 1));
  }
  return entries;
}

// Plants an entry without going through the settings classes. This lets a test use a group, a type
// or a number that their setters would not write, and no spy on a settings object is involved.
void storeRaw(const QString& key, const QVariant& value)
{
  QSettings settings;
  settings.setValue(key, value);
  settings.sync();
}
}

// The slots run in the order they are declared, but none needs the result of an earlier one:
// initTestCase() prepares the process once and init() gives every row an empty store.
class SettingsTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // keeps a run outside CTest away from the user's own settings
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings made without arguments builds its file name from these two names, so they have
    // to be in place before the check below and before any test.
    QCoreApplication::setOrganizationName(QString::fromLatin1(Version::organizationName()));
    QCoreApplication::setApplicationName(QString::fromLatin1(Version::applicationName()));
    // the settings file must be below the test's own home
    QVERIFY(QSettings().fileName().startsWith(QDir::homePath()));
    // Every string starts with an empty one, so the check above would prove nothing if the home
    // path were empty.
    QVERIFY(!QDir::homePath().isEmpty());
  }

  // Qt Test calls this before each test function and before each data row. The singletons outlive
  // a row, so clearing the store is what brings their values back to the defaults.
  void init()
  {
    QSettings settings;
    settings.clear();
    settings.sync();
  }

  void defaultsAreReadAndNotStored()
  {
    // init() has just emptied the store, so every value read here has to be the default given in
    // the settings class.
    auto& general = GeneralSettings::instance();
    auto& statusBar = StatusBarSettings::instance();
    auto& board = BoardSettings::instance();
    auto& developer = DeveloperSettings::instance();

    QCOMPARE(general.showIntroductionWizard.value(), true);
    QCOMPARE(general.language.value(), QStringLiteral("en-us"));
    QCOMPARE(general.connectAutomaticallyToDiscoveredServer.value(), true);
    QCOMPARE(statusBar.showStatuses.value(), true);
    QCOMPARE(statusBar.showClock.value(), true);
    QCOMPARE(board.showIntroductionWizard.value(), true);
    QCOMPARE(board.colorScheme.value(), BoardSettings::ColorScheme::Dark);
    // The two grid entries share an enum but not a default: None while operating, Line while
    // editing.
    QCOMPARE(board.gridOperateMode.value(), BoardAreaGrid::None);
    QCOMPARE(board.gridEditMode.value(), BoardAreaGrid::Line);
    QCOMPARE(board.turnoutDrawState.value(), true);
    QCOMPARE(board.showBlockSensorStates.value(), true);
    QCOMPARE(developer.dontLoadFallbackLanguage.value(), false);
    QCOMPARE(developer.logMissingStrings.value(), false);
    QCOMPARE(developer.logMissingStringsDir.value(), QDir::homePath());
    QVERIFY(!developer.logMissingStringsDir.value().isEmpty());

    // Reading must not write the defaults back, otherwise a default changed later would not reach
    // users who had merely read the old one.
    QVERIFY(fileContents().isEmpty());
  }

  void keysAndGroups_data()
  {
    QTest::addColumn<QString>("fileKey");
    QTest::addColumn<QString>("fileValue");

    // Every row writes something other than the default, so the text found in the file must come
    // from the write.
    QTest::newRow("general show_introduction_wizard") << "general_/show_introduction_wizard" << "false";
    QTest::newRow("language") << "general_/language" << "de-de";
    QTest::newRow("connect automatically") << "general_/connect_automatically_to_discovered_server" << "false";
    QTest::newRow("show_statuses") << "statusbar/show_statuses" << "false";
    QTest::newRow("show_clock") << "statusbar/show_clock" << "false";
    QTest::newRow("board show_introduction_wizard") << "board/show_introduction_wizard" << "false";
    QTest::newRow("color_scheme") << "board/color_scheme" << "1";
    // The file holds the number of the enum value, not its place in SettingEnum. Dot is stored as
    // 2, although settingEnumOrder() finds it at index 1. Renumbering the enum would change the
    // meaning of files already stored.
    QTest::newRow("grid_operate_mode") << "board/grid_operate_mode" << "2";
    QTest::newRow("grid_edit_mode") << "board/grid_edit_mode" << "0";
    QTest::newRow("turnout_draw_state") << "board/turnout_draw_state" << "false";
    QTest::newRow("show_block_sensor_states") << "board/show_block_sensor_states" << "false";
    QTest::newRow("dont_load_fallback_language") << "developer/dont_load_fallback_language" << "true";
    QTest::newRow("log_missing_strings") << "developer/log_missing_strings" << "true";
    QTest::newRow("log_missing_strings_dir") << "developer/log_missing_strings_dir" << "/tmp/missing";
  }

  // Each entry is written under its own group and key, and only that one.
  void keysAndGroups()
  {
    QFETCH(QString, fileKey);
    QFETCH(QString, fileValue);

    auto& general = GeneralSettings::instance();
    auto& statusBar = StatusBarSettings::instance();
    auto& board = BoardSettings::instance();
    auto& developer = DeveloperSettings::instance();
    // Maps each file key of the data rows to the call that writes it. A new row needs an entry
    // here with exactly the same key: value() returns an empty function for an unknown key, and
    // calling that throws std::bad_function_call.
    const QMap<QString, std::function<void()>> writers{
      {"general_/show_introduction_wizard", [&] { general.showIntroductionWizard.setValue(false); }},
      {"general_/language", [&] { general.language.setValue(QStringLiteral("de-de")); }},
      {"general_/connect_automatically_to_discovered_server", [&] { general.connectAutomaticallyToDiscoveredServer.setValue(false); }},
      {"statusbar/show_statuses", [&] { statusBar.showStatuses.setValue(false); }},
      {"statusbar/show_clock", [&] { statusBar.showClock.setValue(false); }},
      {"board/show_introduction_wizard", [&] { board.showIntroductionWizard.setValue(false); }},
      {"board/color_scheme", [&] { board.colorScheme.setValue(BoardSettings::ColorScheme::Light); }},
      {"board/grid_operate_mode", [&] { board.gridOperateMode.setValue(BoardAreaGrid::Dot); }},
      {"board/grid_edit_mode", [&] { board.gridEditMode.setValue(BoardAreaGrid::None); }},
      {"board/turnout_draw_state", [&] { board.turnoutDrawState.setValue(false); }},
      {"board/show_block_sensor_states", [&] { board.showBlockSensorStates.setValue(false); }},
      {"developer/dont_load_fallback_language", [&] { developer.dontLoadFallbackLanguage.setValue(true); }},
      {"developer/log_missing_strings", [&] { developer.logMissingStrings.setValue(true); }},
      {"developer/log_missing_strings_dir", [&] { developer.logMissingStringsDir.setValue(QStringLiteral("/tmp/missing")); }},
    };
    writers.value(fileKey)();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(fileContents(), (QMap<QString, QString>{{fileKey, fileValue}}));
  }

  void writtenOnlyOnChange()
  {
    auto& general = GeneralSettings::instance();
    QSignalSpy spy(&general, &SettingsBase::changed);

    // the first write stores even the default
    general.showIntroductionWizard.setValue(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(fileContents().value("general_/show_introduction_wizard"), QStringLiteral("true"));

    // The value is now in the file and equal, so the count has to stay at 1. The change to false
    // further down takes it to 2.
    general.showIntroductionWizard.setValue(true);
    QCOMPARE(spy.count(), 1);

    general.showIntroductionWizard.setValue(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(fileContents().value("general_/show_introduction_wizard"), QStringLiteral("false"));
    QCOMPARE(general.showIntroductionWizard.value(), false);
  }

  void onlyTheChangedGroupAnnounces()
  {
    QSignalSpy generalSpy(&GeneralSettings::instance(), &SettingsBase::changed);
    QSignalSpy boardSpy(&BoardSettings::instance(), &SettingsBase::changed);
    // The store is empty at this point, so this is a first write and has to be announced, whatever
    // the default is.
    BoardSettings::instance().gridEditMode.setValue(BoardAreaGrid::Dot);
    QCOMPARE(boardSpy.count(), 1);
    QCOMPARE(generalSpy.count(), 0);
  }

  // Values read back from the file are text; writing the same value again
  // is no change.
  void sameValueFromFileIsNoChange_data()
  {
    QTest::addColumn<QString>("fileKey");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("bool") << "general_/connect_automatically_to_discovered_server" << QVariant(QStringLiteral("false"));
    QTest::newRow("text") << "general_/language" << QVariant(QStringLiteral("nl-nl"));
    QTest::newRow("enum") << "board/grid_operate_mode" << QVariant(QStringLiteral("2"));
  }

  void sameValueFromFileIsNoChange()
  {
    QFETCH(QString, fileKey);
    QFETCH(QVariant, stored);
    // Goes into the store before the spies exist. In each row one of the three writes below meets
    // an equal stored value and must stay silent.
    storeRaw(fileKey, stored);

    auto& general = GeneralSettings::instance();
    auto& board = BoardSettings::instance();
    QSignalSpy generalSpy(&general, &SettingsBase::changed);
    QSignalSpy boardSpy(&board, &SettingsBase::changed);
    // In the "bool" row this write is silent, while language and grid mode give 1 + 1. In the
    // "enum" row the text "2" has to equal Dot, so the board gives 0 and the general group 2. A
    // sum of 3 would mean that the stored text was compared without converting it first.
    general.connectAutomaticallyToDiscoveredServer.setValue(false);
    general.language.setValue(QStringLiteral("nl-nl"));
    board.gridOperateMode.setValue(BoardAreaGrid::Dot);
    QCOMPARE(generalSpy.count() + boardSpy.count(), 2); // the two others are first writes
  }

  void groupNamesAreExact()
  {
    // Both entries default to true and false is planted under a near miss of the group name.
    // Reading true therefore shows that the planted entries are not picked up.
    storeRaw(QStringLiteral("general/show_introduction_wizard"), false);
    storeRaw(QStringLiteral("status_bar/show_clock"), false);
    QCOMPARE(GeneralSettings::instance().showIntroductionWizard.value(), true);
    QCOMPARE(StatusBarSettings::instance().showClock.value(), true);

    GeneralSettings::instance().language.setValue(QStringLiteral("fr-fr"));
    QCOMPARE(fileContents().value("general_/language"), QStringLiteral("fr-fr"));
    QVERIFY(!fileContents().contains("general/language"));
  }

  void introductionWizardEntriesAreIndependent()
  {
    GeneralSettings::instance().showIntroductionWizard.setValue(false);
    QCOMPARE(BoardSettings::instance().showIntroductionWizard.value(), true);
    BoardSettings::instance().showIntroductionWizard.setValue(false);
    // Both groups use the key name show_introduction_wizard, so only the group separates them.
    // Writing one back to true must leave the other at false.
    GeneralSettings::instance().showIntroductionWizard.setValue(true);
    QCOMPARE(BoardSettings::instance().showIntroductionWizard.value(), false);
  }

  void storedValuesAreConverted_data()
  {
    QTest::addColumn<QString>("fileKey");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    // enumerations come back without a range check
    QTest::newRow("grid 7") << "board/grid_edit_mode" << QVariant(7) << 7;
    QTest::newRow("grid text 7") << "board/grid_edit_mode" << QVariant(QStringLiteral("7")) << 7;
    QTest::newRow("colour scheme 1000") << "board/color_scheme" << QVariant(1000) << 1000;
    // Text that is not a number converts to 0, even when it spells the name of a value.
    QTest::newRow("colour scheme garbage") << "board/color_scheme" << QVariant(QStringLiteral("light")) << 0;
    // Here 0 is None, while the default of this entry is Line: a stored value that cannot be
    // converted does not bring the default back.
    QTest::newRow("grid garbage") << "board/grid_edit_mode" << QVariant(QStringLiteral("x")) << 0;
  }

  void storedValuesAreConverted()
  {
    QFETCH(QString, fileKey);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    storeRaw(fileKey, stored);
    auto& board = BoardSettings::instance();
    // Only these two settings are covered. A row with any other key would read gridEditMode, so a
    // new setting needs its own case here.
    const int value = fileKey.endsWith(QLatin1String("color_scheme")) ? static_cast<int>(board.colorScheme.value()) : static_cast<int>(board.gridEditMode.value());
    QCOMPARE(value, expected);
  }

  void settingEnumOrder()
  {
    // Pins the order of the lists as well as their sizes. Code that goes by position in them
    // depends on it, and it differs from the numeric order, in which Dot is 2.
    QCOMPARE(SettingEnum<BoardAreaGrid>::values.size(), 3u);
    QCOMPARE(SettingEnum<BoardAreaGrid>::values[0], BoardAreaGrid::None);
    QCOMPARE(SettingEnum<BoardAreaGrid>::values[1], BoardAreaGrid::Dot);
    QCOMPARE(SettingEnum<BoardAreaGrid>::values[2], BoardAreaGrid::Line);
    QCOMPARE(SettingEnum<BoardSettings::ColorScheme>::values.size(), 2u);
    QCOMPARE(SettingEnum<BoardSettings::ColorScheme>::values[0], BoardSettings::ColorScheme::Dark);
  }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
