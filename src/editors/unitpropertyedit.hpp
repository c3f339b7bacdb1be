#pragma once

#include <QWidget>

#include "editors/propertywriter.hpp"

class LineEditWithFocusOutSignal;
class QComboBox;
class UnitProperty;

// Line edit for a unit property's value beside a drop-down of its units;
// writes each keystroke as a request (a refusal shown as a tool tip) and
// unit changes without reply, and follows the server's value unless the
// user is typing.
class UnitPropertyEdit : public QWidget
{
public:
  UnitPropertyEdit(UnitProperty& property, QWidget* parent = nullptr);
  ~UnitPropertyEdit() override;

  LineEditWithFocusOutSignal* valueField() const { return m_valueField; }
  QComboBox* unitBox() const { return m_unitBox; }

private:
  UnitProperty& m_property;
  LineEditWithFocusOutSignal* m_valueField;
  QComboBox* m_unitBox;
  Editor::PropertyWriter m_writer;
};
