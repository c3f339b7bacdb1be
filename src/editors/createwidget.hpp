#pragma once

#include <QString>
#include <memory>

class AbstractProperty;
class InterfaceItem;
class Object;
class ObjectProperty;
class Property;
class QWidget;

// The widget factory: which view or editor the client shows for a whole
// object and for a single interface item. Free functions without state;
// every choice is first match wins. Widgets get the given parent; a null
// parent leaves the widget to the caller.

//! The widget a choice of the factory stands for. The choice is made apart
//! from building it, so callers can ask what an item or object would get.
enum class WidgetKind
{
  None,
  // single properties
  PropertyValueLabel,
  PropertyCheckBox,
  PropertyPairOutputAction,
  PropertyComboBox,
  PropertySpinBox,
  PropertyDoubleSpinBox,
  PropertyLineEdit,
  ObjectNameLabel,
  ObjectPropertyComboBox,
  // whole objects
  InterfaceListWidget,
  ObjectListWidget,
  BoardListWidget,
  TrainListWidget,
  ZoneBlockListWidget,
  LuaScriptEditWidget,
  IOMapWidget,
  ItemsEditWidget,
  ListWidget,
  MarklinCANLocomotiveListWidget,
  InputMonitorWidget,
  OutputKeyboardWidget,
  TileWidget,
  RouteWidget,
  ObjectEditWidget,
};

//! Choice for a scalar property: read-only first, then by value type.
WidgetKind propertyWidgetKind(const Property& property);
//! Choice for an object property: a name label unless it is editable.
WidgetKind objectPropertyWidgetKind(const ObjectProperty& property);
//! Special view by exact, case-sensitive class id; None for an ordinary object.
WidgetKind customWidgetKind(const QString& classId);
//! Choice for a whole object; never None.
WidgetKind objectWidgetKind(const Object& object);

//! Value editor of a scalar property; null for types without one.
QWidget* createWidget(Property& property, QWidget* parent = nullptr);
//! Reference editor of an object property.
QWidget* createWidget(ObjectProperty& property, QWidget* parent = nullptr);
//! Object properties as above, any other Property by value; else null.
QWidget* createWidget(AbstractProperty& property, QWidget* parent = nullptr);
//! Scalar properties as above; null for methods, events and vector properties.
QWidget* createWidget(InterfaceItem& item, QWidget* parent = nullptr);

//! Special view chosen by class id, or null for an ordinary object (and
//! for a view whose widget this program does not have yet).
QWidget* createWidgetIfCustom(const std::shared_ptr<Object>& object, QWidget* parent = nullptr);
//! View or editor of a whole object, the generic object editor when there
//! is nothing special; never null. The object must not be null.
QWidget* createWidget(const std::shared_ptr<Object>& object, QWidget* parent = nullptr);
