/*
 * Shows one interface object as an SVG image with a tooltip, both refreshed when its properties
 * change. stateChanged() loads the image and refreshes the tooltip through labelChanged(), while a
 * new label touches only the tooltip. Both read the object's current properties instead of a value
 * from the signal.
 */
#include "shell/interfacestatuswidget.hpp"

#include <QResizeEvent>

#include "editors/editorsupport.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

namespace
{
const QString appImage = QStringLiteral(":/appicon.svg");

//! The word of an interface state (low 8 bits of "state"), empty for others.
QString stateWord(int64_t state)
{
  // Higher bits are ignored: 0x0102 is 2, "online". Values from 3 to 254 have no word, and the
  // caller falls back to the application icon.
  switch(state & 0xFF)
  {
    case 0:
      return QStringLiteral("offline");
    case 1:
      return QStringLiteral("initializing");
    case 2:
      return QStringLiteral("online");
    case 255:
      return QStringLiteral("error");
  }
  return {};
}
}

InterfaceStatusWidget::InterfaceStatusWidget(const ObjectPtr& object, QWidget* parent)
  : QSvgWidget(parent)
  , m_object{object}
{
  if(auto* label = m_object->getProperty(QStringLiteral("label")))
    connect(label, &BaseProperty::valueChanged, this, &InterfaceStatusWidget::labelChanged);
  if(auto* state = m_object->getProperty(QStringLiteral("state")))
    connect(state, &BaseProperty::valueChanged, this, &InterfaceStatusWidget::stateChanged);
  // No signal has fired yet, so the first image is loaded here.
  stateChanged();
}

void InterfaceStatusWidget::stateChanged()
{
  const auto* state = m_object->getProperty(QStringLiteral("state"));
  if(!state)
  {
    load(appImage);
    return;
  }
  labelChanged();
  const QString word = stateWord(state->toInt64());
  load(word.isEmpty() ? appImage : Theme::getIconFile(QStringLiteral("interface_state.") + word));
}

void InterfaceStatusWidget::labelChanged()
{
  // the label is the user's own name for the interface: shown as it is
  const auto* label = m_object->getProperty(QStringLiteral("label"));
  QString tip = label ? label->toString() : QString();
  if(const auto* state = m_object->getProperty(QStringLiteral("state")))
  {
    const QString word = stateWord(state->toInt64());
    if(!word.isEmpty())
      tip += QStringLiteral(": ") + Locale::tr(QStringLiteral("interface_state:") + word);
  }
  setToolTip(Editor::plainToolTip(tip));
}

void InterfaceStatusWidget::resizeEvent(QResizeEvent* event)
{
  QSvgWidget::resizeEvent(event);
  // Minimum and maximum width both follow the height, which keeps the image square in a status bar
  // of whatever height.
  setMinimumWidth(event->size().height());
  setMaximumWidth(event->size().height());
}
