/*
 * Shows the simulation icon as a square, with the object's label as its tooltip, refreshed
 * whenever the label property changes.
 */
#include "shell/simulationstatuswidget.hpp"

#include <QResizeEvent>

#include "editors/editorsupport.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

SimulationStatusWidget::SimulationStatusWidget(const ObjectPtr& object, QWidget* parent)
  : QSvgWidget(parent)
  , m_object{object}
{
  load(Theme::getIconFile(QStringLiteral("simulation")));
  if(auto* label = m_object->getProperty(QStringLiteral("label")))
    connect(label, &BaseProperty::valueChanged, this, &SimulationStatusWidget::labelChanged);
  labelChanged();
}

void SimulationStatusWidget::labelChanged()
{
  const auto* label = m_object->getProperty(QStringLiteral("label"));
  const QString text = label ? label->toString() : QString();
  setToolTip(Editor::plainToolTip(Locale::instance ? Locale::instance->parse(text) : text));
}

void SimulationStatusWidget::resizeEvent(QResizeEvent* event)
{
  QSvgWidget::resizeEvent(event);
  // Equal lower and upper limits leave the layout no choice of width: a widget that becomes 24
  // pixels high is also held at 24 pixels wide.
  setMinimumWidth(event->size().height());
  setMaximumWidth(event->size().height());
}
