#pragma once

#include <QSpinBox>

#include "editors/propertywriter.hpp"

class Property;

// Spin box bound to an Integer property: writes the user's value as a
// request and shows a refusal as a tool tip; follows the server's echo
// unless the user is typing in it.
class PropertySpinBox : public QSpinBox
{
public:
  PropertySpinBox(Property& property, QWidget* parent = nullptr);
  ~PropertySpinBox() override;

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void updateRange();
  //! The property's value, unless it lies outside the 32-bit range.
  void showPropertyValue();

  Property& m_property;
  Editor::PropertyWriter m_writer;
  int m_internalUpdate = 0;
};
