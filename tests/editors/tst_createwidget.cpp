/*
 * Checks which widget kind the editor factory picks for a property, an object property or an
 * object, and that the widget it builds has that kind and the given parent. Data-driven slots pair
 * item names or class ids with the expected WidgetKind. The items come from items(), served by one
 * fixture that initTestCase() starts and the slots share until cleanupTestCase(). Later slots
 * build whole forms and read the rows back through rowNames() and fieldAt(). Objects added to the
 * shared world stay there for the slots that follow, so a new one needs a handle and an id of its
 * own.
 */
#include <QFormLayout>
#include <QLabel>
#include <QTest>
#include <span>
#include <vector>

#include "editorfixture.hpp"
#include "editors/createform.hpp"
#include "editors/createimagewidget.hpp"
#include "editors/createwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/itemseditwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/luascripteditwidget.hpp"
#include "editors/objectnamelabel.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertydoublespinbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertypairoutputaction.hpp"
#include "editors/propertyspinbox.hpp"
#include "editors/propertyvaluelabel.hpp"
#include "lists/boardlistwidget.hpp"
#include "lists/inputmonitorwidget.hpp"
#include "lists/interfacelistwidget.hpp"
#include "lists/listwidget.hpp"
#include "lists/marklincanlocomotivelistwidget.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/outputkeyboardwidget.hpp"
#include "lists/trainlistwidget.hpp"
#include "lists/zoneblocklistwidget.hpp"
#include "mirror/object.hpp"

// QTest::addColumn and QFETCH keep the table cells as meta-types, which is how WidgetKind values
// get from a _data slot to its test.
Q_DECLARE_METATYPE(WidgetKind)
Q_DECLARE_METATYPE(PropertyFlags)

