#include "editors/methodpushbutton.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/method.hpp"
#include "mirror/object.hpp"
#include "protocol/error.hpp"
#include "shell/mainwindow.hpp"

MethodPushButton::MethodPushButton(Method& method, QWidget* parent)
  : QPushButton(parent)
  , m_method{method}
{
  Editor::applyItemState(*this, m_method);

  connect(&m_method, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      if(name == AttributeName::Visible)
        setVisible(value.toBool());
      else if(name == AttributeName::Enabled)
        setEnabled(value.toBool());
    });
  connect(this, &QPushButton::clicked, this, &MethodPushButton::call);
}

// The pending call is deliberately left running: its reply still opens the
// object the user asked for.
MethodPushButton::~MethodPushButton() = default;

void MethodPushButton::call()
{
  if(!m_method.argumentTypes().isEmpty())
    return;
  switch(m_method.resultType())
  {
    case ValueType::Invalid:
      m_method.call();
      break;

    case ValueType::Object:
      // captures nothing of the button, which may be gone by the reply, so
      // the request is not held
      m_method.call(
        [](const ObjectPtr& object, std::optional<const Error> error)
        {
          if(!error && object && MainWindow::instance)
            MainWindow::instance->showObject(object, SubWindowType::Object);
        });
      break;

    default:
      break;
  }
}
