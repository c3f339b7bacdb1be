#pragma once

#include <QDoubleSpinBox>

#include "editors/propertywriter.hpp"

class AbstractProperty;

// Spin box bound to a Float property: writes the user's value as a request
// and shows a refusal as a tool tip; follows the server's echo unless the
// user is typing in it.
class PropertyDoubleSpinBox : public QDoubleSpinBox
{
public:
  PropertyDoubleSpinBox(AbstractProperty& property, QWidget* parent = nullptr);
  ~PropertyDoubleSpinBox() override;

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void updateRange();

  AbstractProperty& m_property;
  Editor::PropertyWriter m_writer;
  int m_internalUpdate = 0;
};
