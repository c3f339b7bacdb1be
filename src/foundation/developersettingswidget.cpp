/*
 * Fills the developer page from the shared DeveloperSettings object with two switches and a
 * directory, then ends with done().
 */
#include "foundation/developersettingswidget.hpp"

#include "foundation/developersettings.hpp"

DeveloperSettingsWidget::DeveloperSettingsWidget(QWidget* parent)
  : SettingsBaseWidget(QStringLiteral("qtapp.settings.developer"), parent)
{
  auto& settings = DeveloperSettings::instance();
  addSettingOnOff(settings.dontLoadFallbackLanguage);
  addSettingOnOff(settings.logMissingStrings);
  addSettingDir(settings.logMissingStringsDir);
  done();
}
