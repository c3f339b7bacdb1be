#pragma once

#include <QtGlobal>

class QComboBox;
class QWidget;
class UnitProperty;

namespace Editor
{

//! Drop-down of the units of the property's unit enum, filled once with the
//! property's unit current; choosing another unit asks the server to switch.
QComboBox* createUnitBox(UnitProperty& property, QWidget* parent);

//! Makes the entry of the unit current, when the box has one.
void showUnit(QComboBox& box, qint64 unit);

}
