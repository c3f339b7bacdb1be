#pragma once

#include <QCheckBox>

#include "editors/propertywriter.hpp"

class Property;

// Check box bound to a Boolean property: writes the user's toggles as
// requests, shows a refusal as a tool tip with the server's value again, and
// follows every echo.
class PropertyCheckBox : public QCheckBox
{
public:
  PropertyCheckBox(Property& property, QWidget* parent = nullptr);
  ~PropertyCheckBox() override;

private:
  //! Shows the property's value without writing it.
  void showValue(bool value);

  Property& m_property;
  Editor::PropertyWriter m_writer;
  int m_internalUpdate = 0;
};
