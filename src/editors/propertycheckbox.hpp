#pragma once

#include <QCheckBox>

class Property;

// Check box bound to a Boolean property: writes the user's toggles without
// reply and follows every echo.
class PropertyCheckBox : public QCheckBox
{
public:
  PropertyCheckBox(Property& property, QWidget* parent = nullptr);
  ~PropertyCheckBox() override;

private:
  Property& m_property;
  int m_internalUpdate = 0;
};
