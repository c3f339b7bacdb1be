/*
 * Tests the translation tables from two sides. The first group loads the built neutral and en-us
 * tables through Locale and checks that the keys for enum values, settings rows and class ids have
 * a text. The second group runs the table compiler as a separate process on small sources written
 * to a temporary directory, then compares its exit code, error output and resulting bytes.
 * compile() does that work for both the accepted and the refused sources, so those tests consist
 * mostly of data rows.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "langfile.hpp"

namespace
{
// The directory is a macro set by the build; "en-us" gives the file en-us.lang below it.
std::filesystem::path table(const char* language)
{
  return std::filesystem::path(MORV_LANG_DIR) / (std::string(language) + ".lang");
}

// Appends one "name:value" key for each entry in EnumValues<T>, the form in which the tables hold
// enum texts. It compiles only for types that have an EnumValues specialisation.
template<class T>
void addEnumKeys(QStringList& keys)
{
  // The enum name is passed with its length, so it does not have to end in a null character.
  for(const auto& item : EnumValues<T>::value)
    keys.append(QString::fromLatin1(EnumValues<T>::name.data(), static_cast<qsizetype>(EnumValues<T>::name.size())) + QLatin1Char(':') + QLatin1String(item.second));
}
}

// The translation tables the build makes, and the tool that makes them.
class TranslationsTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

  // Runs the table compiler on the sources, one file each; returns its exit
  // code and the table.
  std::pair<int, QByteArray> compile(const QByteArrayList& sources, QString* errors = nullptr)
  {
    const QString out = m_dir.filePath(QStringLiteral("out.lang"));
    // All rows share m_dir. Without this, a compiler run that writes nothing would leave the table
    // of an earlier row to be read as its own.
    QFile::remove(out);
    // The compiler takes the output path first and then the sources, whose order matters to the
    // result.
    QStringList arguments{out};
    for(qsizetype i = 0; i < sources.size(); ++i)
    {
      // The files are named in0.txt, in1.txt and so on. The refusal rows look for these names in
      // the error text, so a change here has to be made there as well.
      arguments.append(m_dir.filePath(QStringLiteral("in%1.txt").arg(i)));
      LangFile::write(arguments.last(), sources[i]);
    }
    QProcess process;
    process.start(QStringLiteral(MORV_LANGC), arguments);
    // Blocks for at most 60 seconds; the exit code, error text and table are read after that.
    process.waitForFinished(60000);
    if(errors)
      *errors = QString::fromUtf8(process.readAllStandardError());
    QFile file(out);
    // A table that was not written comes back as an empty array, which is what the refusal test
    // expects.
    return {process.exitCode(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()};
  }

private Q_SLOTS:
  void builtTablesLoad()
  {
    auto neutral = std::make_unique<Locale>(table("neutral"));
    // The neutral table is handed over with std::move, so the local pointer must not be used from
    // here on.
    Locale enUs(table("en-us"), std::move(neutral));
    QCOMPARE(enUs.translate(QStringLiteral("language:en-us")), QStringLiteral("English (US)"));
    QCOMPARE(enUs.translate(QStringLiteral("qtapp.mainmenu:quit")), QStringLiteral("Quit"));
    QCOMPARE(enUs.translate(QStringLiteral("speed_unit:kmph")), QStringLiteral("km/h"));
    // The superscript lies outside ASCII, so this also checks that UTF-8 survives from the table
    // to the QString.
    QCOMPARE(enUs.translate(QStringLiteral("volume_unit:m3")), QString::fromUtf8("m³"));
  }

  // Every value of every enum and every settings row has a text.
  void keysTheClientShowsAreThere()
  {
    auto neutral = std::make_unique<Locale>(table("neutral"));
    Locale enUs(table("en-us"), std::move(neutral));

    QStringList keys;
    // The list is kept by hand: an enum that is not named here is not checked, so a new one has to
    // be added.
    addEnumKeys<AutoYesNo>(keys); addEnumKeys<BlockState>(keys); addEnumKeys<CBUSInterfaceType>(keys);
    addEnumKeys<Color>(keys); addEnumKeys<DCCEXInterfaceType>(keys); addEnumKeys<DecoderFunctionFunction>(keys);
    addEnumKeys<DecoderFunctionType>(keys); addEnumKeys<DecoderProtocol>(keys); addEnumKeys<DecouplerState>(keys);
    addEnumKeys<Direction>(keys); addEnumKeys<DirectionControlState>(keys); addEnumKeys<ExternalOutputChangeAction>(keys);
    addEnumKeys<InputCondition>(keys); addEnumKeys<InputChannel>(keys); addEnumKeys<LengthUnit>(keys);
    addEnumKeys<LocoNetF9F28>(keys); addEnumKeys<LocoNetFastClock>(keys); addEnumKeys<LocoNetCommandStation>(keys);
    addEnumKeys<LocoNetInterfaceType>(keys); addEnumKeys<LocoNetSerialInterface>(keys); addEnumKeys<MarklinCANInterfaceType>(keys);
    addEnumKeys<OPCMultiSenseDirection>(keys); addEnumKeys<OutputChannel>(keys); addEnumKeys<PairOutputAction>(keys);
    addEnumKeys<PCAPOutput>(keys); addEnumKeys<PowerUnit>(keys); addEnumKeys<RatioUnit>(keys); addEnumKeys<SensorState>(keys);
    addEnumKeys<SensorType>(keys); addEnumKeys<SerialFlowControl>(keys); addEnumKeys<SingleOutputAction>(keys);
    addEnumKeys<SignalAspect>(keys); addEnumKeys<SpeedUnit>(keys); addEnumKeys<TextAlign>(keys);
    addEnumKeys<MorvikelundDIYInterfaceType>(keys); addEnumKeys<TurnoutPosition>(keys); addEnumKeys<VolumeUnit>(keys);
    addEnumKeys<WeightUnit>(keys); addEnumKeys<WorldScale>(keys); addEnumKeys<XpressNetCommandStation>(keys);
    addEnumKeys<XpressNetInterfaceType>(keys); addEnumKeys<XpressNetSerialInterfaceType>(keys);
    addEnumKeys<BoardSettings::ColorScheme>(keys); addEnumKeys<BoardAreaGrid>(keys);
    // Whole keys, as these do not come from an enum. The last four are the titles of the settings
    // groups rather than rows.
    for(const char* row : {"qtapp.settings.general:language", "qtapp.settings.general:connect_automatically_to_discovered_server",
          "qtapp.settings.statusbar:show_statuses", "qtapp.settings.statusbar:show_clock", "qtapp.settings.board:color_scheme",
          "qtapp.settings.board:grid_operate_mode", "qtapp.settings.board:grid_edit_mode", "qtapp.settings.board:turnout_draw_state",
          "qtapp.settings.board:show_block_sensor_states", "qtapp.settings.developer:dont_load_fallback_language",
          "qtapp.settings.developer:log_missing_strings", "qtapp.settings.developer:log_missing_strings_dir",
          "qtapp.settings:general", "qtapp.settings:statusbar", "qtapp.settings:board", "qtapp.settings:developer"})
      keys.append(QString::fromLatin1(row));

    // Gathers the missing keys instead of testing them one by one, because a failed QVERIFY leaves
    // the function at once. One run then names them all.
    QStringList missing;
    for(const auto& key : keys)
      if(!enUs.exists(key))
        missing.append(key);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
  }

  // Every class the client knows by its id has a name for the create menus,
  // the tile palette and the lists, whatever server it talks to.
  void classIdsHaveNames()
  {
    auto neutral = std::make_unique<Locale>(table("neutral"));
    Locale enUs(table("en-us"), std::move(neutral));

    // The ids are written out without their prefix; "board" is looked up as "class_id:board".
    const QStringList classIds{
      // objects of the world
      "world", "world_list", "clock", "board", "train", "train_route", "train_block_status", "zone", "booster", "throttle.client",
      "input_monitor", "lncv_programmer", "decoder_functions", "input_map.block", "output_map.signal", "lua.script",
      "status.interface", "status.lua", "status.simulation",
      // lists
      "list.board", "list.decoder", "list.input", "list.interface", "list.output", "list.train", "list.train_route",
      "list.train_vehicle", "list.zone", "list.zone_block", "lua.script_list", "controller_list", "rail_vehicle_list",
      "marklin_can_node_list", "marklin_can_locomotive_list", "cbus_node_list", "cbus_session_list",
      // interfaces the add-interface wizard creates
      "interface.dccex", "interface.ecos", "interface.loconet", "interface.marklin_can", "interface.xpressnet", "interface.z21",
      // board tiles
      "board_tile.rail.straight", "board_tile.rail.curve_45", "board_tile.rail.curve_90", "board_tile.rail.cross_45",
      "board_tile.rail.cross_90", "board_tile.rail.turnout_left_45", "board_tile.rail.turnout_right_45", "board_tile.rail.turnout_wye",
      "board_tile.rail.turnout_3way", "board_tile.rail.turnout_singleslip", "board_tile.rail.turnout_doubleslip",
      "board_tile.rail.signal_2_aspect", "board_tile.rail.signal_3_aspect", "board_tile.rail.buffer_stop", "board_tile.rail.sensor",
      "board_tile.rail.block", "board_tile.rail.turnout_left_90", "board_tile.rail.turnout_right_90", "board_tile.rail.turnout_left_curved",
      "board_tile.rail.turnout_right_curved", "board_tile.rail.bridge_45_left", "board_tile.rail.bridge_45_right", "board_tile.rail.bridge_90",
      "board_tile.rail.tunnel", "board_tile.rail.one_way", "board_tile.rail.direction_control", "board_tile.misc.push_button",
      "board_tile.rail.link", "board_tile.rail.decoupler", "board_tile.rail.nx_button", "board_tile.misc.label", "board_tile.misc.switch",
    };
    QStringList missing;
    for(const QString& classId : classIds)
      if(!enUs.exists(QStringLiteral("class_id:") + classId))
        missing.append(QStringLiteral("class_id:") + classId);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
  }

  void compilerWritesRecords_data()
  {
    QTest::addColumn<QByteArrayList>("source");
    QTest::addColumn<QByteArray>("table");

    using LangFile::bytes;
    QTest::newRow("one entry") << QByteArrayList{"a:b=Text\n"} << bytes({{"a:b", "Text"}});
    // Records follow the order of the files and are not sorted: z, a, m. The last source also has
    // no newline at its end.
    QTest::newRow("files in order") << QByteArrayList{"z=1\n", "# part\na=2\n", "m=3"} << bytes({{"z", "1"}, {"a", "2"}, {"m", "3"}});
    // The carriage return belongs to the line end: the value is "1", and the line holding nothing
    // else counts as blank.
    QTest::newRow("comments, blank lines, CRLF") << QByteArrayList{QByteArray("# c\n\r\na=1\r\n#b=2\n")} << bytes({{"a", "1"}});
    // Only the first equals sign separates key and value. Later ones stay in the value, as do the
    // spaces at both ends.
    QTest::newRow("value kept exactly") << QByteArrayList{QByteArray("k= spaced = ok \n")} << bytes({{"k", " spaced = ok "}});
    QTest::newRow("empty value") << QByteArrayList{QByteArray("k=\n")} << bytes({{"k", ""}});
    QTest::newRow("escapes") << QByteArrayList{QByteArray("k=a\\nb\\\\n\\t\n")} << bytes({{"k", "a\nb\\n\\t"}});
    QTest::newRow("UTF-8 value") << QByteArrayList{QByteArray("k=M\xc3\xa4rklin \xe2\x82\xac\n")} << bytes({{"k", "M\xc3\xa4rklin \xe2\x82\xac"}});
    QTest::newRow("no final newline") << QByteArrayList{QByteArray("a=1\nb=2")} << bytes({{"a", "1"}, {"b", "2"}});
    // The literal is in two parts because a hex escape takes every hex digit after it, and the "a"
    // of the key would be read as one.
    QTest::newRow("byte order mark") << QByteArrayList{QByteArray("\xef\xbb\xbf" "a=1\n")} << bytes({{"a", "1"}});
    QTest::newRow("source order") << QByteArrayList{QByteArray("z=1\na=2\n")} << bytes({{"z", "1"}, {"a", "2"}});
  }

  void compilerWritesRecords()
  {
    QFETCH(QByteArrayList, source);
    QFETCH(QByteArray, table);
    // An unset error pointer leaves the error output unread; these rows judge the exit code and
    // the bytes alone.
    const auto [code, written] = compile(source);
    QCOMPARE(code, 0);
    QCOMPARE(written, table);
  }

  void compilerRefusesBadSources_data()
  {
    QTest::addColumn<QByteArrayList>("source");
    QTest::addColumn<QString>("error");

    QTest::newRow("duplicate key across files") << QByteArrayList{"a=1\n", "b=2\na=3\n"} << "in1.txt:2: duplicate key 'a'";
    QTest::newRow("duplicate key") << QByteArrayList{QByteArray("a=1\nb=2\na=3\n")} << ":3: duplicate key 'a'";
    QTest::newRow("no equals sign") << QByteArrayList{QByteArray("a=1\njust text\n")} << ":2: expected key=value";
    QTest::newRow("empty key") << QByteArrayList{QByteArray("=value\n")} << ":1: key must be";
    QTest::newRow("space in key") << QByteArrayList{QByteArray("a b=1\n")} << ":1: key must be";
    QTest::newRow("non-ASCII key") << QByteArrayList{QByteArray("caf\xc3\xa9=1\n")} << ":1: key must be";
    QTest::newRow("invalid UTF-8") << QByteArrayList{QByteArray("k=\xff\xfe\n")} << ":1: value is not valid UTF-8";
    // The three-byte sequence for the euro sign, cut off after its second byte by the end of the
    // file.
    QTest::newRow("cut UTF-8 sequence") << QByteArrayList{QByteArray("k=\xe2\x82")} << ":1: value is not valid UTF-8";
    // Two bytes that would decode to a slash, 0x2F, which fits in one byte. UTF-8 allows only the
    // shortest form.
    QTest::newRow("overlong UTF-8") << QByteArrayList{QByteArray("k=\xc0\xaf\n")} << ":1: value is not valid UTF-8";
  }

  void compilerRefusesBadSources()
  {
    QFETCH(QByteArrayList, source);
    QFETCH(QString, error);
    QString errors;
    const auto [code, written] = compile(source, &errors);
    // Expects exactly 1, so that another failing exit code is not taken for an orderly refusal.
    QCOMPARE(code, 1);
    QVERIFY2(errors.contains(error), qPrintable(errors));
    // A refused source must leave no table contents behind, not even the entries that were good
    // before the error.
    QVERIFY(written.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
