/*
 * Shows the counts of running and failed Lua scripts next to an icon, with the label and both
 * counts in the tooltip. Signals from the object's properties lead to runningChanged() and
 * errorChanged(), which update their number and then rebuild the tooltip through labelChanged(). A
 * left click that starts and ends on the widget opens the script list of the main window.
 */
#include "shell/luastatuswidget.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSvgWidget>

#include "editors/editorsupport.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "shell/mainwindow.hpp"

LuaStatusWidget::LuaStatusWidget(const ObjectPtr& object, QWidget* parent)
  : QWidget(parent)
  , m_object{object}
  , m_icon{new QSvgWidget(Theme::getIconFile(QStringLiteral("lua")), this)}
  , m_running{new QLabel(this)}
  , m_error{new QLabel(this)}
{
  m_running->setObjectName(QStringLiteral("running"));
  m_error->setObjectName(QStringLiteral("error"));
  m_error->setStyleSheet(QStringLiteral("QLabel { color: #DC143C; }"));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_icon);
  layout->addWidget(m_running);
  layout->addWidget(m_error);

  if(auto* label = m_object->getProperty(QStringLiteral("label")))
    connect(label, &BaseProperty::valueChanged, this, &LuaStatusWidget::labelChanged);
  if(auto* running = m_object->getProperty(QStringLiteral("running")))
    connect(running, &BaseProperty::valueChanged, this, &LuaStatusWidget::runningChanged);
  if(auto* error = m_object->getProperty(QStringLiteral("error")))
    connect(error, &BaseProperty::valueChanged, this, &LuaStatusWidget::errorChanged);
  // Fills in the first values, as the properties only signal later changes.
  runningChanged();
  errorChanged();
}

int64_t LuaStatusWidget::value(const char* name) const
{
  const auto* property = m_object->getProperty(QString::fromLatin1(name));
  // A missing property counts as 0, so the running label shows "0" and the error label stays
  // hidden.
  return property ? property->toInt64() : 0;
}

void LuaStatusWidget::runningChanged()
{
  m_running->setText(QString::number(value("running")));
  labelChanged();
}

void LuaStatusWidget::errorChanged()
{
  const int64_t errors = value("error");
  // The label shows only from one error up, as "(2)" for two; at zero it is hidden and its old
  // text no longer matters.
  m_error->setVisible(errors > 0);
  if(errors > 0)
    m_error->setText(QStringLiteral("(%1)").arg(errors));
  labelChanged();
}

void LuaStatusWidget::labelChanged()
{
  const auto* label = m_object->getProperty(QStringLiteral("label"));
  const QString text = label ? label->toString() : QString();
  // Without a loaded locale the label is shown unparsed.
  QString tip = Locale::instance ? Locale::instance->parse(text) : text;
  // A line is added only for a property the object has, so a missing count is not reported as
  // zero.
  if(m_object->getProperty(QStringLiteral("running")))
    tip += QLatin1Char('\n') + Locale::tr(QStringLiteral("status.lua:x_running")).arg(value("running"));
  if(m_object->getProperty(QStringLiteral("error")))
    tip += QLatin1Char('\n') + Locale::tr(QStringLiteral("status.lua:x_in_error")).arg(value("error"));
  setToolTip(Editor::plainToolTip(tip));
}

void LuaStatusWidget::mousePressEvent(QMouseEvent* event)
{
  if(event->button() == Qt::LeftButton)
    m_pressed = true;
}

void LuaStatusWidget::mouseReleaseEvent(QMouseEvent* event)
{
  if(event->button() != Qt::LeftButton || !m_pressed)
    return;
  m_pressed = false;
  // Qt sends the release to the widget that got the press, even when the pointer has left it.
  // Letting go outside the rectangle therefore cancels the click.
  if(rect().contains(event->position().toPoint()) && MainWindow::instance)
    MainWindow::instance->showLuaScriptsList();
}

void LuaStatusWidget::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Only the icon is fixed to a square of the bar's height; the number labels keep their own
  // width.
  const int h = event->size().height();
  m_icon->setMinimumSize(h, h);
  m_icon->setMaximumSize(h, h);
}
