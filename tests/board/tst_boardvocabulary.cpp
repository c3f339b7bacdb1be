/*
 * Pins down the numeric values, names, class ids, geometry, state bits and colours that the board
 * headers define, so that a change to one of them fails here. Static assertions check the
 * constexpr tables and lookups first, so a mismatch there stops the build before a test can run.
 * The rest runs under Qt Test, where a slot ending in _data fills a table and the slot with the
 * same name without that ending runs once per row. Two templates turn a value table into plain
 * text and check its order, so one test body serves eight enums. The tests share no state and can
 * run in any order.
 */
#include <algorithm>
#include <set>
#include <string>

#include <QTest>

#include "board/blockstate.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/color.hpp"
#include "board/decouplerstate.hpp"
#include "board/directioncontrolstate.hpp"
#include "board/sensorstate.hpp"
#include "board/signalindication.hpp"
#include "board/textalign.hpp"
#include "board/tilegeometry.hpp"
#include "board/tileid.hpp"
#include "board/tilestate.hpp"
#include "board/turnoutposition.hpp"

namespace
{
// Value names as "value name" pairs, in table order.
template<class Table>
QStringList entries(const Table& table)
{
  QStringList result;
  // Each row becomes text such as "17 top_left", so a failed comparison shows the value and name
  // that differ, and tables of different enum types fit one QStringList column.
  for(const auto& [value, name] : table)
    result.append(QStringLiteral("%1 %2").arg(static_cast<int>(value)).arg(QLatin1String(name)));
  return result;
}

// True only for strictly rising values. is_sorted alone accepts equal neighbours, so adjacent_find
// then looks for duplicates, which sorting has placed side by side: 1, 2, 2 passes the first test
// and fails the second.
template<class Table>
bool ascending(const Table& table)
{
  return std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; }) &&
         std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first == b.first; }) == table.end();
}

// Both ends of the id range are refused: None below, and 33, just past 32, the highest id that the
// group lists further down expect.
static_assert(isKnownTileId(TileId::Switch) && !isKnownTileId(TileId::None) && !isKnownTileId(static_cast<TileId>(33)));
static_assert(tileIdFromClassId("board_tile.rail.turnout_3way") == TileId::RailTurnout3Way);
// One 45 degree step back from 0 must wrap to 315 rather than go negative.
static_assert(rotateBy(TileRotate::Deg0, -1) == TileRotate::Deg315);

// The class ids with one more at the end, as when a kind is added without its row.
constexpr auto classIdsWithOneMore()
{
  std::array<std::string_view, tileClassIds.size() + 1> ids{};
  for(size_t i = 0; i < tileClassIds.size(); ++i)
    ids[i] = tileClassIds[i];
  // The loop fills all slots but the last, so only this extra entry sets the array apart from the
  // real table.
  ids.back() = "board_tile.misc.future";
  return ids;
}

// The rows with two swapped.
constexpr auto kindsSwapped()
{
  // Works on a copy, so the real table stays as it is. Row 0 is left alone because the mismatch
  // must be found among the ordinary kinds.
  auto kinds = tileKinds;
  std::swap(kinds[1], kinds[2]);
  return kinds;
}

// The real tables must match, and the two altered ones must not. Without the negative cases, a
// check that returned true for everything would pass.
static_assert(tileKindsMatch(tileClassIds, tileKinds));
static_assert(!tileKindsMatch(classIdsWithOneMore(), tileKinds));
static_assert(!tileKindsMatch(tileClassIds, kindsSwapped()));
// An id outside the table gets a row without a picture instead of an out-of-range read. The
// address comparison shows that the lookup for None returns row 0 itself, not a copy.
static_assert(tileKind(static_cast<TileId>(33)).picture == TilePicture::None && &tileKind(TileId::None) == &tileKinds[0]);
}

