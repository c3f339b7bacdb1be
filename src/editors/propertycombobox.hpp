#pragma once

#include <QComboBox>

#include "editors/propertywriter.hpp"

class Property;

// Drop-down bound to an Enum property, or to an Integer or String property
// whose allowed values come as a list, with optional alias texts; editable
// when custom values are allowed. Writes as requests; a refusal shows as a
// tool tip and the server's value again (text being typed at focus-out).
class PropertyComboBox : public QComboBox
{
public:
  PropertyComboBox(Property& property, QWidget* parent = nullptr);
  ~PropertyComboBox() override;

  //! Rebuilds the entries from the Values, alias and Unit attributes.
  void updateValues();

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void showValue(const QVariant& value);
  //! The entry of the server's value, or its text in an editable box.
  void showPropertyValue();
  void refused();
  //! Writes the value an entry stands for.
  void writeEntry(const QVariant& data);
  void textChanged(const QString& text);
  void indexChanged(int index);

  Property& m_property;
  Editor::PropertyWriter m_writer;
  int m_internalUpdate = 0;
  //! A write was refused while the user was typing.
  bool m_refusedWhileTyping = false;
};