namespace
{
using I = ItemDescription;

// Passed in place of the builders' default flags, so an entry made with this constant has read
// access and no write access.
constexpr auto readOnly = PropertyFlags::AccessRead;
constexpr auto writeOnly = PropertyFlags::AccessWrite;

// The interface of the shared test object. The tables reach an entry by its name string alone, so
// renaming one here means renaming it in the rows too. The suffixes tell the variation: _ro and
// _wo replace the access flags, _values adds a Values attribute, _min and _max add a bound.
QList<ItemDescription> items()
{
  // The entries that use these lists have a current value that is in them, such as 2 for
  // int_values and "a" for string_values.
  const QVariantList values{1, 2, 3};
  const QVariantList texts{QStringLiteral("a"), QStringLiteral("b")};
  return {
    I::property("bool_rw", ValueType::Boolean, true),
    I::property("bool_ro", ValueType::Boolean, true, readOnly),
    I::property("bool_wo", ValueType::Boolean, true, writeOnly),
    I::enumProperty("pair", "pair_output_action", 1),
    I::enumProperty("pair_ro", "pair_output_action", 1, readOnly),
    I::enumProperty("enum", "world_mode", 2),
    I::enumProperty("enum_direction", "direction", 1),
    I::property("int", ValueType::Integer, 5),
    I::property("int_ro", ValueType::Integer, 5, readOnly),
    I::property("int_values", ValueType::Integer, 2).arrayAttribute(AttributeName::Values, ValueType::Integer, values),
    I::property("int_values_min", ValueType::Integer, 2)
      .arrayAttribute(AttributeName::Values, ValueType::Integer, values)
      .attribute(AttributeName::Min, ValueType::Integer, 0),
    I::property("int_values_max", ValueType::Integer, 2)
      .arrayAttribute(AttributeName::Values, ValueType::Integer, values)
      .attribute(AttributeName::Max, ValueType::Integer, 10),
    I::property("int_min_max", ValueType::Integer, 2)
      .attribute(AttributeName::Min, ValueType::Integer, 0)
      .attribute(AttributeName::Max, ValueType::Integer, 10),
    I::property("float", ValueType::Float, 1.5),
    I::property("float_ro", ValueType::Float, 1.5, readOnly),
    I::property("string", ValueType::String, "text"),
    I::property("string_values", ValueType::String, "a").arrayAttribute(AttributeName::Values, ValueType::String, texts),
    I::property("string_values_ro", ValueType::String, "a", readOnly).arrayAttribute(AttributeName::Values, ValueType::String, texts),
    I::setProperty("set", "world_state", 3),
    I::setProperty("set_ro", "world_state", 3, readOnly),
    I::unitProperty("unit_int", ValueType::Integer, 3, "length_unit", 0),
    I::unitProperty("unit_int_values", ValueType::Integer, 3, "length_unit", 0).arrayAttribute(AttributeName::Values, ValueType::Integer, values),
    I::unitProperty("unit_float", ValueType::Float, 3.5, "speed_unit", 1),
    I::unitProperty("unit_float_ro", ValueType::Float, 3.5, "speed_unit", 1, readOnly),
    I::objectProperty("ref", "other"),
    I::objectProperty("ref_ro", "other", readOnly),
    I::objectProperty("ref_wo", "other", writeOnly),
    I::vectorProperty("vector", ValueType::Integer, {1, 2}),
    I::objectVectorProperty("object_vector", {"other"}),
    I::method("stop", ValueType::Invalid),
    I::event("changed", {ValueType::Integer}),
  };
}

//! Whether the widget is of the class the kind names, for the classes this
//! program has.
bool isOfKind(QWidget* widget, WidgetKind kind)
{
  // A dynamic_cast of a null widget gives null, so a case with a cast also fails when the factory
  // built nothing. A subclass of the named class passes. The default case accepts whatever it
  // gets, null included; TileWidget, RouteWidget and IOMapWidget end up there.
  switch(kind)
  {
    case WidgetKind::None:
      // Here success means that nothing was built, so a real widget makes the check fail.
      return widget == nullptr;
    case WidgetKind::PropertyValueLabel:
      return dynamic_cast<PropertyValueLabel*>(widget);
    case WidgetKind::PropertyCheckBox:
      return dynamic_cast<PropertyCheckBox*>(widget);
    case WidgetKind::PropertyPairOutputAction:
      return dynamic_cast<PropertyPairOutputAction*>(widget);
    case WidgetKind::PropertyComboBox:
      return dynamic_cast<PropertyComboBox*>(widget);
    case WidgetKind::PropertySpinBox:
      return dynamic_cast<PropertySpinBox*>(widget);
    case WidgetKind::PropertyDoubleSpinBox:
      return dynamic_cast<PropertyDoubleSpinBox*>(widget);
    case WidgetKind::PropertyLineEdit:
      return dynamic_cast<PropertyLineEdit*>(widget);
    case WidgetKind::ObjectNameLabel:
      return dynamic_cast<ObjectNameLabel*>(widget);
    case WidgetKind::ObjectPropertyComboBox:
      return dynamic_cast<ObjectPropertyComboBox*>(widget);
    case WidgetKind::LuaScriptEditWidget:
      return dynamic_cast<LuaScriptEditWidget*>(widget);
    case WidgetKind::ItemsEditWidget:
      return dynamic_cast<ItemsEditWidget*>(widget);
    case WidgetKind::ObjectEditWidget:
      return dynamic_cast<ObjectEditWidget*>(widget);
    case WidgetKind::ObjectListWidget:
      return dynamic_cast<ObjectListWidget*>(widget);
    case WidgetKind::InterfaceListWidget:
      return dynamic_cast<InterfaceListWidget*>(widget);
    case WidgetKind::BoardListWidget:
      return dynamic_cast<BoardListWidget*>(widget);
    case WidgetKind::TrainListWidget:
      return dynamic_cast<TrainListWidget*>(widget);
    case WidgetKind::ZoneBlockListWidget:
      return dynamic_cast<ZoneBlockListWidget*>(widget);
    case WidgetKind::MarklinCANLocomotiveListWidget:
      return dynamic_cast<MarklinCANLocomotiveListWidget*>(widget);
    case WidgetKind::InputMonitorWidget:
      return dynamic_cast<InputMonitorWidget*>(widget);
    case WidgetKind::OutputKeyboardWidget:
      return dynamic_cast<OutputKeyboardWidget*>(widget);
    case WidgetKind::ListWidget:
      // The second cast turns an ObjectListWidget away. With the first cast alone, the two kinds
      // could not be told apart if the factory returned the more special class.
      return dynamic_cast<ListWidget*>(widget) && !dynamic_cast<ObjectListWidget*>(widget);
    default:
      return true; // a class that is not part of the program yet
  }
}

//! The item names of a form's rows, from their name labels.
QStringList rowNames(QFormLayout* form, const QString& classId)
{
  QStringList names;
  for(int row = 0; row < form->rowCount(); ++row)
  {
    // Expects a widget in the label column of each row. One of another class gives "?", which then
    // shows up as a mismatch in the compared list.
    auto* label = qobject_cast<InterfaceItemNameLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    // Strips the class prefix, so a label "form_test:count" reads as "count". The caller has to
    // pass the class id of the object the form was built from.
    names.append(label ? label->label()->text().remove(classId + QLatin1Char(':')) : QStringLiteral("?"));
  }
  return names;
}

// Null means that the row has a label but no field, which is how the form tests recognise an item
// without an editor.
QWidget* fieldAt(QFormLayout* form, int row)
{
  QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
  return item ? item->widget() : nullptr;
}
}

