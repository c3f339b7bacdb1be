/*
 * Builds a small world of described objects (a map, its parent tile, items and their actions),
 * serves it through a test session, and checks what an I/O map editor makes of it. A test fills a
 * MapOptions, passes it to start(), creates the editor on the fetched map and waits with filled()
 * before looking at cells. Changes are then pushed from the server side and calls are read back as
 * frames, so both directions of the protocol take part. The session, the map and the global locale
 * are shared state: start() sets them up and cleanup() drops them after each data row.
 */
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "langfile.hpp"
#include "editors/createwidget.hpp"
#include "editors/iomapwidget.hpp"
#include "editors/methodicon.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertypairoutputaction.hpp"
#include "editors/propertyspinbox.hpp"
#include "board/boardcolorscheme.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/locale.hpp"
#include "itemevents.hpp"
#include "mirror/object.hpp"
#include "requestserver.hpp"
#include "testsession.hpp"

// The data tables of keyTexts, testFrames and keyIcons carry whole descriptions as columns, and Qt
// Test passes column values by meta type. The macro has to stand at global scope, hence its place
// before the unnamed namespace.
Q_DECLARE_METATYPE(ItemDescription)

namespace
{
using I = ItemDescription;

// Handles must be unique within a world. Root takes 1, items count up from 110 and actions from
// 200, so up to 90 items fit before an item handle would meet the first action's.
constexpr uint32_t mapHandle = 100;
constexpr uint32_t tileHandle = 101;
constexpr uint32_t firstItemHandle = 110;
constexpr uint32_t firstActionHandle = 200;

//! What the map of a test carries.
struct MapOptions
{
  // Also the prefix of the key column's header text: with this class the lookup key is
  // "output_map.turnout:key", which the test locale turns into "Position".
  QString classId = QStringLiteral("output_map.turnout");
  bool test = true;
  // This and the two Visible flags for swap and ecos_object below matter only when the member
  // itself is added; an absent member gets no attribute.
  bool testEnabled = true;
  bool swap = false;
  bool swapVisible = true;
  bool parent = true;
  // Selects the kind of tile the key pictures are drawn for. It is stored on the parent object, so
  // it has no effect when parent is false.
  int tileId = 6;
  QVariantList addresses{10, 11, 12};
  bool addressesVisible = true;
  bool ecosObject = false;
  bool ecosObjectVisible = true;
  //! One item per key; each item gets one action per address.
  QList<ItemDescription> keys;
  // When set, "use" is true in row 0 and false in all others, so a test can tell the rows' check
  // boxes apart.
  bool withUse = false;
  bool withVisible = true;
  //! Name of the sub-item list of the items.
  QString subItems = QStringLiteral("output_actions");
};

// With the test locale, value 1 reads "Straight" and 2 reads "Left". Other values, such as the 3
// in testFrames, have no text there.
ItemDescription enumKey(qint64 value)
{
  return I::enumProperty(QStringLiteral("key"), QStringLiteral("turnout_position"), value, PropertyFlags::AccessRead);
}

ItemDescription boolKey(bool value)
{
  return I::property(QStringLiteral("key"), ValueType::Boolean, value, PropertyFlags::AccessRead);
}

// The same string serves as the object's "id" and as its entry in the map's "items" list; the two
// have to match for the list to lead to the object.
QString itemId(int row)
{
  return QStringLiteral("map.item%1").arg(row);
}

QString actionId(int row, int column)
{
  return QStringLiteral("map.item%1.action%2").arg(row).arg(column);
}

// Row 1, column 2 gives 200 + 12 = 212. A row has room for ten columns: column 10 of row 0 would
// give 210, the handle of row 1, column 0.
uint32_t actionHandle(int row, int column)
{
  return firstActionHandle + static_cast<uint32_t>(row * 10 + column);
}

//! Distance of two colours, per channel at most.
int colourDistance(QColor a, QColor b)
{
  // The largest channel difference counts, not the sum: (128, 128, 128) against (132, 128, 126)
  // gives 4. Alpha is left out, so callers have to look at it themselves.
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Counts fully opaque pixels alone, so half-transparent edge pixels can't produce a match. The
// tolerance is inclusive. Tests for a colour's absence pass a tighter 2, so that a merely similar
// blend doesn't count as the colour.
bool hasPixelNear(const QImage& image, QColor colour, int tolerance = 8)
{
  for(int y = 0; y < image.height(); ++y)
    for(int x = 0; x < image.width(); ++x)
      if(image.pixelColor(x, y).alpha() == 255 && colourDistance(image.pixelColor(x, y), colour) <= tolerance)
        return true;
  // An empty image ends here too. A check that a colour is absent therefore proves something only
  // next to one that finds another colour in the same image.
  return false;
}
}

// The I/O map editor against the test double: its form and table columns,
// key texts and pictures, test calls, rows and sub-item cells, the swap icon,
// and that fetches still in flight never reach an editor that has gone.
class IOMapWidgetTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<TestSession> session;
  // Set by start() and fetched through the session, so cleanup() releases it before the session.
  ObjectPtr map;
  // Lives as long as the test object, so each start() overwrites the same language file in it.
  QTemporaryDir dir;

