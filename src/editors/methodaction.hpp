#pragma once

#include <QAction>
#include <functional>

class Method;

// Menu or toolbar action of a server method: named, shown and enabled by the
// method's attributes. Triggering calls a method that takes no arguments and
// returns nothing, or runs the function it was given instead.
class MethodAction : public QAction
{
public:
  MethodAction(Method& method, QObject* parent = nullptr);
  MethodAction(const QIcon& icon, Method& method, QObject* parent = nullptr);
  MethodAction(Method& method, std::function<void()> run, QObject* parent = nullptr);
  MethodAction(const QIcon& icon, Method& method, std::function<void()> run, QObject* parent = nullptr);
  ~MethodAction() override;

  Method& method() const { return m_method; }

  //! While set the action stays disabled whatever the method's Enabled says.
  void setForceDisabled(bool forceDisabled);
  bool forceDisabled() const { return m_forceDisabled; }

private:
  void init();
  void updateText();
  bool methodEnabled() const;

  Method& m_method;
  std::function<void()> m_run;
  bool m_forceDisabled = false;
};
