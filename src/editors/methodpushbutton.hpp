#pragma once

#include <QPushButton>

class Method;

// Push button of a method row in an object editor, shown and enabled by the
// method's attributes. A click calls a method without arguments; a method
// that returns an object has that object opened in a window.
class MethodPushButton : public QPushButton
{
public:
  MethodPushButton(Method& method, QWidget* parent = nullptr);
  ~MethodPushButton() override;

private:
  void call();

  Method& m_method;
};