class BoardVocabularyTest : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void enumValueNames_data()
  {
    // Column names and types must agree with the QFETCH lines in enumValueNames, and each row must
    // stream its values in this order.
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("expected");

    // The row tag has to equal the enum's own name, since the test compares the two. The name is
    // passed as pointer and length, so the conversion does not depend on a terminating zero.
    QTest::newRow("turnout_position") << QString::fromUtf8(turnoutPositionEnumName.data(), turnoutPositionEnumName.size()) << entries(turnoutPositionValueNames) << ascending(turnoutPositionValueNames)
                                      << QStringList{"0 unknown", "1 straight", "2 left", "3 right", "4 crossed", "5 diverged", "6 double_slip_straight_a", "7 double_slip_straight_b"};
    QTest::newRow("signal_aspect") << QString::fromUtf8(signalAspectEnumName.data(), signalAspectEnumName.size()) << entries(signalAspectValueNames) << ascending(signalAspectValueNames)
                                   << QStringList{"0 unknown", "1 stop", "2 proceed", "3 proceed_reduced_speed"};
    QTest::newRow("sensor_state") << QString::fromUtf8(sensorStateEnumName.data(), sensorStateEnumName.size()) << entries(sensorStateValueNames) << ascending(sensorStateValueNames)
                                  << QStringList{"0 unknown", "1 occupied", "2 free", "3 idle", "4 triggered"};
    QTest::newRow("block_state") << QString::fromUtf8(blockStateEnumName.data(), blockStateEnumName.size()) << entries(blockStateValueNames) << ascending(blockStateValueNames)
                                 << QStringList{"0 unknown", "1 occupied", "2 free", "3 reserved"};
    QTest::newRow("direction_control_state") << QString::fromUtf8(directionControlStateEnumName.data(), directionControlStateEnumName.size()) << entries(directionControlStateValueNames)
                                             << ascending(directionControlStateValueNames) << QStringList{"0 none", "1 a_to_b", "2 b_to_a", "3 both"};
    // Starts at 1, unlike the other state enums here: 0 has no name in this table.
    QTest::newRow("decoupler_state") << QString::fromUtf8(decouplerStateEnumName.data(), decouplerStateEnumName.size()) << entries(decouplerStateValueNames) << ascending(decouplerStateValueNames)
                                     << QStringList{"1 deactivated", "2 activated"};
    // The values are bit sums, which is why they have gaps: 17 is 0x10 for top plus 0x01 for left,
    // 34 is 0x20 plus 0x02, and 68 is 0x40 plus 0x04.
    QTest::newRow("text_align") << QString::fromUtf8(textAlignEnumName.data(), textAlignEnumName.size()) << entries(textAlignValueNames) << ascending(textAlignValueNames)
                                << QStringList{"17 top_left", "18 top_center", "20 top_right", "33 center_left", "34 center", "36 center_right", "65 bottom_left", "66 bottom_center", "68 bottom_right"};
    QTest::newRow("color") << QString::fromUtf8(colorEnumName.data(), colorEnumName.size()) << entries(colorValueNames) << ascending(colorValueNames)
                           << QStringList{"0 none", "1 black", "2 silver", "3 gray", "4 white", "5 maroon", "6 red", "7 purple", "8 fuchsia",
                                          "9 green", "10 lime", "11 olive", "12 yellow", "13 navy", "14 blue", "15 teal", "16 aqua"};
  }

  void enumValueNames()
  {
    QFETCH(QString, enumName);
    QFETCH(QStringList, actual);
    QFETCH(bool, sorted);
    QFETCH(QStringList, expected);
    QCOMPARE(enumName, QString::fromLatin1(QTest::currentDataTag()));
    // Compares the full list, so an added, removed, renamed or renumbered value fails until the
    // expected row is changed too.
    QCOMPARE(actual, expected);
    QVERIFY(sorted);
  }

  void textAlignBits()
  {
    // Horizontal in bits 0-2 and vertical in bits 4-6, one of each.
    for(const auto& [value, name] : textAlignValueNames)
    {
      const int v = static_cast<int>(value);
      // Exactly one bit may be set in each group. For 20, which is 0x14, the low mask leaves 0x04
      // and the high mask leaves 0x10.
      QCOMPARE(std::popcount(static_cast<unsigned>(v & 0x07)), 1);
      QCOMPARE(std::popcount(static_cast<unsigned>(v & 0x70)), 1);
      // Bit 3, bit 7 and everything above must be clear, which the two masks before do not look
      // at.
      QCOMPARE(v & ~0x77, 0);
      const QString n = QLatin1String(name);
      // Name and bit must agree in both directions. The centre bits 0x02 and 0x20 need no line of
      // their own: with one bit set per group and neither outer bit present, only the centre one
      // is left.
      QCOMPARE(n.startsWith(QLatin1String("top")), (v & 0x10) != 0);
      QCOMPARE(n.startsWith(QLatin1String("bottom")), (v & 0x40) != 0);
      QCOMPARE(n.endsWith(QLatin1String("left")), (v & 0x01) != 0);
      QCOMPARE(n.endsWith(QLatin1String("right")), (v & 0x04) != 0);
    }
  }

  void classIds()
  {
    std::set<std::string_view> seen;
    // Starts at 1 because None has no class id; that case is checked after the loop.
    for(uint16_t value = 1; value <= tileIdLast; ++value)
    {
      const auto id = static_cast<TileId>(value);
      const std::string_view classId = tileClassId(id);
      QVERIFY2(classId.starts_with(tileClassIdPrefix), classId.data());
      // insert reports false in second when the text is already there, so two kinds sharing a
      // class id fail here.
      QVERIFY(seen.insert(classId).second);
      QCOMPARE(tileIdFromClassId(classId), id);
    }
    QCOMPARE(tileClassId(TileId::RailBlock), std::string_view("board_tile.rail.block"));
    QCOMPARE(tileClassId(TileId::Label), std::string_view("board_tile.misc.label"));
    QVERIFY(tileClassId(TileId::None).empty());
    QVERIFY(tileClassId(static_cast<TileId>(33)).empty());
    QVERIFY(tileClassId(static_cast<TileId>(0xffff)).empty());
    QCOMPARE(tileIdFromClassId(""), TileId::None);
    // Only a complete class id is recognised: a leading part or a trailing space gives None, not
    // the nearest kind.
    QCOMPARE(tileIdFromClassId("board_tile.rail"), TileId::None);
    QCOMPARE(tileIdFromClassId("board_tile.rail.straight "), TileId::None);
  }

  void tileKindGroups()
  {
    QList<int> turnouts;
    QList<int> slips;
    QList<int> bridges;
    QList<int> signalKinds;
    QList<int> crosses;
    QList<int> objects;
    QList<int> menus;
    QList<int> withoutState;
    // Runs past the last kind on purpose, so that an id beyond the table turning up in a group
    // also fails. Values are appended in rising order, and the expected lists must be written that
    // way.
    for(int value = 0; value <= 40; ++value)
    {
      const auto id = static_cast<TileId>(value);
      if(tileKind(id).hasObject)
        objects.append(value);
      if(tileKind(id).hasMenu)
        menus.append(value);
      // The isKnownTileId test keeps ids such as 0 and 33 out, which are not kinds and so should
      // not count as kinds without state.
      if(isKnownTileId(id) && !tileKind(id).hasState)
        withoutState.append(value);
      if(isRailTurnout(id))
        turnouts.append(value);
      if(isRailSlip(id))
        slips.append(value);
      if(isRailBridge(id))
        bridges.append(value);
      if(isRailSignal(id))
        signalKinds.append(value);
      if(isRailCross(id))
        crosses.append(value);
    }
    // Slips 10 and 11 count as turnouts as well, so code that treats them differently has to test
    // for a slip first.
    QCOMPARE(turnouts, (QList<int>{6, 7, 8, 9, 10, 11, 17, 18, 19, 20}));
    QCOMPARE(slips, (QList<int>{10, 11}));
    QCOMPARE(bridges, (QList<int>{21, 22, 23}));
    QCOMPARE(signalKinds, (QList<int>{12, 13}));
    QCOMPARE(crosses, (QList<int>{4, 5}));
    // One list serves both checks: a kind has a menu exactly when it has an object.
    const QList<int> withObject{6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 26, 27, 28, 29, 30, 31, 32};
    QCOMPARE(objects, withObject);
    QCOMPARE(menus, withObject);
    // All three also stand in withObject, so having an object does not imply having a state.
    QCOMPARE(withoutState, (QList<int>{27, 31, 32}));
  }

  void ports_data()
  {
    QTest::addColumn<int>("port");
    QTest::addColumn<QPointF>("expected");

    // Ports run clockwise from the bottom in 45 degree steps. With y growing downwards, the
    // rectangle spans x 10 to 60 and y 20 to 60, with its centre at (35, 40).
    QTest::newRow("S") << 0 << QPointF(35, 60);
    QTest::newRow("SW") << 1 << QPointF(10, 60);
    QTest::newRow("W") << 2 << QPointF(10, 40);
    QTest::newRow("NW") << 3 << QPointF(10, 20);
    QTest::newRow("N") << 4 << QPointF(35, 20);
    QTest::newRow("NE") << 5 << QPointF(60, 20);
    QTest::newRow("E") << 6 << QPointF(60, 40);
    QTest::newRow("SE") << 7 << QPointF(60, 60);
  }

  void ports()
  {
    QFETCH(int, port);
    QFETCH(QPointF, expected);
    // Width and height differ and the origin is not zero, so swapping the sides or forgetting the
    // offset gives a wrong point. S, for example, is (10 + 50 / 2, 20 + 40) = (35, 60).
    const QRectF rect(10, 20, 50, 40);
    QCOMPARE(tilePortPoint(rect, static_cast<TilePort>(port)), expected);
    // The row number serves as port and as rotation, because a tile's start port has the same
    // number as its rotation.
    QCOMPARE(startPort(static_cast<TileRotate>(port)), static_cast<TilePort>(port));
    // The end port lies opposite, four steps on and wrapped at eight: for 6 (E), (6 + 4) % 8 = 2,
    // which is W.
    QCOMPARE(tilePortPoint(rect, endPort(static_cast<TileRotate>(port))), tilePortPoint(rect, static_cast<TilePort>((port + 4) % 8)));
  }

  void rotations()
  {
    for(int r = 0; r < 256; ++r)
      QCOMPARE(isValidTileRotate(static_cast<TileRotate>(r)), r <= 7);
    // Steps are 45 degrees and wrap both ways: 270 + 135 = 405 becomes 45, 45 - 90 = -45 becomes
    // 315, and eight steps are a full turn.
    QCOMPARE(rotateBy(TileRotate::Deg270, 3), TileRotate::Deg45);
    QCOMPARE(rotateBy(TileRotate::Deg45, -2), TileRotate::Deg315);
    QCOMPARE(rotateBy(TileRotate::Deg90, 8), TileRotate::Deg90);
    QCOMPARE(tileRotateDegrees(TileRotate::Deg315), 315);
  }

  void stateByte()
  {
    // The state is the top byte of the 32-bit tile data; the 0x123 in the low bits must not leak
    // into it.
    QCOMPARE(TileStateByte::fromTileData(0xA5000123u), uint8_t(0xA5));
    // The byte has no meaning by itself; the kind of tile decides which accessor applies. The
    // value 3 is a right turnout position, both tracks of a bridge, or both sides of a block.
    QCOMPARE(TileStateByte::crossState(1), CrossState::Main);
    QCOMPARE(TileStateByte::crossState(2), CrossState::Crossing);
    QCOMPARE(TileStateByte::reservedPosition(3), TurnoutPosition::Right);
    QVERIFY(TileStateByte::bridgeMainReserved(3) && TileStateByte::bridgeSecondReserved(3));
    // Bit 0 is the main track and bit 1 the second, so 2 reserves the second alone.
    QVERIFY(!TileStateByte::bridgeMainReserved(2) && TileStateByte::bridgeSecondReserved(2));
    QVERIFY(TileStateByte::blockAReserved(1) && !TileStateByte::blockBReserved(1));
    QVERIFY(TileStateByte::blockAReserved(3) && TileStateByte::blockBReserved(3));
    // 0x80 counts as reserved too, so the test covers more than the two low bits used above.
    QVERIFY(!TileStateByte::isReserved(0) && TileStateByte::isReserved(0x80));
  }

  void schemeChoice_data()
  {
    QTest::addColumn<qint64>("setting");
    QTest::addColumn<bool>("light");

    QTest::newRow("0 dark") << qint64(0) << false;
    QTest::newRow("1 light") << qint64(1) << true;
    QTest::newRow("2 falls back to dark") << qint64(2) << false;
    QTest::newRow("-1 falls back to dark") << qint64(-1) << false;
    // Cut to 32 bits this value would be 1 and select light, so the choice has to be made on the
    // full 64-bit setting.
    QTest::newRow("2^32 + 1 falls back to dark") << qint64(0x100000001) << false;
  }

  void schemeChoice()
  {
    QFETCH(qint64, setting);
    QFETCH(bool, light);
    // Compares addresses, so the function must return one of the two shared schemes and not a copy
    // with equal colours.
    QCOMPARE(&getBoardColorScheme(setting), light ? &BoardColorScheme::light : &BoardColorScheme::dark);
  }

  void schemeFromSettingEnum()
  {
    QCOMPARE(&getBoardColorScheme(BoardSettings::ColorScheme::Light), &BoardColorScheme::light);
    QCOMPARE(&getBoardColorScheme(BoardSettings::ColorScheme::Dark), &BoardColorScheme::dark);
    QCOMPARE(&getBoardColorScheme(static_cast<BoardSettings::ColorScheme>(7)), &BoardColorScheme::dark);
  }

  void schemes()
  {
    const auto& dark = BoardColorScheme::dark;
    const auto& light = BoardColorScheme::light;
    QCOMPARE(dark.background, QColor(0x10, 0x10, 0x10));
    QCOMPARE(light.background, QColor(0xf5, 0xf5, 0xf5));
    QCOMPARE(dark.track, QColor(0xc0, 0xc0, 0xc0));
    QCOMPARE(light.track, QColor(0, 0, 0));
    QCOMPARE(dark.turnoutState, QColor(0, 0, 0xff));
    QCOMPARE(light.turnoutState, QColor(0, 0xff, 0xff));
    QCOMPARE(dark.blockOccupied, QColor(0xc6, 0x66, 0x66));
    QCOMPARE(light.blockOccupied, QColor(0xc6, 0x44, 0x44));
    // A deactivated decoupler has the colour of the background in each scheme, so changing a
    // background means changing this colour with it.
    QCOMPARE(dark.decouplerDeactivated, dark.background);
    QCOMPARE(light.decouplerDeactivated, light.background);
    QCOMPARE(dark.blockHighlightAlpha, 0.2);
    QCOMPARE(light.blockHighlightAlpha, 0.3);
    // Reserved track and reserved block are the same yellow in both schemes.
    for(const auto* scheme : {&dark, &light})
    {
      QCOMPARE(scheme->trackReserved, QColor(0xff, 0xff, 0));
      QCOMPARE(scheme->blockReserved, scheme->trackReserved);
      QCOMPARE(scheme->grid, QColor(0x40, 0x40, 0x40));
      QCOMPARE(scheme->sensorUnknown, QColor(0x10, 0x10, 0x10));
      // Listed by hand: a colour added to the scheme is checked only once it is added here as
      // well.
      const QColor all[] = {scheme->background, scheme->foreground, scheme->grid, scheme->track, scheme->trackDisabled,
                            scheme->trackReserved, scheme->trackReservedDisabled, scheme->blockFree, scheme->blockReserved,
                            scheme->blockOccupied, scheme->blockUnknown, scheme->blockText, scheme->sensorFree, scheme->sensorOccupied,
                            scheme->sensorIdle, scheme->sensorTriggered, scheme->sensorUnknown, scheme->turnoutState,
                            scheme->decouplerDeactivated, scheme->decouplerActivated};
      for(const QColor& colour : all)
      {
        // A default-constructed QColor is invalid, so a colour left unset is caught here.
        QVERIFY(colour.isValid());
        QCOMPARE(colour.alpha(), 255);
      }
    }
    QCOMPARE(dark.blockText, QColor(0, 0, 0));
    QCOMPARE(light.blockText, QColor(0xff, 0xff, 0xff));
  }

  void colours_data()
  {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");  // empty: invalid

    // Indexed by colour value, so the order must follow colorValueNames.
    const char* html[] = {"", "#000000", "#c0c0c0", "#808080", "#ffffff", "#800000", "#ff0000", "#800080", "#ff00ff",
                          "#008000", "#00ff00", "#808000", "#ffff00", "#000080", "#0000ff", "#008080", "#00ffff"};
    // Uses the value as row index, which holds because that table runs from 0 to 16 without gaps.
    // addRow formats the tag, for example "6 red".
    for(int value = 0; value <= 16; ++value)
      QTest::addRow("%d %s", value, colorValueNames[value].second) << value << QString::fromLatin1(html[value]);
    // 17 is the first value after aqua; it and 255 must give an invalid colour, not a read past
    // the table.
    QTest::newRow("17") << 17 << QString();
    QTest::newRow("255") << 255 << QString();
  }

  void colours()
  {
    QFETCH(int, value);
    QFETCH(QString, expected);
    const QColor colour = toQColor(static_cast<Color>(value));
    QCOMPARE(colour.isValid(), !expected.isEmpty());
    // An invalid QColor still reports its name as "#000000", the same as black, so validity is
    // compared first and the name only read for valid colours.
    if(colour.isValid())
    {
      QCOMPARE(colour.name(), expected);
      // name() gives only red, green and blue, so opacity needs its own check.
      QCOMPARE(colour.alpha(), 255);
    }
  }
};

// Generates main, which runs the slots. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file rather than a header.
QTEST_MAIN(BoardVocabularyTest)
#include "tst_boardvocabulary.moc"
