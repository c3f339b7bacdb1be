/*
 * Two on/off values, both true by default, held by one object that the first call of instance()
 * makes and later calls share.
 */
#pragma once

#include "foundation/setting.hpp"

// What the main window's status bar shows.
class StatusBarSettings : public SettingsBase
{
public:
  static StatusBarSettings& instance()
  {
    static StatusBarSettings settings;
    return settings;
  }

  Setting<bool> showStatuses{*this, QStringLiteral("show_statuses"), true};
  Setting<bool> showClock{*this, QStringLiteral("show_clock"), true};

private:
  StatusBarSettings()
    : SettingsBase(QStringLiteral("statusbar"))
  {
  }
};
