#pragma once

#include <QDoubleSpinBox>

class AbstractProperty;

// Spin box bound to a Float property: writes the user's value without reply
// and follows the server's echo unless the user is typing in it.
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
  int m_internalUpdate = 0;
};
