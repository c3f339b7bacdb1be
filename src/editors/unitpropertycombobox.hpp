#pragma once

#include <QWidget>

class QComboBox;
class UnitProperty;

// Editable drop-down of a unit property's allowed values beside a drop-down
// of its units; writes values and units without reply.
class UnitPropertyComboBox : public QWidget
{
public:
  UnitPropertyComboBox(UnitProperty& property, QWidget* parent = nullptr);
  ~UnitPropertyComboBox() override;

  QComboBox* valueBox() const { return m_valueBox; }
  QComboBox* unitBox() const { return m_unitBox; }

  //! Rebuilds the value entries from the Values and alias attributes.
  void updateValues();

private:
  void showValue(double value);
  void textChanged(const QString& text);

  UnitProperty& m_property;
  int m_internalUpdate = 0;
  QComboBox* m_valueBox;
  QComboBox* m_unitBox;
};