// The factory's tables by value type, flags, attributes and class id, and
// the forms built from them, over objects served by the test double.
class CreateWidgetTest : public QObject
{
  Q_OBJECT

  std::unique_ptr<EditorFixture> f;

  // Needs the fixture from initTestCase(). An unknown name is a mistake in a table row rather than
  // a result to test, so qFatal ends the whole run and prints the name.
  InterfaceItem& item(const QString& name)
  {
    InterfaceItem* result = f->object->getInterfaceItem(name);
    if(!result)
      qFatal("no item %s", qPrintable(name));
    return *result;
  }

private Q_SLOTS:
  // Qt Test runs this once, before the first slot. If the start fails, the remaining slots are not
  // run, so they can use f->object without checking it.
  void initTestCase()
  {
    f = std::make_unique<EditorFixture>();
    QVERIFY(f->start(items(), {}));
  }

  void cleanupTestCase()
  {
    f.reset();
  }

  // In these rows the access flags come before the type: an item that lacks read or write access
  // gets the value label, whatever its type or attributes. With both, the type and then the
  // attributes decide.
  void propertyTable_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<WidgetKind>("kind");

    QTest::newRow("boolean") << "bool_rw" << WidgetKind::PropertyCheckBox;
    QTest::newRow("boolean read-only") << "bool_ro" << WidgetKind::PropertyValueLabel;
    QTest::newRow("boolean write-only") << "bool_wo" << WidgetKind::PropertyValueLabel;
    // This enum has an editor of its own, while the two enums below share the combo box.
    // Read-only, it falls back to the value label like the rest.
    QTest::newRow("pair output action") << "pair" << WidgetKind::PropertyPairOutputAction;
    QTest::newRow("pair output action read-only") << "pair_ro" << WidgetKind::PropertyValueLabel;
    QTest::newRow("enum") << "enum" << WidgetKind::PropertyComboBox;
    QTest::newRow("direction enum") << "enum_direction" << WidgetKind::PropertyComboBox;
    QTest::newRow("integer") << "int" << WidgetKind::PropertySpinBox;
    QTest::newRow("integer read-only") << "int_ro" << WidgetKind::PropertyValueLabel;
    // A Values list gives an integer the combo box as long as there is no bound. int_values offers
    // 1, 2 and 3 and gets it; int_values_min has the same list plus Min 0 and goes back to the
    // spin box, and Max 10 does the same.
    QTest::newRow("integer with values") << "int_values" << WidgetKind::PropertyComboBox;
    QTest::newRow("integer with values and min") << "int_values_min" << WidgetKind::PropertySpinBox;
    QTest::newRow("integer with values and max") << "int_values_max" << WidgetKind::PropertySpinBox;
    QTest::newRow("integer with range") << "int_min_max" << WidgetKind::PropertySpinBox;
    QTest::newRow("float") << "float" << WidgetKind::PropertyDoubleSpinBox;
    QTest::newRow("float read-only") << "float_ro" << WidgetKind::PropertyValueLabel;
    QTest::newRow("string") << "string" << WidgetKind::PropertyLineEdit;
    // For a string the Values list is what separates the combo box from the line edit.
    QTest::newRow("string with values") << "string_values" << WidgetKind::PropertyComboBox;
    QTest::newRow("string with values read-only") << "string_values_ro" << WidgetKind::PropertyValueLabel;
    // A writable set has no editor, so creation returns null, yet the read-only set can still be
    // shown as a label.
    QTest::newRow("set") << "set" << WidgetKind::None;
    QTest::newRow("set read-only") << "set_ro" << WidgetKind::PropertyValueLabel;
    // a unit property goes by its value type alone
    QTest::newRow("unit integer") << "unit_int" << WidgetKind::PropertySpinBox;
    // The Values list counts for a unit property just as it does for int_values.
    QTest::newRow("unit integer with values") << "unit_int_values" << WidgetKind::PropertyComboBox;
    QTest::newRow("unit float") << "unit_float" << WidgetKind::PropertyDoubleSpinBox;
    QTest::newRow("unit float read-only") << "unit_float_ro" << WidgetKind::PropertyValueLabel;
  }

  void propertyTable()
  {
    QFETCH(QString, name);
    QFETCH(WidgetKind, kind);

    // The cast fails for an item that is not a Property. Object properties have their own table
    // and kind function, tested in objectPropertyTable().
    auto* property = dynamic_cast<Property*>(&item(name));
    QVERIFY(property);
    // The choice is checked before anything is built, so a failure here points to the table and a
    // later one to the construction.
    QCOMPARE(propertyWidgetKind(*property), kind);

    // every overload builds the same choice, with the given parent
    QWidget parent;
    // The widgets become children of the parent on the stack, which deletes them when the slot
    // ends.
    QWidget* byProperty = createWidget(*property, &parent);
    // Overloads are picked by static type, so the casts are what reach the versions for
    // AbstractProperty and InterfaceItem. Without them the three calls would all go to the
    // Property one.
    QWidget* byAbstract = createWidget(static_cast<AbstractProperty&>(*property), &parent);
    QWidget* byItem = createWidget(static_cast<InterfaceItem&>(*property), &parent);
    for(QWidget* widget : {byProperty, byAbstract, byItem})
    {
      QVERIFY(isOfKind(widget, kind));
      // Null is the right answer in the "set" row, where there is no parent to compare.
      if(widget)
        QCOMPARE(widget->parent(), &parent);
    }
  }

  // The combo box needs both read and write access. With either one alone the object's name is
  // shown in a label.
  void objectPropertyTable_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<WidgetKind>("kind");

    QTest::newRow("read-write") << "ref" << WidgetKind::ObjectPropertyComboBox;
    QTest::newRow("read-only") << "ref_ro" << WidgetKind::ObjectNameLabel;
    QTest::newRow("write-only") << "ref_wo" << WidgetKind::ObjectNameLabel;
  }

  void objectPropertyTable()
  {
    QFETCH(QString, name);
    QFETCH(WidgetKind, kind);

    auto* property = f->object->getObjectProperty(name);
    QVERIFY(property);
    QCOMPARE(objectPropertyWidgetKind(*property), kind);
    QWidget parent;
    // The cast back to InterfaceItem sends the creation through the general entry point, which has
    // to recognise the object property by itself.
    QVERIFY(isOfKind(createWidget(static_cast<InterfaceItem&>(*property), &parent), kind));
  }

  void itemsWithoutEditor_data()
  {
    QTest::addColumn<QString>("name");
    QTest::newRow("method") << "stop";
    QTest::newRow("event") << "changed";
    QTest::newRow("vector") << "vector";
    QTest::newRow("object vector") << "object_vector";
  }

  // These items have no editor at all, whatever their access. They are still valid in a form,
  // where spanForm() and objectForm() expect a row with a label alone.
  void itemsWithoutEditor()
  {
    QFETCH(QString, name);
    QWidget parent;
    QVERIFY(!createWidget(item(name), &parent));
    // A widget that was built and then given up would still be a child of the parent, so an empty
    // child list shows that none was left behind.
    QVERIFY(parent.children().isEmpty());
  }

  // Pairs class ids with the special widgets. None means that the id has no special widget, not
  // that the object cannot be edited: objectTable_data() expects the generic editor for "board",
  // which is None here.
  void customTable_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<WidgetKind>("kind");

    QTest::newRow("interface list") << "list.interface" << WidgetKind::InterfaceListWidget;
    QTest::newRow("controller list") << "controller_list" << WidgetKind::ObjectListWidget;
    QTest::newRow("rail vehicle list") << "rail_vehicle_list" << WidgetKind::ObjectListWidget;
    QTest::newRow("script list") << "lua.script_list" << WidgetKind::ObjectListWidget;
    QTest::newRow("world list") << "world_list" << WidgetKind::ObjectListWidget;
    QTest::newRow("board list") << "list.board" << WidgetKind::BoardListWidget;
    QTest::newRow("train list") << "list.train" << WidgetKind::TrainListWidget;
    QTest::newRow("zone block list") << "list.zone_block" << WidgetKind::ZoneBlockListWidget;
    // No entry matches "list.decoder" as a whole, so the prefix "list." decides. The bare prefix
    // is enough for that, but "list" without the dot is not.
    QTest::newRow("other list") << "list.decoder" << WidgetKind::ObjectListWidget;
    QTest::newRow("bare list prefix") << "list." << WidgetKind::ObjectListWidget;
    QTest::newRow("list without dot") << "list" << WidgetKind::None;
    // Ids are matched as a whole before the prefix counts. One letter more than "list.train" loses
    // the train list and falls back to the object list.
    QTest::newRow("train list longer") << "list.trains" << WidgetKind::ObjectListWidget;
    QTest::newRow("script") << "lua.script" << WidgetKind::LuaScriptEditWidget;
    // There is no prefix to fall back on here, so one letter too many leaves no widget.
    QTest::newRow("script longer") << "lua.scripts" << WidgetKind::None;
    QTest::newRow("output map") << "output_map.signal" << WidgetKind::IOMapWidget;
    QTest::newRow("feedback map") << "feedback_map.sensor" << WidgetKind::IOMapWidget;
    QTest::newRow("block input map") << "input_map.block" << WidgetKind::ItemsEditWidget;
    // Of the two input maps in this table the block one has a special editor; the turnout one is
    // left to the generic editor in objectTable().
    QTest::newRow("other input map") << "input_map.turnout" << WidgetKind::None;
    QTest::newRow("decoder functions") << "decoder_functions" << WidgetKind::ItemsEditWidget;
    QTest::newRow("can node list") << "marklin_can_node_list" << WidgetKind::ListWidget;
    QTest::newRow("cbus node list") << "cbus_node_list" << WidgetKind::ListWidget;
    QTest::newRow("cbus session list") << "cbus_session_list" << WidgetKind::ListWidget;
    QTest::newRow("can locomotive list") << "marklin_can_locomotive_list" << WidgetKind::MarklinCANLocomotiveListWidget;
    // Matching respects letter case, for the prefix too: "List.Train" does not even get the object
    // list.
    QTest::newRow("letter case") << "List.Train" << WidgetKind::None;
    QTest::newRow("upper case script") << "LUA.SCRIPT" << WidgetKind::None;
    QTest::newRow("board") << "board" << WidgetKind::None;
    QTest::newRow("empty") << "" << WidgetKind::None;
  }

  // The function takes the class id alone, so neither an object nor a widget is needed to test it.
  void customTable()
  {
    QFETCH(QString, classId);
    QFETCH(WidgetKind, kind);
    QCOMPARE(customWidgetKind(classId), kind);
  }

  // Special widgets come first, then tiles and routes, and the generic editor takes the rest. That
  // is why no row here expects None.
  void objectTable_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<WidgetKind>("kind");

    QTest::newRow("custom first") << "list.train" << WidgetKind::TrainListWidget;
    QTest::newRow("block input map") << "input_map.block" << WidgetKind::ItemsEditWidget;
    QTest::newRow("decoder functions") << "decoder_functions" << WidgetKind::ItemsEditWidget;
    QTest::newRow("script") << "lua.script" << WidgetKind::LuaScriptEditWidget;
    QTest::newRow("tile") << "board_tile.rail.straight" << WidgetKind::TileWidget;
    // The tile prefix includes its dot: "board_tile." is a tile, while "board_tile" gets the
    // generic editor.
    QTest::newRow("tile prefix only") << "board_tile." << WidgetKind::TileWidget;
    // A booster shares the tile widget although its id lacks the tile prefix. The id has to match
    // in letter case, as the next row shows.
    QTest::newRow("booster") << "booster" << WidgetKind::TileWidget;
    QTest::newRow("booster letter case") << "Booster" << WidgetKind::ObjectEditWidget;
    QTest::newRow("route") << "train_route" << WidgetKind::RouteWidget;
    // The list prefix wins here, although the id ends in the one that stands for a route.
    QTest::newRow("route list") << "list.train_route" << WidgetKind::ObjectListWidget;
    QTest::newRow("board") << "board" << WidgetKind::ObjectEditWidget;
    QTest::newRow("board tile without dot") << "board_tile" << WidgetKind::ObjectEditWidget;
    QTest::newRow("other input map") << "input_map.turnout" << WidgetKind::ObjectEditWidget;
    QTest::newRow("ordinary") << "train" << WidgetKind::ObjectEditWidget;
  }

  void objectTable()
  {
    QFETCH(QString, classId);
    QFETCH(WidgetKind, kind);

    // Made directly instead of being fetched, with the class id as the one thing that changes from
    // row to row.
    auto object = std::make_shared<Object>(nullptr, 100, classId);
    QCOMPARE(objectWidgetKind(*object), kind);

    // never none; whatever has no view of its own gets the generic editor
    QWidget parent;
    QWidget* widget = createWidget(object, &parent);
    QVERIFY(widget);
    QCOMPARE(widget->parent(), &parent);
    // For TileWidget and RouteWidget isOfKind() accepts any widget, so those rows rest on the two
    // checks above.
    QVERIFY(isOfKind(widget, kind));
    // The custom-only function must decline where the custom table has no entry. For "booster",
    // createWidget() gives a widget and this function gives null.
    if(customWidgetKind(classId) == WidgetKind::None)
      QVERIFY(!createWidgetIfCustom(object, &parent));
  }

  void monitorsByMirrorClass_data()
  {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<WidgetKind>("kind");
    QTest::newRow("input monitor") << "input_monitor" << WidgetKind::InputMonitorWidget;
    QTest::newRow("output keyboard") << "output_keyboard.turnout" << WidgetKind::OutputKeyboardWidget;
  }

  // Shows that the choice rests on the C++ class of the mirror object: the same class id leads to
  // the monitor for an object from the session and to the generic editor for a plain Object.
  void monitorsByMirrorClass()
  {
    QFETCH(QString, classId);
    QFETCH(WidgetKind, kind);
    // Static, because the data rows share one world and need different handles. The first row gets
    // 60 and "monitor_60", the second 61 and "monitor_61".
    static uint32_t handle = 60;
    const QString id = QStringLiteral("monitor_%1").arg(handle);
    // The increment takes effect here, so the id above has to be built from the handle before this
    // line.
    f->session.world.add(ObjectDescription(handle++, classId, {I::property("id", ValueType::String, id)}));
    ObjectPtr monitor = f->session.getObject(id);
    QVERIFY(monitor);
    QCOMPARE(objectWidgetKind(*monitor), kind);
    QWidget parent;
    QVERIFY(isOfKind(createWidget(monitor, &parent), kind));

    // a plain mirror that only carries the class id is an ordinary object
    auto plain = std::make_shared<Object>(nullptr, 102, classId);
    QCOMPARE(objectWidgetKind(*plain), WidgetKind::ObjectEditWidget);
  }

  // Both ids must give null. createWidget() falls back to the generic editor for the same two ids,
  // but there is no such fallback here.
  void imageWidget()
  {
    QWidget parent;
    QVERIFY(!createImageWidget(std::make_shared<Object>(nullptr, 100, QStringLiteral("board")), &parent));
    QVERIFY(!createImageWidget(std::make_shared<Object>(nullptr, 100, QStringLiteral("board_tile")), &parent));
  }

  void objectForm()
  {
    // rows in arrival order, one per item shown in object editors
    ObjectDescription description(50, "form_test",
      {
        I::property("id", ValueType::String, "form"),
        I::property("hidden", ValueType::Integer, 1).attribute(AttributeName::ObjectEditor, ValueType::Boolean, false),
        I::property("count", ValueType::Integer, 1).attribute(AttributeName::ObjectEditor, ValueType::Boolean, true),
        I::method("stop", ValueType::Invalid),
        I::setProperty("set", "world_state", 3),
        I::event("changed"),
      });
    // The world has to hold the object before getObject() asks for it by id.
    f->session.world.add(description);
    ObjectPtr object = f->session.getObject("form");
    QVERIFY(object);

    QWidget parent;
    // The parent is meant for the field widgets, as the last check of this slot shows. The layout
    // itself comes back without one and belongs to the caller. Being declared after the parent, it
    // is also destroyed first.
    std::unique_ptr<QFormLayout> form(createFormLayout(*object, &parent));
    QVERIFY(form);
    QVERIFY(!form->parent());
    // Six items give five rows. "hidden" has ObjectEditor false and drops out, "count" has it
    // true, and the others lack the attribute and are shown.
    QCOMPARE(rowNames(form.get(), "form_test"), (QStringList{"id", "count", "stop", "set", "changed"}));
    QVERIFY(dynamic_cast<PropertyLineEdit*>(fieldAt(form.get(), 0)));
    // Rows are counted after hidden items are dropped, so "count", third in the description, is in
    // row 1.
    QVERIFY(dynamic_cast<PropertySpinBox*>(fieldAt(form.get(), 1)));
    // a method in a form gets its label and no button; a set and an event likewise
    QVERIFY(!fieldAt(form.get(), 2));
    QVERIFY(!fieldAt(form.get(), 3));
    QVERIFY(!fieldAt(form.get(), 4));
    QCOMPARE(fieldAt(form.get(), 1)->parent(), &parent);
  }

  void objectFormEdges()
  {
    // Shares its class id with the object of objectForm(), which is still in the world, so the
    // handle and the id have to differ.
    f->session.world.add(ObjectDescription(51, "form_test",
      {
        I::property("id", ValueType::String, "hidden_all").attribute(AttributeName::ObjectEditor, ValueType::Boolean, false),
      }));
    ObjectPtr hidden = f->session.getObject("hidden_all");
    QVERIFY(hidden);
    // every item hidden: an empty layout, not none
    std::unique_ptr<QFormLayout> empty(createFormLayout(*hidden));
    QVERIFY(empty);
    QCOMPARE(empty->rowCount(), 0);
    // The widget follows the layout: an empty layout still gets a widget to hold it, and no layout
    // means no widget.
    std::unique_ptr<QWidget> widget(createFormWidget(*hidden));
    QVERIFY(widget);
    QVERIFY(qobject_cast<QFormLayout*>(widget->layout()));

    // no items at all: none
    auto bare = std::make_shared<Object>(nullptr, 101, QStringLiteral("bare"));
    QVERIFY(!createFormLayout(*bare));
    QVERIFY(!createFormWidget(*bare));
  }

  void namedForm()
  {
    QWidget parent;
    // given order, no ObjectEditor test, unknown names skipped
    std::unique_ptr<QFormLayout> form(createFormLayout(*f->object, {"float", "no_such_item", "bool_rw", "stop"}, &parent));
    QVERIFY(form);
    // Four names give three rows, in the order asked for: "float" stands before "bool_rw" although
    // items() has them the other way round.
    QCOMPARE(rowNames(form.get(), EditorFixture::classId), (QStringList{"float", "bool_rw", "stop"}));

    // When no name leads to a row the result is null. That differs from an object whose items are
    // all hidden, which gives an empty layout.
    QVERIFY(!createFormLayout(*f->object, {"no_such_item"}, &parent));
    QVERIFY(!createFormLayout(*f->object, {}, &parent));
    QVERIFY(!createFormWidget(*f->object, {"no_such_item"}, &parent));

    // Unlike the bare layout, the form widget takes the parent, so the parent deletes it and a
    // plain pointer will do.
    QWidget* widget = createFormWidget(*f->object, {"int"}, &parent);
    QVERIFY(widget);
    QCOMPARE(widget->parent(), &parent);
    auto* widgetForm = qobject_cast<QFormLayout*>(widget->layout());
    QVERIFY(widgetForm);
    QCOMPARE(widgetForm->rowCount(), 1);
  }

  void spanForm()
  {
    QWidget parent;
    // The form has to keep this order, in which "int" comes last although items() has it before
    // the other two.
    std::vector<InterfaceItem*> chosen{&item("string"), &item("vector"), &item("int")};
    std::unique_ptr<QFormLayout> form(createFormLayout(std::span<InterfaceItem*>(chosen), &parent));
    QVERIFY(form);
    QCOMPARE(rowNames(form.get(), EditorFixture::classId), (QStringList{"string", "vector", "int"}));
    // The vector has no editor but keeps its row, so the row numbers still match the places in the
    // span.
    QVERIFY(!fieldAt(form.get(), 1));

    std::vector<InterfaceItem*> none;
    // An empty span is treated like an empty list of names: no layout and no widget.
    QVERIFY(!createFormLayout(std::span<InterfaceItem*>(none)));
    QVERIFY(!createFormWidget(std::span<InterfaceItem*>(none)));
  }
};

// Creates the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(CreateWidgetTest)
#include "tst_createwidget.moc"
