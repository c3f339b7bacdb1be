/*
 * Picks and builds the widget for a property or a whole object. The functions returning WidgetKind
 * only choose; the createWidget overloads switch on that choice and construct. An interface item
 * is narrowed by casts until a typed overload fits, while an object is tried against the table of
 * class ids first, then by its mirror class, then by further class ids, and ends at the generic
 * editor. A new kind therefore needs both a place in a choosing function and a case in the switch
 * that builds it, or the default branch takes it.
 */
#include "editors/createwidget.hpp"

#include <QStringView>
#include <array>

#include "board/tilewidget.hpp"
#include "editors/iomapwidget.hpp"
#include "editors/itemseditwidget.hpp"
#include "editors/luascripteditwidget.hpp"
#include "editors/objecteditwidget.hpp"
#include "editors/objectnamelabel.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertydoublespinbox.hpp"
#include "editors/propertylineedit.hpp"
#include "editors/propertypairoutputaction.hpp"
#include "editors/propertyspinbox.hpp"
#include "editors/propertyvaluelabel.hpp"
#include "editors/routewidget.hpp"
#include "lists/boardlistwidget.hpp"
#include "lists/inputmonitorwidget.hpp"
#include "lists/interfacelistwidget.hpp"
#include "lists/listwidget.hpp"
#include "lists/marklincanlocomotivelistwidget.hpp"
#include "lists/objectlistwidget.hpp"
#include "lists/outputkeyboardwidget.hpp"
#include "lists/trainlistwidget.hpp"
#include "lists/zoneblocklistwidget.hpp"
#include "mirror/inputmonitor.hpp"
#include "mirror/object.hpp"
#include "mirror/objectproperty.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirror/property.hpp"

namespace
{

// Looks at the flags alone and not at the Enabled attribute, so a property that is disabled for
// now still gets its editor rather than a label.
bool editable(const BaseProperty& property)
{
  return contains(property.flags(), PropertyFlags::ReadWrite);
}

// One row of the table that customWidgetKind searches from top to bottom. The ids are views of
// string literals, which live as long as the program, so the table can be constexpr and owns no
// text.
struct CustomView
{
  // True compares only the start of the class id, false the whole of it.
  bool prefix;
  QStringView classId;
  WidgetKind kind;
};

// Order matters: the exact list ids come before the "list." prefix.
constexpr std::array customViews{
  CustomView{false, u"list.interface", WidgetKind::InterfaceListWidget},
  CustomView{false, u"controller_list", WidgetKind::ObjectListWidget},
  CustomView{false, u"rail_vehicle_list", WidgetKind::ObjectListWidget},
  CustomView{false, u"lua.script_list", WidgetKind::ObjectListWidget},
  CustomView{false, u"world_list", WidgetKind::ObjectListWidget},
  CustomView{false, u"list.board", WidgetKind::BoardListWidget},
  CustomView{false, u"list.train", WidgetKind::TrainListWidget},
  CustomView{false, u"list.zone_block", WidgetKind::ZoneBlockListWidget},
  CustomView{true, u"list.", WidgetKind::ObjectListWidget},
  CustomView{false, u"lua.script", WidgetKind::LuaScriptEditWidget},
  CustomView{true, u"output_map.", WidgetKind::IOMapWidget},
  CustomView{true, u"feedback_map.", WidgetKind::IOMapWidget},
  CustomView{false, u"input_map.block", WidgetKind::ItemsEditWidget},
  CustomView{false, u"decoder_functions", WidgetKind::ItemsEditWidget},
  CustomView{false, u"marklin_can_node_list", WidgetKind::ListWidget},
  CustomView{false, u"cbus_node_list", WidgetKind::ListWidget},
  CustomView{false, u"cbus_session_list", WidgetKind::ListWidget},
  CustomView{false, u"marklin_can_locomotive_list", WidgetKind::MarklinCANLocomotiveListWidget},
};

}

// The read-only test comes before the switch, so a read-only property gets a value label whatever
// its type, even a type that has no editor below.
WidgetKind propertyWidgetKind(const Property& property)
{
  if(!editable(property))
    return WidgetKind::PropertyValueLabel;

  switch(property.type())
  {
    case ValueType::Boolean:
      return WidgetKind::PropertyCheckBox;

    case ValueType::Enum:
      // This one enum has an editor of its own; every other writable enum gets the combo box.
      return property.enumName() == QLatin1String("pair_output_action") ? WidgetKind::PropertyPairOutputAction : WidgetKind::PropertyComboBox;

    case ValueType::Integer:
      // a range wins over the list of values
      if(property.hasAttribute(AttributeName::Values) && !property.hasAttribute(AttributeName::Min) && !property.hasAttribute(AttributeName::Max))
        return WidgetKind::PropertyComboBox;
      // Reached with no Values at all, or with Values next to a Min or a Max; one of the two
      // limits is enough to rule out the combo box.
      return WidgetKind::PropertySpinBox;

    case ValueType::Float:
      return WidgetKind::PropertyDoubleSpinBox;

    case ValueType::String:
      return property.hasAttribute(AttributeName::Values) ? WidgetKind::PropertyComboBox : WidgetKind::PropertyLineEdit;

    default:
      // A writable property of any other type has no editor: createWidget turns this into null,
      // and a form then shows the name label alone.
      return WidgetKind::None;
  }
}

WidgetKind objectPropertyWidgetKind(const ObjectProperty& property)
{
  return editable(property) ? WidgetKind::ObjectPropertyComboBox : WidgetKind::ObjectNameLabel;
}

