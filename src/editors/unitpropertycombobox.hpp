#pragma once

#include <QWidget>

#include "editors/propertywriter.hpp"

class QComboBox;
class UnitProperty;

// Editable drop-down of a unit property's allowed values beside a drop-down
// of its units; writes values as requests (a refusal shows as a tool tip and
// the server's value again, at focus-out while the user types) and units
// without reply.
class UnitPropertyComboBox : public QWidget
{
public:
  UnitPropertyComboBox(UnitProperty& property, QWidget* parent = nullptr);
  ~UnitPropertyComboBox() override;

  QComboBox* valueBox() const { return m_valueBox; }
  QComboBox* unitBox() const { return m_unitBox; }

  //! Rebuilds the value entries from the Values and alias attributes.
  void updateValues();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showValue(double value);
  void textChanged(const QString& text);

  UnitProperty& m_property;
  int m_internalUpdate = 0;
  QComboBox* m_valueBox;
  QComboBox* m_unitBox;
  Editor::PropertyWriter m_writer;
  //! A write was refused while the user was typing.
  bool m_refusedWhileTyping = false;
};