  // Has to run before an editor is made: it installs the locale, fills the world, starts the
  // session and fetches the map, in that order. False means that the language file, the session or
  // the map failed, so callers wrap it in QVERIFY.
  bool start(const MapOptions& options)
  {
    // Keys have the form "class:member" or "enum:value". "output_map.signals:key" is absent on
    // purpose of the fixedColumns row that expects a missing text to show as its own key. The %1
    // in address_x takes the address, giving tooltips such as "Address 10".
    LangFile::Records texts{
      {"output_map.turnout:key", "Position"},
      {"output_map.signal:key", "Aspect"},
      {"feedback_map.sensor:key", "State"},
      {"output_map:use", "Use"},
      {"output_map:test", "Test"},
      {"output_map:address_x", "Address %1"},
      {"output.ecos_object:state", "State"},
      {"turnout_position:straight", "Straight"},
      {"turnout_position:left", "Left"},
      {"alias:on", "Switched on"},
    };
    const QString path = dir.filePath(QStringLiteral("test.lang"));
    if(!LangFile::write(path, LangFile::bytes(texts)))
      return false;
    Locale::instance = std::make_unique<Locale>(path.toStdString());

    session = std::make_unique<TestSession>();
    TestWorld& world = session->world;
    world.add({1, QStringLiteral("root"), {I::objectProperty(QStringLiteral("world"), QString())}});
    world.rootHandle = 1;

    ObjectDescription mapObject(mapHandle, options.classId, {I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("map"))});
    // Without a parent both the property and the tile object are left out, so the map has nothing
    // that could name a tile kind.
    if(options.parent)
    {
      mapObject.add(I::objectProperty(QStringLiteral("parent"), QStringLiteral("tile"), PropertyFlags::AccessRead));
      world.add(ObjectDescription(tileHandle, QStringLiteral("board_tile.rail.turnout_left_45"),
        {I::property(QStringLiteral("id"), ValueType::String, QStringLiteral("tile")), I::property(QStringLiteral("tile_id"), ValueType::Integer, options.tileId)}));
    }
    // Hiding the list changes an attribute and not its contents; the addresses still decide how
    // many actions each item gets below.
    auto addresses = I::vectorProperty(QStringLiteral("addresses"), ValueType::Integer, options.addresses);
    if(!options.addressesVisible)
      addresses.attribute(AttributeName::Visible, ValueType::Boolean, false);
    mapObject.add(addresses);
    mapObject.add(I::method(QStringLiteral("add_address"), ValueType::Invalid));
    mapObject.add(I::method(QStringLiteral("remove_address"), ValueType::Invalid));
    if(options.ecosObject)
    {
      auto ecos = I::property(QStringLiteral("ecos_object"), ValueType::Integer, 0).arrayAttribute(AttributeName::Values, ValueType::Integer, {0, 1000});
      if(!options.ecosObjectVisible)
        ecos.attribute(AttributeName::Visible, ValueType::Boolean, false);
      mapObject.add(ecos);
    }
    // Collects the ids in key order, which makes the index in options.keys the table row the tests
    // look at.
    QStringList itemIds;
    for(int row = 0; row < options.keys.size(); ++row)
    {
      itemIds.append(itemId(row));
      ObjectDescription item(firstItemHandle + static_cast<uint32_t>(row), QStringLiteral("output_map_item"),
        {I::property(QStringLiteral("id"), ValueType::String, itemId(row)), options.keys[row]});
      if(options.withUse)
        item.add(I::property(QStringLiteral("use"), ValueType::Boolean, row == 0));
      if(options.withVisible)
        item.add(I::property(QStringLiteral("visible"), ValueType::Boolean, true));
      QStringList actions;
      // One action per address, even when the addresses are hidden. In stateColumn each item thus
      // has three actions while the table offers one column or none for them, which shows that
      // surplus sub-items get no cell.
      for(int column = 0; column < options.addresses.size(); ++column)
      {
        actions.append(actionId(row, column));
        world.add(ObjectDescription(actionHandle(row, column), QStringLiteral("output_map_action"),
          {I::property(QStringLiteral("id"), ValueType::String, actionId(row, column)),
            I::enumProperty(QStringLiteral("action"), QStringLiteral("pair_output_action"), column % 3)}));
      }
      item.add(I::objectVectorProperty(options.subItems, actions));
      world.add(item);
    }
    // Added for an empty key list as well; the map then has an "items" list with no entries rather
    // than no such property.
    mapObject.add(I::objectVectorProperty(QStringLiteral("items"), itemIds));
    if(options.test)
    {
      // The parameter is declared as an enum, yet the argument a click sends depends on the row's
      // key: testFrames expects an integer for enum keys and a boolean for boolean ones.
      auto test = I::method(QStringLiteral("test"), ValueType::Invalid, {ValueType::Enum});
      if(!options.testEnabled)
        test.attribute(AttributeName::Enabled, ValueType::Boolean, false);
      mapObject.add(test);
    }
    if(options.swap)
    {
      auto swap = I::method(QStringLiteral("swap_outputs"), ValueType::Invalid);
      if(!options.swapVisible)
        swap.attribute(AttributeName::Visible, ValueType::Boolean, false);
      mapObject.add(swap);
    }
    world.add(mapObject);

