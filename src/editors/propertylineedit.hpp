#pragma once

#include <QLineEdit>

#include "editors/propertywriter.hpp"

class Property;

// One-line editor bound to a String property: writes every keystroke as a
// request and shows a refusal as a tool tip; follows the server's echo
// unless the user is typing in it.
class PropertyLineEdit : public QLineEdit
{
public:
  PropertyLineEdit(Property& property, QWidget* parent = nullptr);
  ~PropertyLineEdit() override;

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void showValue(const QString& value);

  Property& m_property;
  Editor::PropertyWriter m_writer;
};
