/*
 * Fills a combo box with the translated units of an enum and keeps each unit's number as item
 * data, so choosing and showing go by number, not by row or text.
 */
#include "editors/unitbox.hpp"

#include <QComboBox>

#include "foundation/enum.hpp"
#include "mirror/unitproperty.hpp"

namespace Editor
{

QComboBox* createUnitBox(UnitProperty& property, QWidget* parent)
{
  auto* box = new QComboBox(parent);
  for(const qint64 unit : enumValues(property.unitName()))
  {
    box->addItem(translateEnum(property.unitName(), unit), QVariant::fromValue(unit));
    if(unit == property.unitValue())
      box->setCurrentIndex(box->count() - 1);
  }
  // connected after filling, so filling sends nothing
  QObject::connect(box, &QComboBox::currentIndexChanged, box,
    [box, &property](int index)
    {
      bool ok = false;
      const qint64 unit = box->itemData(index).toLongLong(&ok);
      // showUnit changes the index too and ends up here; a unit the property already has is not
      // sent again.
      if(ok && unit != property.unitValue())
        property.setUnitValue(unit);
    });
  return box;
}

void showUnit(QComboBox& box, qint64 unit)
{
  if(const int index = box.findData(QVariant::fromValue(unit)); index != -1)
    box.setCurrentIndex(index);
}

}
