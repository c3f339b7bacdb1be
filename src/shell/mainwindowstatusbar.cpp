/*
 * Fills a row of status indicators and a clock label from the main window's current world. A
 * change of world rebinds to its "statuses" list and starts an asynchronous fetch, whose reply
 * throws away the old indicators and builds new ones. At most one such fetch is meant to be
 * pending, so a newer one cancels the older. The clock is followed apart from this, through the
 * main window's worldClockChanged signal, while changed settings show or hide both parts.
 */
#include "shell/mainwindowstatusbar.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "foundation/statusbarsettings.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "shell/interfacestatuswidget.hpp"
#include "shell/luastatuswidget.hpp"
#include "shell/mainwindow.hpp"
#include "shell/simulationstatuswidget.hpp"

MainWindowStatusBar::MainWindowStatusBar(MainWindow& mainWindow)
  : QStatusBar(&mainWindow)
  , m_mainWindow{mainWindow}
  , m_statuses{new QWidget(this)}
  , m_statusesLayout{new QHBoxLayout(m_statuses)}
  , m_clock{new QLabel(this)}
{
  m_statuses->setObjectName(QStringLiteral("statuses"));
  m_statusesLayout->setContentsMargins(0, 0, 0, 0);
  addPermanentWidget(m_statuses, 0);

  m_clock->setObjectName(QStringLiteral("clock"));
  // Room for five average characters, as in "12:34", so the label keeps its place when the text
  // gets shorter.
  m_clock->setMinimumWidth(m_clock->fontMetrics().averageCharWidth() * 5);
  m_clock->setAlignment(Qt::AlignRight);
  m_clock->setText(QStringLiteral("--:--"));
  addPermanentWidget(m_clock, 0);

  connect(&m_mainWindow, &MainWindow::worldClockChanged, this, &MainWindowStatusBar::worldClockChanged);
  connect(&StatusBarSettings::instance(), &SettingsBase::changed, this, &MainWindowStatusBar::settingsChanged);
  settingsChanged();
}

MainWindowStatusBar::~MainWindowStatusBar()
{
  // The reply handler captures this, so it must not run once the bar is gone.
  cancelStatusesRequest();
}

void MainWindowStatusBar::cancelStatusesRequest()
{
  m_statusesRequest.cancel();
}

void MainWindowStatusBar::worldChanged()
{
  // signals of the world left behind (it may live on elsewhere) must not
  // refetch for the next one, nor connect twice when it comes back
  disconnect(m_statusesBinding);

  const ObjectPtr& world = m_mainWindow.world();
  if(!world)
  {
    // a fetch still on its way would bring the old world's indicators back
    cancelStatusesRequest();
    clearStatuses();
    updateClock();
    return;
  }
  if(auto* statuses = world->getObjectVectorProperty(QStringLiteral("statuses")))
  {
    // Bound before the first fetch, so that a list changing while the reply is under way starts a
    // fresh fetch.
    m_statusesBinding = connect(statuses, &BaseProperty::valueChanged, this, &MainWindowStatusBar::updateStatuses);
    updateStatuses();
  }
}

void MainWindowStatusBar::updateStatuses()
{
  const ObjectPtr world = m_mainWindow.world();
  if(!world)
    return;

  const bool show = StatusBarSettings::instance().showStatuses.value();
  m_statuses->setVisible(show);
  if(!show)
  {
    clearStatuses();
    return;
  }

  auto* statuses = world->getObjectVectorProperty(QStringLiteral("statuses"));
  if(!statuses)
    return;
  // An older reply arriving late would otherwise rebuild the row from an outdated list.
  cancelStatusesRequest();
  if(statuses->size() == 0)
  {
    clearStatuses();
    return;
  }

  // The last index is inclusive: three statuses are asked for as 0 to 2. An empty list has no
  // valid range and was dealt with above.
  m_statusesRequest = PendingRequest(world->connection(), statuses->getObjects(0, statuses->size() - 1,
    [this](const std::vector<ObjectPtr>& objects, std::optional<const Error> error)
    {
      // Cleared on the reply rather than on the request, so the old indicators stay up during the
      // fetch. After an error the row is left empty.
      clearStatuses();
      if(error)
        return;
      for(const ObjectPtr& object : objects)
      {
        // a server may list any number of statuses: the first ones are shown
        if(m_statusesLayout->count() >= maxStatusIndicators)
          break;
        if(!object)
          continue;
        // An object of another class gets no indicator and, as the limit counts layout entries,
        // uses up none of it.
        const QString& classId = object->classId();
        QWidget* indicator = nullptr;
        if(classId == QLatin1String("status.interface"))
          indicator = new InterfaceStatusWidget(object, this);
        else if(classId == QLatin1String("status.lua"))
          indicator = new LuaStatusWidget(object, this);
        else if(classId == QLatin1String("status.simulation"))
          indicator = new SimulationStatusWidget(object, this);
        if(indicator)
          m_statusesLayout->addWidget(indicator);
      }
    }));
}

void MainWindowStatusBar::clearStatuses()
{
  // takeAt() only detaches the layout item and gives null once the layout is empty. The widget and
  // the item are separate allocations, and the widget has to be reached through the item before
  // that is deleted.
  while(QLayoutItem* item = m_statusesLayout->takeAt(0))
  {
    delete item->widget();
    delete item;
  }
}

void MainWindowStatusBar::updateClock()
{
  const ObjectPtr& clock = m_mainWindow.clock();
  if(!clock)
  {
    m_clock->setText(QStringLiteral("--:--"));
    return;
  }
  // A missing property counts as 0. Only the minute is padded: hour 7 and minute 5 give "7:05".
  const int hour = clock->getPropertyValueInt(QStringLiteral("hour"), 0);
  const int minute = clock->getPropertyValueInt(QStringLiteral("minute"), 0);
  m_clock->setText(QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0')));
}

void MainWindowStatusBar::worldClockChanged()
{
  // Without this the previous clock's changes would go on triggering updates, and bindings would
  // pile up with each new clock.
  for(const auto& binding : std::as_const(m_clockBindings))
    disconnect(binding);
  m_clockBindings.clear();

  // Both fields: a change of the hour alone (a jump of whole hours) must
  // show as well as one of the minute.
  if(const ObjectPtr& clock = m_mainWindow.clock())
    for(const char* name : {"hour", "minute"})
      if(auto* property = clock->getProperty(QString::fromLatin1(name)))
        m_clockBindings.append(connect(property, &BaseProperty::valueChanged, this, &MainWindowStatusBar::updateClock));
  // a new clock (or none) shows at once rather than at its next minute
  updateClock();
}

void MainWindowStatusBar::settingsChanged()
{
  // Refetches only when the setting differs from what is shown. isHidden() tells the widget's own
  // state, whereas isVisible() is also false while the main window itself is not shown.
  if(StatusBarSettings::instance().showStatuses.value() != !m_statuses->isHidden())
    updateStatuses();
  clockChanged();
}

void MainWindowStatusBar::clockChanged()
{
  const bool show = StatusBarSettings::instance().showClock.value();
  if(show)
    updateClock();
  m_clock->setVisible(show);
}
