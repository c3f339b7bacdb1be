#pragma once

#include <QIcon>
#include <QLabel>
#include <functional>

class Method;

// Clickable 32 by 32 icon of a server method, shown and enabled by the
// method's attributes, with the method's name as tool tip. A click calls the
// method, or runs the function it was given instead.
class MethodIcon : public QLabel
{
public:
  MethodIcon(Method& method, QIcon icon, QWidget* parent = nullptr);
  MethodIcon(Method& method, QIcon icon, std::function<void()> run, QWidget* parent = nullptr);
  ~MethodIcon() override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  Method& m_method;
  std::function<void()> m_run;
  bool m_pressed = false;
};
