/*
 * Checks how enum names and numbers become texts, which value lists the unit enums have, and the
 * constant tables behind both. init() writes a small language file and installs it as
 * Locale::instance, the global table from which translateEnum() takes its texts; cleanup() removes
 * it again.
 */
#include <QTemporaryDir>
#include <QTest>

#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "langfile.hpp"

// Two slots have the same names as the functions they test and hide them inside the class. The
// calls therefore need the leading "::"; without it a slot would be meant.
class EnumTest : public QObject
{
  Q_OBJECT

  QTemporaryDir m_dir;

private Q_SLOTS:
  // The same file is written again before each row, and the new table replaces the global one.
  // Keys left out here, such as "color:aqua", serve as untranslated ones.
  void init()
  {
    const QString path = m_dir.filePath(QStringLiteral("enum.lang"));
    QVERIFY(LangFile::write(path, LangFile::bytes({
      {"direction:forward", "Forward"},
      {"direction:unknown", "Unknown"},
      {"world_scale:custom", "Custom"},
      {"text_align:center", "Centre"},
      {"auto_yes_no:yes", "Yes"},
      {"board_area_grid:dot", "Dots"},
      {"board_settings.color_scheme:light", "Light"},
      {"input_channel:input", "Input"},
      {"length_unit:m", "m"},
      {"loconet_f9_f28:imm_packet", "Immediate packet"},
    })));
    Locale::instance = std::make_unique<Locale>(path.toStdString());
  }

  void cleanup()
  {
    Locale::instance.reset();
  }

  // There are three fallbacks: a known enum without that value gives "value#" and the number, an
  // unknown enum gives its name, "@" and the number, and a known value without a text gives its
  // key.
  void translateEnum_data()
  {
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("direction unknown") << "direction" << qint64(255) << "Unknown";
    QTest::newRow("direction gap") << "direction" << qint64(2) << "value#2";
    QTest::newRow("no zero value") << "decoupler_state" << qint64(0) << "value#0";
    QTest::newRow("world scale custom") << "world_scale" << qint64(255) << "Custom";
    QTest::newRow("text align centre") << "text_align" << qint64(34) << "Centre";
    QTest::newRow("text align 0") << "text_align" << qint64(0) << "value#0";
    QTest::newRow("unknown enum") << "no_such_enum" << qint64(3) << "no_such_enum@3";
    QTest::newRow("unknown enum, negative") << "no_such_enum" << qint64(-1) << "no_such_enum@-1";
    QTest::newRow("case differs") << "Direction" << qint64(0) << "Direction@0";
    QTest::newRow("empty enum name") << "" << qint64(5) << "@5";
    // The number is first cut to the width of the enum: 257 is 256 + 1, so 8 bits leave 1, which
    // is "Yes". In the same way -1 becomes 255, and 2^32 leaves 0 in 32 bits.
    QTest::newRow("8 bits: 257 is 1") << "auto_yes_no" << qint64(257) << "Yes";
    QTest::newRow("8 bits: 3 is absent") << "auto_yes_no" << qint64(3) << "value#3";
    QTest::newRow("8 bits: -1 is 255") << "direction" << qint64(-1) << "Unknown";
    QTest::newRow("16 bits: 65537 is 1") << "input_channel" << qint64(65537) << "Input";
    QTest::newRow("16 bits: 0 is absent") << "input_channel" << qint64(0) << "value#0";
    QTest::newRow("32 bits: 2^32 is 0") << "length_unit" << (qint64(1) << 32) << "m";
    QTest::newRow("value#: the number passed in") << "world_scale" << qint64(4096 + 7) << "value#4103";
    QTest::newRow("grid") << "board_area_grid" << qint64(2) << "Dots";
    QTest::newRow("colour scheme") << "board_settings.color_scheme" << qint64(1) << "Light";
    QTest::newRow("name with digits") << "loconet_f9_f28" << qint64(1) << "Immediate packet";
    QTest::newRow("untranslated key") << "color" << qint64(16) << "color:aqua";
  }

  void translateEnum()
  {
    QFETCH(QString, enumName);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // Only the untranslated key has a colon in its expected text. The expectation must be set
    // before the call, and Qt Test fails the row if the warning does not come.
    if(text.contains(QLatin1Char(':')))
      QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Locale: Missing translation for \"%1\"").arg(text)));
    QCOMPARE(::translateEnum(enumName, value), text);
  }

  // With no table installed, the key itself is the result. cleanup() then resets an instance that
  // is already empty, which does nothing.
  void withoutTableTheKeyIsShown()
  {
    Locale::instance.reset();
    QCOMPARE(::translateEnum(QStringLiteral("direction"), 0), QStringLiteral("direction:forward"));
    QCOMPARE(::translateEnum(QStringLiteral("xpressnet_serial_interface_type"), 5), QStringLiteral("xpressnet_serial_interface_type:digikeijs_dr5000"));
  }

  // Only unit enums have a list here: "direction" is an enum translateEnum() knows, yet its list
  // is empty. Names are matched with their case.
  void enumValues_data()
  {
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<QList<qint64>>("values");

    QTest::newRow("length") << "length_unit" << QList<qint64>{0, 1, 2, 3, 4, 5};
    QTest::newRow("power") << "power_unit" << QList<qint64>{0, 1, 2, 3};
    QTest::newRow("ratio") << "ratio_unit" << QList<qint64>{0, 1};
    QTest::newRow("speed") << "speed_unit" << QList<qint64>{0, 1, 2};
    QTest::newRow("volume") << "volume_unit" << QList<qint64>{0, 1, 2, 3};
    QTest::newRow("weight") << "weight_unit" << QList<qint64>{0, 1, 2, 3};
    QTest::newRow("not a unit") << "direction" << QList<qint64>{};
    QTest::newRow("capital letter") << "Speed_unit" << QList<qint64>{};
    QTest::newRow("unknown") << "furlong_unit" << QList<qint64>{};
  }

  void enumValues()
  {
    QFETCH(QString, enumName);
    QFETCH(QList<qint64>, values);
    QCOMPARE(::enumValues(enumName), values);
  }

  void tableLookup()
  {
    // The table must be a constant expression, as the static_asserts below look it up at compile
    // time. It has no entry for 0, which is why "text_align" with 0 gives "value#0" above.
    constexpr auto& table = EnumValues<TextAlign>::value;
    static_assert(table.size() == 9);
    static_assert(table.contains(TextAlign::BottomRight));
    static_assert(!table.contains(static_cast<TextAlign>(0)));
    QCOMPARE(QString::fromLatin1(table.find(TextAlign::CenterLeft)->second), QStringLiteral("center_left"));
    QCOMPARE(table.begin()->first, TextAlign::TopLeft);
    // find() returns end() for a value that is not in the table, so a result has to be compared
    // with end() before it is dereferenced, unless the value is known to be there.
    QCOMPARE(EnumValues<DecoderProtocol>::value.find(static_cast<DecoderProtocol>(5)), EnumValues<DecoderProtocol>::value.end());
    QCOMPARE(QString::fromLatin1(EnumValues<DecoderProtocol>::value.find(DecoderProtocol::DccLong)->second), QStringLiteral("dcc_long"));
  }
};

QTEST_GUILESS_MAIN(EnumTest)
#include "tst_enum.moc"
