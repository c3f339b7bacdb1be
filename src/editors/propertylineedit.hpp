#pragma once

#include <QLineEdit>

#include "protocol/pendingrequest.hpp"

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
  void cancelRequest();
  void showError(const QString& text);
  void write(const QString& text);

  Property& m_property;
  PendingRequest m_request;
};
