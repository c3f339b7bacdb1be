#pragma once

#include <QPlainTextEdit>

#include "editors/propertywriter.hpp"

class Property;

// Multi-line plain-text editor bound to a String property: writes the whole
// text as a request on every change of the user and shows a refusal as a
// tool tip. It leaves its text alone
// while it has the focus, so no keystroke is lost and the cursor stays put;
// the latest echo is shown when the focus leaves.
class PropertyTextEdit : public QPlainTextEdit
{
public:
  PropertyTextEdit(Property& property, QWidget* parent = nullptr);
  ~PropertyTextEdit() override;

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  //! Replaces the text with the value when they differ.
  void showValue(const QString& value);

  Property& m_property;
  Editor::PropertyWriter m_writer;
  int m_internalUpdate = 0;
};