    if(!session->start())
      return false;
    map = session->getObject(QStringLiteral("map"));
    return map != nullptr;
  }

  //! Every frame the client sent before this call has reached the server,
  //! and every reply sent before its answer has been handled.
  bool sync()
  {
    // Asks for an id that the world doesn't hold, so the error is the expected answer and proves
    // that the round trip took place. True means the error came back.
    std::optional<Error> error;
    session->getObject(QStringLiteral("no-such-object"), &error);
    return error.has_value();
  }

  static QStringList headers(const QTableWidget& table)
  {
    // A column without a header item yields an empty string, so the list keeps one entry per
    // column and a missing header shows up as a mismatch instead of a null access.
    QStringList texts;
    for(int column = 0; column < table.columnCount(); ++column)
      texts.append(table.horizontalHeaderItem(column) ? table.horizontalHeaderItem(column)->text() : QString());
    return texts;
  }

  //! Waits until the rows and every sub-item cell have arrived.
  static bool filled(IOMapWidget& editor, int rows)
  {
    // Both conditions are needed. The row count can be right while sub-items are still on their
    // way, and a pending count of zero can also hold before any row has asked for its sub-items.
    // The parent tile is not part of the condition.
    return waitUntil([&] { return editor.table()->rowCount() == rows && editor.pendingSubItemFetches() == 0; });
  }

  static MapOptions twoTurnoutItems()
  {
    MapOptions options;
    options.keys = {enumKey(1), enumKey(2)};
    return options;
  }