// The first matching row decides. "list.board" meets its exact row and gets BoardListWidget, while
// an id such as "list.other" passes all exact rows and is caught by the "list." prefix as
// ObjectListWidget. "world_list" needs a row of its own because it does not begin with "list.".
WidgetKind customWidgetKind(const QString& classId)
{
  for(const auto& view : customViews)
    if(view.prefix ? classId.startsWith(view.classId) : classId == view.classId)
      return view.kind;
  return WidgetKind::None;
}

// An id found in the table wins over the mirror class, and the last return catches every id that
// nothing above recognises.
WidgetKind objectWidgetKind(const Object& object)
{
  if(const WidgetKind kind = customWidgetKind(object.classId()); kind != WidgetKind::None)
    return kind;
  // by the class the mirror chose for the object, not by the class id text
  if(dynamic_cast<const InputMonitor*>(&object))
    return WidgetKind::InputMonitorWidget;
  if(dynamic_cast<const OutputKeyboard*>(&object))
    return WidgetKind::OutputKeyboardWidget;
  // Every id under the tile prefix and the single id "booster" share one widget.
  if(object.classId().startsWith(QLatin1String("board_tile.")) || object.classId() == QLatin1String("booster"))
    return WidgetKind::TileWidget;
  if(object.classId() == QLatin1String("train_route"))
    return WidgetKind::RouteWidget;
  return WidgetKind::ObjectEditWidget;
}

QWidget* createWidget(Property& property, QWidget* parent)
{
  switch(propertyWidgetKind(property))
  {
    case WidgetKind::PropertyValueLabel:
      return new PropertyValueLabel(property, parent);
    case WidgetKind::PropertyCheckBox:
      return new PropertyCheckBox(property, parent);
    case WidgetKind::PropertyPairOutputAction:
      return new PropertyPairOutputAction(property, parent);
    case WidgetKind::PropertyComboBox:
      return new PropertyComboBox(property, parent);
    case WidgetKind::PropertySpinBox:
      return new PropertySpinBox(property, parent);
    case WidgetKind::PropertyDoubleSpinBox:
      return new PropertyDoubleSpinBox(property, parent);
    case WidgetKind::PropertyLineEdit:
      return new PropertyLineEdit(property, parent);
    default:
      return nullptr;
  }
}

QWidget* createWidget(ObjectProperty& property, QWidget* parent)
{
  switch(objectPropertyWidgetKind(property))
  {
    case WidgetKind::ObjectNameLabel:
      return new ObjectNameLabel(property, parent);
    case WidgetKind::ObjectPropertyComboBox:
      return new ObjectPropertyComboBox(property, parent);
    default:
      // Not reached as long as objectPropertyWidgetKind returns only the two kinds handled above.
      return nullptr;
  }
}

// The static type of the cast result selects the typed overload. Passing property on unchanged
// would pick this same function again and recurse without end.
QWidget* createWidget(AbstractProperty& property, QWidget* parent)
{
  if(auto* objectProperty = dynamic_cast<ObjectProperty*>(&property))
    return createWidget(*objectProperty, parent);
  if(auto* scalar = dynamic_cast<Property*>(&property))
    return createWidget(*scalar, parent);
  return nullptr;
}

QWidget* createWidget(InterfaceItem& item, QWidget* parent)
{
  if(auto* property = dynamic_cast<AbstractProperty*>(&item))
    return createWidget(*property, parent);
  // The item is no AbstractProperty, so there is no value to show or edit.
  return nullptr;
}

// Reads the class id without a null test, so the caller must pass an object.
QWidget* createWidgetIfCustom(const std::shared_ptr<Object>& object, QWidget* parent)
{
  switch(customWidgetKind(object->classId()))
  {
    case WidgetKind::LuaScriptEditWidget:
      return new LuaScriptEditWidget(object, parent);
    case WidgetKind::IOMapWidget:
      return new IOMapWidget(object, parent);
    case WidgetKind::ItemsEditWidget:
      return new ItemsEditWidget(object, parent);
    case WidgetKind::InterfaceListWidget:
      return new InterfaceListWidget(object, parent);
    case WidgetKind::ObjectListWidget:
      return new ObjectListWidget(object, parent);
    case WidgetKind::BoardListWidget:
      return new BoardListWidget(object, parent);
    case WidgetKind::TrainListWidget:
      return new TrainListWidget(object, parent);
    case WidgetKind::ZoneBlockListWidget:
      return new ZoneBlockListWidget(object, parent);
    case WidgetKind::ListWidget:
      return new ListWidget(object, parent);
    case WidgetKind::MarklinCANLocomotiveListWidget:
      return new MarklinCANLocomotiveListWidget(object, parent);
    default:
      // Covers ordinary objects, for which the kind is None, and also a table kind that has no
      // case here.
      return nullptr;
  }
}

QWidget* createWidget(const std::shared_ptr<Object>& object, QWidget* parent)
{
  // When this gives null for a table kind without a case, objectWidgetKind finds the same kind
  // again, no case below fits either, and the object ends up in the generic editor.
  if(QWidget* widget = createWidgetIfCustom(object, parent))
    return widget;
  switch(objectWidgetKind(*object))
  {
    case WidgetKind::RouteWidget:
      return new RouteWidget(object, parent);
    case WidgetKind::InputMonitorWidget:
      // The static cast relies on objectWidgetKind, which returns this kind only after a
      // dynamic_cast of the same object succeeded. The same holds for OutputKeyboard below. A
      // weaker test there would make these casts undefined behaviour.
      return new InputMonitorWidget(std::static_pointer_cast<InputMonitor>(object), parent);
    case WidgetKind::OutputKeyboardWidget:
      return new OutputKeyboardWidget(std::static_pointer_cast<OutputKeyboard>(object), parent);
    case WidgetKind::TileWidget:
      return new TileWidget(object, parent);
    default:
      return new ObjectEditWidget(object, parent);
  }
}
