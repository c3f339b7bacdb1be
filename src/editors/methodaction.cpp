/*
 * Keeps a QAction in step with a server method. The constructors all end in init, which copies the
 * method's current attributes and then follows their changes; the Enabled attribute and the force
 * flag are combined whenever either one changes.
 */
#include "editors/methodaction.hpp"

#include "editors/editorsupport.hpp"
#include "foundation/boundedtext.hpp"
#include "mirror/method.hpp"

MethodAction::MethodAction(Method& method, QObject* parent)
  : QAction(parent)
  , m_method{method}
{
  init();
}

MethodAction::MethodAction(const QIcon& icon, Method& method, QObject* parent)
  : QAction(icon, QString(), parent)
  , m_method{method}
{
  init();
}

MethodAction::MethodAction(Method& method, std::function<void()> run, QObject* parent)
  : QAction(parent)
  , m_method{method}
  , m_run{std::move(run)}
{
  init();
}

MethodAction::MethodAction(const QIcon& icon, Method& method, std::function<void()> run, QObject* parent)
  : QAction(icon, QString(), parent)
  , m_method{method}
  , m_run{std::move(run)}
{
  init();
}

MethodAction::~MethodAction() = default;

void MethodAction::setForceDisabled(bool forceDisabled)
{
  m_forceDisabled = forceDisabled;
  // The attribute is read anew, so a change that came in while the action was forced off counts
  // once the force is lifted.
  setEnabled(!m_forceDisabled && methodEnabled());
}

void MethodAction::init()
{
  updateText();
  setEnabled(methodEnabled());
  setVisible(m_method.getAttributeBool(AttributeName::Visible, true));

  connect(&m_method, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      switch(name)
      {
        case AttributeName::Visible:
          setVisible(value.toBool());
          break;
        case AttributeName::Enabled:
          // A forced action stays off even when the server sends true.
          setEnabled(value.toBool() && !m_forceDisabled);
          break;
        case AttributeName::DisplayName:
          updateText();
          break;
        default:
          break;
      }
    });
  connect(this, &QAction::triggered, this,
    [this]()
    {
      // Without a function, a method that needs arguments or returns a value is not called:
      // nothing here could supply the one or receive the other.
      if(m_run)
        m_run();
      else if(m_method.argumentTypes().isEmpty() && m_method.resultType() == ValueType::Invalid)
        m_method.call();
    });
}

void MethodAction::updateText()
{
  const QString name = m_method.displayName();
  setText(BoundedText::line(name));
  // a tool button shows the tip as rich text; the name may be the server's key
  setToolTip(Editor::plainToolTip(name));
}

bool MethodAction::methodEnabled() const
{
  return m_method.getAttributeBool(AttributeName::Enabled, true);
}