private Q_SLOTS:
  // Qt Test calls this after every test function and data row, when the editors local to the test
  // are already gone. The map goes before the session it came from, and the locale goes last.
  void cleanup()
  {
    map.reset();
    session.reset();
    Locale::instance.reset();
  }

  // The expected lists state the rule: the key column comes first, "Use" follows for the signal
  // class alone, and "Test" appears when the map has that method. The last row has "use" on its
  // items too but must not show it.
  void fixedColumns_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<bool>("test");
    QTest::addColumn<QStringList>("fixed");

    QTest::newRow("signal map with test") << "output_map.signal" << true << QStringList{"Aspect", "Use", "Test"};
    QTest::newRow("signal map without test") << "output_map.signal" << false << QStringList{"Aspect", "Use"};
    QTest::newRow("turnout map with test") << "output_map.turnout" << true << QStringList{"Position", "Test"};
    QTest::newRow("feedback map") << "feedback_map.sensor" << false << QStringList{"State"};
    // only the exact class id makes a signal map
    QTest::newRow("signal prefix only") << "output_map.signals" << false << QStringList{"output_map.signals:key"};
  }

  void fixedColumns()
  {
    QFETCH(QString, classId);
    QFETCH(bool, test);
    QFETCH(QStringList, fixed);

    // All rows get items with a "use" property, so the missing column in the other maps comes from
    // the class id and not from missing data.
    MapOptions options = twoTurnoutItems();
    options.classId = classId;
    options.test = test;
    options.withUse = true;
    QVERIFY(start(options));

    // the factory picks this editor for every map class
    std::unique_ptr<QWidget> widget(createWidget(map));
    // The unique_ptr keeps ownership of the widget; the cast yields null if the factory chose
    // another editor.
    auto* editor = dynamic_cast<IOMapWidget*>(widget.get());
    QVERIFY(editor);
    // Checked before any row has arrived, so the fixed columns must be settled by construction. A
    // signal map with a test method has three of them, which puts the first address in column 3.
    QCOMPARE(editor->firstAddressColumn(), fixed.size());
    QVERIFY(filled(*editor, 2));
    QCOMPARE(headers(*editor->table()), (fixed + QStringList{"#10", "#11", "#12"}));
    QVERIFY(!editor->table()->verticalHeader()->isVisible());
    QCOMPARE(editor->table()->editTriggers(), QAbstractItemView::NoEditTriggers);

    const bool signalMap = classId == QLatin1String("output_map.signal");
    for(int row = 0; row < 2; ++row)
    {
      // Column 1 holds different things in the other maps: the test button, or the first address
      // editor when there is no test method. Neither may contain a property check box. In a signal
      // map the box is a child of the cell widget, hence findChild.
      QWidget* use = editor->table()->cellWidget(row, 1);
      QCOMPARE(use && use->findChild<PropertyCheckBox*>(), signalMap);
      if(signalMap)
        QCOMPARE(use->findChild<PropertyCheckBox*>()->isChecked(), row == 0);
      // The button sits right after the fixed columns before it: column 2 behind "Use", otherwise
      // column 1. Without a test method that cell belongs to the first address, so the cast must
      // give null.
      auto* button = qobject_cast<QPushButton*>(editor->table()->cellWidget(row, signalMap ? 2 : 1));
      QCOMPARE(button != nullptr, test);
      if(button)
        QCOMPARE(button->text(), "Test");
    }
    QCOMPARE(int(editor->testButtons().size()), test ? 2 : 0);
    // the first address column holds the sub-items' editors
    QVERIFY(dynamic_cast<PropertyPairOutputAction*>(editor->table()->cellWidget(0, editor->firstAddressColumn())));
  }

  void addressHeaders()
  {
    QVERIFY(start(twoTurnoutItems()));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QTableWidget& table = *editor.table();
    QCOMPARE(headers(table), (QStringList{"Position", "Test", "#10", "#11", "#12"}));
    QCOMPARE(table.horizontalHeaderItem(2)->data(Qt::ToolTipRole).toString(), "Address 10");
    QCOMPARE(table.horizontalHeaderItem(4)->data(Qt::ToolTipRole).toString(), "Address 12");

    // removing an address drops the last column as soon as the list changes
    auto* addresses = map->getVectorProperty(QStringLiteral("addresses"));
    // Listens to the property the editor works from. The headers are compared directly after each
    // wait, without retrying, so the table must be up to date by the time the signal has been
    // handled.
    QSignalSpy changed(addresses, &BaseProperty::valueChanged);
    // The items keep three actions each while the map now has two addresses, so the columns have
    // to follow the map's list and not the number of sub-items.
    QVERIFY(session->server.pushChange(mapHandle, QStringLiteral("addresses"), QVariantList{10, 11}));
    QVERIFY(changed.wait(5000));
    QCOMPARE(headers(table), (QStringList{"Position", "Test", "#10", "#11"}));
    QVERIFY(dynamic_cast<PropertyPairOutputAction*>(table.cellWidget(1, 3)));

    // a changed address renames its header
    QVERIFY(session->server.pushChange(mapHandle, QStringLiteral("addresses"), QVariantList{10, 17}));
    QVERIFY(changed.wait(5000));
    QCOMPARE(headers(table), (QStringList{"Position", "Test", "#10", "#17"}));
    QCOMPARE(table.horizontalHeaderItem(3)->data(Qt::ToolTipRole).toString(), "Address 17");
  }

  // Visible addresses take precedence. If they are hidden, a visible ecos_object gives a single
  // "State" column, and if that is hidden or missing there is no such column. In the last row the
  // visibility flag has no effect, as the property isn't created.
  void stateColumn_data()
  {
    QTest::addColumn<bool>("addressesVisible");
    QTest::addColumn<bool>("ecosObject");
    QTest::addColumn<bool>("ecosObjectVisible");
    QTest::addColumn<QStringList>("addressHeaders");

    QTest::newRow("addresses win") << true << true << true << QStringList{"#10", "#11", "#12"};
    QTest::newRow("hidden addresses, ecos object") << false << true << true << QStringList{"State"};
    QTest::newRow("both hidden") << false << true << false << QStringList{};
    QTest::newRow("hidden addresses, no ecos object") << false << false << true << QStringList{};
  }

  void stateColumn()
  {
    QFETCH(bool, addressesVisible);
    QFETCH(bool, ecosObject);
    QFETCH(bool, ecosObjectVisible);
    QFETCH(QStringList, addressHeaders);

    MapOptions options = twoTurnoutItems();
    options.addressesVisible = addressesVisible;
    options.ecosObject = ecosObject;
    options.ecosObjectVisible = ecosObjectVisible;
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QCOMPARE(headers(*editor.table()), (QStringList{"Position", "Test"} + addressHeaders));
    // a column the table lacks gets no editor
    QCOMPARE(editor.table()->cellWidget(0, 2) != nullptr, !addressHeaders.isEmpty());
  }

  // Enum keys show the translated value. Boolean keys show their alias if the two alias lists pair
  // up and contain the value, otherwise "true" or "false". Other key types show "?".
  void keyTexts_data()
  {
    QTest::addColumn<ItemDescription>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("enum") << enumKey(2) << "Left";
    QTest::newRow("true without aliases") << boolKey(true) << "true";
    QTest::newRow("false without aliases") << boolKey(false) << "false";
    // The part between the dollar signs is looked up in the locale and the rest is kept:
    // "alias:on" is "Switched on", so "$alias:on$ now" becomes "Switched on now".
    QTest::newRow("alias of true") << ItemDescription(boolKey(true))
                                         .arrayAttribute(AttributeName::AliasKeys, ValueType::Boolean, {true, false})
                                         .arrayAttribute(AttributeName::AliasValues, ValueType::String, {"$alias:on$ now", "Off"})
                                  << "Switched on now";
    QTest::newRow("alias of false") << ItemDescription(boolKey(false))
                                          .arrayAttribute(AttributeName::AliasKeys, ValueType::Boolean, {true, false})
                                          .arrayAttribute(AttributeName::AliasValues, ValueType::String, {"On", "Off"})
                                   << "Off";
    // The first entries would pair true with "On", but two keys against one value make the lists
    // unusable as a whole, so the plain text is expected.
    QTest::newRow("alias lists of different lengths") << ItemDescription(boolKey(true))
                                                            .arrayAttribute(AttributeName::AliasKeys, ValueType::Boolean, {true, false})
                                                            .arrayAttribute(AttributeName::AliasValues, ValueType::String, {"On"})
                                                     << "true";
    QTest::newRow("no matching alias") << ItemDescription(boolKey(true))
                                             .arrayAttribute(AttributeName::AliasKeys, ValueType::Boolean, {false})
                                             .arrayAttribute(AttributeName::AliasValues, ValueType::String, {"Off"})
                                      << "true";
    QTest::newRow("integer") << I::property(QStringLiteral("key"), ValueType::Integer, 3, PropertyFlags::AccessRead) << "?";
    QTest::newRow("string") << I::property(QStringLiteral("key"), ValueType::String, QStringLiteral("x"), PropertyFlags::AccessRead) << "?";
  }

  void keyTexts()
  {
    QFETCH(ItemDescription, key);
    QFETCH(QString, text);

    MapOptions options;
    options.keys = {key};
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 1));
    QVERIFY(editor.table()->item(0, 0));
    QCOMPARE(editor.table()->item(0, 0)->text(), text);
    // the key's picture follows the tile kind whatever the key's type
    QVERIFY(!editor.table()->item(0, 0)->icon().isNull());
  }

  // ValueType::Invalid as the type marks the rows in which the click must send nothing; value is
  // then unused.
  void testFrames_data()
  {
    QTest::addColumn<ItemDescription>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("enum key as integer") << enumKey(3) << int(ValueType::Integer) << QVariant(qint64(3));
    QTest::newRow("true key") << boolKey(true) << int(ValueType::Boolean) << QVariant(true);
    QTest::newRow("false key") << boolKey(false) << int(ValueType::Boolean) << QVariant(false);
    QTest::newRow("integer key sends nothing") << I::property(QStringLiteral("key"), ValueType::Integer, 3, PropertyFlags::AccessRead) << int(ValueType::Invalid) << QVariant();
    QTest::newRow("string key sends nothing") << I::property(QStringLiteral("key"), ValueType::String, QStringLiteral("3"), PropertyFlags::AccessRead) << int(ValueType::Invalid) << QVariant();
    // The item lacks "key" altogether. It still gets its row and its button, so the button has to
    // cope with a missing key when clicked.
    QTest::newRow("item without key sends nothing") << I::property(QStringLiteral("other"), ValueType::Integer, 3) << int(ValueType::Invalid) << QVariant();
  }

  void testFrames()
  {
    QFETCH(ItemDescription, key);
    QFETCH(int, type);
    QFETCH(QVariant, value);

    MapOptions options;
    // The key under test goes into row 1 behind a different one in row 0. A button that used the
    // wrong row would send 1 instead of, say, 3.
    options.keys = {enumKey(1), key};
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QCOMPARE(int(editor.testButtons().size()), 2);

    QTest::mouseClick(editor.testButtons()[1], Qt::LeftButton);
    // The call is an event without a reply, so nothing signals its arrival. The round trip makes
    // sure it has reached the server, and also makes the count of zero meaningful in the rows that
    // send nothing.
    QVERIFY(sync());
    const auto frames = session->server.frames(Message::Command::CallMethod);
    if(type == int(ValueType::Invalid))
    {
      QCOMPARE(frames.size(), 0);
      return;
    }
    QCOMPARE(frames.size(), 1);
    const RequestServer::Call call = RequestServer::decode(frames.first());
    // An event with request id 0 is a call that expects no answer, in line with the Invalid result
    // type below.
    QCOMPARE(frames.first().type, Message::Type::Event);
    QCOMPARE(frames.first().requestId, 0);
    QCOMPARE(call.handle, mapHandle);
    QCOMPARE(call.name, "test");
    QCOMPARE(call.resultType, ValueType::Invalid);
    QVERIFY(call.complete);
    QCOMPARE(call.arguments.size(), 1);
    QCOMPARE(int(call.arguments[0].first), type);
    QCOMPARE(call.arguments[0].second, value);
  }

  void testButtonsFollowEnabledOnly()
  {
    QVERIFY(start(twoTurnoutItems()));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    // Each wait() below needs a new emission, which makes every step look at the buttons after its
    // own attribute change has been handled.
    QSignalSpy attribute(map->getMethod(QStringLiteral("test")), &InterfaceItem::attributeChanged);

    ItemEvents::pushAttribute(session->server, mapHandle, QStringLiteral("test"), AttributeName::Enabled, ValueType::Boolean, false);
    QVERIFY(attribute.wait(5000));
    for(QPushButton* button : editor.testButtons())
      QVERIFY(!button->isEnabled());

    // Visible does not reach the buttons
    ItemEvents::pushAttribute(session->server, mapHandle, QStringLiteral("test"), AttributeName::Visible, ValueType::Boolean, false);
    QVERIFY(attribute.wait(5000));
    // The editor is not shown in this test, so isVisible() would be false in any case. isHidden()
    // tells whether the button itself was hidden explicitly.
    for(QPushButton* button : editor.testButtons())
      QVERIFY(!button->isHidden());

    // Visible is still false at this point, so the buttons must come back on Enabled alone.
    ItemEvents::pushAttribute(session->server, mapHandle, QStringLiteral("test"), AttributeName::Enabled, ValueType::Boolean, true);
    QVERIFY(attribute.wait(5000));
    for(QPushButton* button : editor.testButtons())
      QVERIFY(button->isEnabled());
  }

  void testButtonsStartDisabled()
  {
    // The attribute is already false when the editor is built and no change signal follows, so the
    // initial state has to be read and not just tracked.
    MapOptions options = twoTurnoutItems();
    options.testEnabled = false;
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    for(QPushButton* button : editor.testButtons())
      QVERIFY(!button->isEnabled());
  }

  void rowFollowsVisible()
  {
    QVERIFY(start(twoTurnoutItems()));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QVERIFY(!editor.table()->isRowHidden(1));
    // Handle 111 is the item in row 1. The push returns before the client has handled it, hence
    // the retrying check; row 0 must stay as it was.
    QVERIFY(session->server.pushChange(firstItemHandle + 1, QStringLiteral("visible"), false));
    QTRY_VERIFY_WITH_TIMEOUT(editor.table()->isRowHidden(1), 5000);
    QVERIFY(!editor.table()->isRowHidden(0));
    QVERIFY(session->server.pushChange(firstItemHandle + 1, QStringLiteral("visible"), true));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.table()->isRowHidden(1), 5000);
  }

  void subItemCells_data()
  {
    QTest::addColumn<QString>("listName");
    QTest::newRow("output actions") << "output_actions";
    QTest::newRow("input conditions") << "input_conditions";
  }

  void subItemCells()
  {
    QFETCH(QString, listName);
    MapOptions options = twoTurnoutItems();
    options.subItems = listName;
    QVERIFY(start(options));
    // one sub-item of each kind in row 1; "state" of another type is skipped
    TestWorld& world = session->world;
    // Describes handles 211 and 212 anew, in place of the actions that start() put there. This has
    // to happen before the editor exists, because it fetches the sub-items when its rows arrive.
    world.add(ObjectDescription(actionHandle(1, 1), QStringLiteral("signal_action"),
      {I::property(QStringLiteral("id"), ValueType::String, actionId(1, 1)), I::property(QStringLiteral("aspect"), ValueType::Integer, 2)}));
    // "state" is an object property here, so it can't supply a cell editor; the boolean
    // "condition" after it does, and the cell becomes a check box.
    world.add(ObjectDescription(actionHandle(1, 2), QStringLiteral("other_action"),
      {I::property(QStringLiteral("id"), ValueType::String, actionId(1, 2)), I::objectProperty(QStringLiteral("state"), QString()),
        I::property(QStringLiteral("condition"), ValueType::Boolean, true)}));

    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QTableWidget& table = *editor.table();
    // With two fixed columns, the sub-items 0, 1 and 2 sit in columns 2, 3 and 4.
    QVERIFY(dynamic_cast<PropertyPairOutputAction*>(table.cellWidget(1, 2)));
    QVERIFY(dynamic_cast<PropertySpinBox*>(table.cellWidget(1, 3)));
    QCOMPARE(static_cast<QSpinBox*>(table.cellWidget(1, 3))->value(), 2);
    QVERIFY(dynamic_cast<PropertyCheckBox*>(table.cellWidget(1, 4)));

    // a list that changes only in its last object replaces only that cell
    QWidget* first = table.cellWidget(0, 2);
    QWidget* second = table.cellWidget(0, 3);
    QWidget* last = table.cellWidget(0, 4);
    QVERIFY(first && second && last);
    const int fetches = session->count(Message::Command::GetVectorPropertyObjects);
    // Row 0 now ends with the signal action of row 1, so its last cell has to turn from a pair
    // action editor into a spin box. The same object may stand in two rows.
    QVERIFY(session->server.pushChange(firstItemHandle, listName, QVariantList{actionId(0, 0), actionId(0, 1), actionId(1, 1)}));
    // The old pointer is just compared, not dereferenced, since the widget behind it may already
    // be deleted.
    QTRY_VERIFY_WITH_TIMEOUT(table.cellWidget(0, 4) != last, 5000);
    QVERIFY(dynamic_cast<PropertySpinBox*>(table.cellWidget(0, 4)));
    QCOMPARE(table.cellWidget(0, 2), first);
    QCOMPARE(table.cellWidget(0, 3), second);
    // One fetch covers the changed list, although a single entry differs.
    QCOMPARE(session->count(Message::Command::GetVectorPropertyObjects), fetches + 1);

    // an empty list fetches nothing and changes nothing
    QVERIFY(session->server.pushChange(firstItemHandle, listName, QVariantList{}));
    // No change is expected that could be waited for, so a round trip marks the point at which the
    // old count and the old cell must still stand.
    QVERIFY(sync());
    QCOMPARE(session->count(Message::Command::GetVectorPropertyObjects), fetches + 1);
    QCOMPARE(table.cellWidget(0, 2), first);
  }

  void keyIcons_data()
  {
    QTest::addColumn<int>("tileId");
    QTest::addColumn<ItemDescription>("key");
    QTest::addColumn<bool>("icon");

    QTest::newRow("turnout") << 6 << enumKey(1) << true;
    QTest::newRow("curved turnout") << 20 << enumKey(2) << true;
    QTest::newRow("signal") << 13 << I::enumProperty("key", "signal_aspect", 2, PropertyFlags::AccessRead) << true;
    QTest::newRow("direction control") << 26 << I::enumProperty("key", "direction_control_state", 1, PropertyFlags::AccessRead) << true;
    QTest::newRow("decoupler") << 29 << I::enumProperty("key", "decoupler_state", 1, PropertyFlags::AccessRead) << true;
    QTest::newRow("switch") << 32 << boolKey(true) << true;
    // The key is the same turnout enum as in the first row, but a block or sensor tile has no key
    // picture: the tile kind decides, not the key.
    QTest::newRow("block") << 16 << enumKey(1) << false;
    QTest::newRow("sensor") << 15 << enumKey(1) << false;
  }

  void keyIcons()
  {
    QFETCH(int, tileId);
    QFETCH(ItemDescription, key);
    QFETCH(bool, icon);

    MapOptions options;
    options.tileId = tileId;
    options.keys = {key};
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 1));
    // The parent tile arrives separately from what filled() waits for, so a picture may come
    // later. Where none is expected this passes at once, and the check is repeated after a round
    // trip to catch a late one.
    QTRY_COMPARE_WITH_TIMEOUT(!editor.table()->item(0, 0)->icon().isNull(), icon, 5000);
    QVERIFY(sync());
    QCOMPARE(!editor.table()->item(0, 0)->icon().isNull(), icon);
    if(icon)
    {
      const int side = editor.table()->iconSize().height();
      QCOMPARE(editor.table()->item(0, 0)->icon().availableSizes().value(0), QSize(side, side));
    }
  }

  void withoutParentTextOnly()
  {
    MapOptions options = twoTurnoutItems();
    options.parent = false;
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    // Gives any outstanding reply time to arrive, so that the missing icon isn't merely a matter
    // of looking too early.
    QVERIFY(sync());
    QCOMPARE(editor.table()->item(0, 0)->text(), "Straight");
    QVERIFY(editor.table()->item(0, 0)->icon().isNull());
  }

  void switchColoursAndPicture()
  {
    MapOptions options;
    options.tileId = 32;
    options.keys = {boolKey(true), boolKey(false)};
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.table()->item(1, 0)->icon().isNull(), 5000);
    const int side = editor.table()->iconSize().height();
    const QImage on = editor.table()->item(0, 0)->icon().pixmap(side, side).toImage();
    const QImage off = editor.table()->item(1, 0)->icon().pixmap(side, side).toImage();
    // True is drawn in yellow and false in grey. Checking that each picture also lacks the other's
    // colour rules out one that contains both.
    QVERIFY(hasPixelNear(on, QColor(0xff, 0xff, 0x00)));
    QVERIFY(!hasPixelNear(on, QColor(0x80, 0x80, 0x80), 2));
    QVERIFY(hasPixelNear(off, QColor(0x80, 0x80, 0x80)));
    QVERIFY(!hasPixelNear(off, QColor(0xff, 0xff, 0x00), 2));

    // the whole editor, for a look
    editor.resize(640, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString outputDir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(outputDir);
    // The result of save() is checked too, so an output directory that can't be written to fails
    // the test.
    QVERIFY(editor.grab().save(QDir(outputDir).filePath(QStringLiteral("iomap-switch.png"))));
  }

  void iconsFollowPaletteOnSettingsChange()
  {
    MapOptions options = twoTurnoutItems();
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(filled(editor, 2));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.table()->item(0, 0)->icon().isNull(), 5000);
    const int side = editor.table()->iconSize().height();

    // Both palettes come from the table's own and differ from each other in the Window colour
    // alone, so that colour is what has to select the scheme.
    QPalette dark = editor.table()->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    editor.table()->setPalette(dark);
    // Setting false and then true guarantees at least one real change whatever the value was
    // before, and leaves true behind. The picture is read straight afterwards, so redrawing must
    // happen within setValue().
    BoardSettings::instance().turnoutDrawState.setValue(false);
    BoardSettings::instance().turnoutDrawState.setValue(true);
    const QImage darkIcon = editor.table()->item(0, 0)->icon().pixmap(side, side).toImage();

    QPalette light = dark;
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    editor.table()->setPalette(light);
    // nothing repaints until a board setting changes
    QCOMPARE(editor.table()->item(0, 0)->icon().pixmap(side, side).toImage(), darkIcon);
    BoardSettings::instance().turnoutDrawState.setValue(false);
    const QImage lightIcon = editor.table()->item(0, 0)->icon().pixmap(side, side).toImage();
    // The settings object is global and outlives this test, so later tests find the value at true
    // again.
    BoardSettings::instance().turnoutDrawState.setValue(true);
    QVERIFY(lightIcon != darkIcon);
    // These checks tie each picture to its scheme by the track colour. The inequality above
    // doesn't, since the two were also drawn with different turnoutDrawState values.
    QVERIFY(hasPixelNear(darkIcon, getBoardColorScheme(BoardSettings::ColorScheme::Dark).track));
    QVERIFY(hasPixelNear(lightIcon, getBoardColorScheme(BoardSettings::ColorScheme::Light).track));

    // the turnout's pictures, for a look
    editor.resize(640, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString outputDir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(outputDir);
    QVERIFY(editor.grab().save(QDir(outputDir).filePath(QStringLiteral("iomap-turnout.png"))));
  }

  void swapIcon()
  {
    MapOptions options = twoTurnoutItems();
    options.swap = true;
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(editor.swapIcon());
    QCOMPARE(editor.swapIcon()->parentWidget(), editor.table());
    editor.resize(500, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.swapIcon()->size(), QSize(32, 32));
    QTableWidget& table = *editor.table();
    // QRect's right edge is x + width - 1, so width - 9 leaves a margin of 8 pixels. In a table
    // 400 wide the icon's right edge is at 391 and, being 32 wide, it starts at 360, which is the
    // width - 40 checked at the end.
    QTRY_COMPARE(editor.swapIcon()->geometry().bottomRight(), QPoint(table.width() - 9, table.height() - 9));
    editor.resize(420, 260);
    QTRY_COMPARE(editor.swapIcon()->geometry().bottomRight(), QPoint(table.width() - 9, table.height() - 9));
    QCOMPARE(editor.swapIcon()->x(), table.width() - 40);
  }

  void swapIconHidden()
  {
    MapOptions options = twoTurnoutItems();
    options.swap = true;
    options.swapVisible = false;
    QVERIFY(start(options));
    IOMapWidget editor(map);
    // The window has to be on screen first: in an unshown editor the icon would count as invisible
    // whatever its attribute says. The icon itself must exist, unlike in a map without the method.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.swapIcon());
    QVERIFY(!editor.swapIcon()->isVisible());
  }

  void withoutSwapOrItems()
  {
    MapOptions options;
    options.keys = {};
    QVERIFY(start(options));
    IOMapWidget editor(map);
    QVERIFY(!editor.swapIcon());
    QVERIFY(sync());
    QCOMPARE(editor.table()->rowCount(), 0);
    // The map still has three addresses, yet the headers end after the fixed columns: with no
    // items there are no address columns.
    QCOMPARE(headers(*editor.table()), (QStringList{"Position", "Test"}));
  }

  void closingWithFetchesInFlight_data()
  {
    QTest::addColumn<int>("stage");
    QTest::newRow("parent and items pending") << 0;
    QTest::newRow("sub-items pending") << 1;
  }

  void closingWithFetchesInFlight()
  {
    QFETCH(int, stage);
    MapOptions options = twoTurnoutItems();
    QVERIFY(start(options));
    // Holding starts before the editor is built, since building it sends the requests for the
    // parent and the items.
    session->server.holdReplies(Message::Command::GetObjectPropertyObject);
    session->server.holdReplies(Message::Command::GetVectorPropertyObjects);
    auto editor = std::make_unique<IOMapWidget>(map);
    QVERIFY(session->server.waitForFrame(Message::Command::GetVectorPropertyObjects));
    if(stage == 1)
    {
      // let the items through; each row then fetches its sub-items
      session->server.releaseHeld(Message::Command::GetVectorPropertyObjects);
      QVERIFY(waitUntil([&] { return editor->table()->rowCount() == 2; }));
      // The release above let go what was held so far but didn't end the holding, so the two
      // sub-item requests that the rows send are caught in turn.
      QVERIFY(waitUntil([&] { return session->server.heldCount(Message::Command::GetVectorPropertyObjects) == 2; }));
      QCOMPARE(editor->pendingSubItemFetches(), 2);
    }
    editor.reset();

    // the answers arrive after the editor went: nothing may reach it
    session->server.holdReplies(Message::Command::GetObjectPropertyObject, false);
    session->server.holdReplies(Message::Command::GetVectorPropertyObjects, false);
    session->server.releaseHeld(Message::Command::GetObjectPropertyObject);
    session->server.releaseHeld(Message::Command::GetVectorPropertyObjects);
    // No widget is left to inspect, so a reply that still reached the editor would show as a crash
    // during these round trips. The second one covers what the first may have set off.
    QVERIFY(sync());
    QVERIFY(sync());
  }
};

// Supplies main() with the application object that widgets need and runs the private slots as
// tests. The moc output is included below because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(IOMapWidgetTest)
#include "tst_iomapwidget.moc"
