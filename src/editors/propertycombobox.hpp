#pragma once

#include <QComboBox>

class Property;

// Drop-down bound to an Enum property, or to an Integer or String property
// whose allowed values come as a list, with optional alias texts; editable
// when custom values are allowed. Writes without reply.
class PropertyComboBox : public QComboBox
{
public:
  PropertyComboBox(Property& property, QWidget* parent = nullptr);
  ~PropertyComboBox() override;

  //! Rebuilds the entries from the Values, alias and Unit attributes.
  void updateValues();

private:
  void showValue(const QVariant& value);
  //! Writes the value an entry stands for.
  void writeEntry(const QVariant& data);
  void textChanged(const QString& text);
  void indexChanged(int index);

  Property& m_property;
  int m_internalUpdate = 0;
};
