/*
 * Builds the page from the shared StatusBarSettings object, one on/off entry per setting, and
 * closes it with done().
 */
#include "foundation/statusbarsettingswidget.hpp"

#include "foundation/statusbarsettings.hpp"

StatusBarSettingsWidget::StatusBarSettingsWidget(QWidget* parent)
  : SettingsBaseWidget(QStringLiteral("qtapp.settings.statusbar"), parent)
{
  auto& settings = StatusBarSettings::instance();
  addSettingOnOff(settings.showStatuses);
  addSettingOnOff(settings.showClock);
  done();
}
