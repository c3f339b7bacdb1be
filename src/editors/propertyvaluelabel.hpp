#pragma once

#include <QLabel>

class Property;

// Read-only text of a scalar property's value, with its unit.
class PropertyValueLabel : public QLabel
{
public:
  PropertyValueLabel(Property& property, QWidget* parent = nullptr);
  ~PropertyValueLabel() override;

private:
  void updateText();

  Property& m_property;
};
