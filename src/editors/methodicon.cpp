/*
 * Turns a label into a clickable icon for a server method. The constructor applies the method's
 * state and then follows its attributes; a left press followed by a release inside the label runs
 * the given function or calls the method.
 */
#include "editors/methodicon.hpp"

#include <QMouseEvent>

#include "editors/editorsupport.hpp"
#include "mirror/method.hpp"

MethodIcon::MethodIcon(Method& method, QIcon icon, QWidget* parent)
  : QLabel(parent)
  , m_method{method}
{
  setPixmap(icon.pixmap(32, 32, QIcon::Normal, QIcon::Off));
  setCursor(Qt::PointingHandCursor);
  Editor::applyItemState(*this, m_method);
  setToolTip(Editor::plainToolTip(m_method.displayName()));

  connect(&m_method, &InterfaceItem::attributeChanged, this,
    [this](AttributeName name, const QVariant& value)
    {
      // A true result ends the handling, so only the remaining attributes reach the switch.
      if(Editor::applyStateAttribute(*this, name, value))
        return;
      switch(name)
      {
        case AttributeName::DisplayName:
          setToolTip(Editor::plainToolTip(m_method.displayName()));
          break;
        default:
          break;
      }
    });
}

MethodIcon::MethodIcon(Method& method, QIcon icon, std::function<void()> run, QWidget* parent)
  : MethodIcon(method, std::move(icon), parent)
{
  m_run = std::move(run);
}

MethodIcon::~MethodIcon() = default;

void MethodIcon::mousePressEvent(QMouseEvent* event)
{
  if(event->button() == Qt::LeftButton)
    m_pressed = true;
}

void MethodIcon::mouseReleaseEvent(QMouseEvent* event)
{
  if(event->button() != Qt::LeftButton || !m_pressed)
    return;
  // Cleared even when the release falls outside, so a press that was dragged off does not count
  // later.
  m_pressed = false;
  if(!rect().contains(event->position().toPoint()))
    return;
  if(m_run)
    m_run();
  else
    m_method.call();
}
