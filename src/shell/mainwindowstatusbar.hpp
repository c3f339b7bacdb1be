#pragma once

#include <QList>
#include <QMetaObject>
#include <QStatusBar>
#include <memory>

#include "protocol/pendingrequest.hpp"

class Connection;
class MainWindow;
class QHBoxLayout;
class QLabel;

// The main window's status bar: an indicator for each status object of the
// world (interfaces, Lua scripts, simulation) and the model clock's time,
// each switched by the status bar settings.
class MainWindowStatusBar : public QStatusBar
{
public:
  //! Most status indicators shown.
  static constexpr int maxStatusIndicators = 32;

  explicit MainWindowStatusBar(MainWindow& mainWindow);
  ~MainWindowStatusBar() override;

  //! Follows the main window's current world; called after each change of world.
  void worldChanged();
  //! Fetches the world's status objects again and rebuilds the indicators.
  void updateStatuses();
  void clearStatuses();
  //! "H:MM" of the main window's clock, "--:--" without one.
  void updateClock();
  void settingsChanged();
  void clockChanged();

private:
  //! Binds the clock label to the main window's current clock object.
  void worldClockChanged();
  void cancelStatusesRequest();

  MainWindow& m_mainWindow;
  QWidget* m_statuses;
  QHBoxLayout* m_statusesLayout;
  QLabel* m_clock;
  //! Holds the connection it went out on only weakly: the main window may
  //! have dropped it already when the fetch is cancelled.
  PendingRequest m_statusesRequest;
  QMetaObject::Connection m_statusesBinding;
  QList<QMetaObject::Connection> m_clockBindings;
};
