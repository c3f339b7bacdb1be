/*
 * Fills the board page from the shared BoardSettings object, drop-downs first, then switches, and
 * ends with done(); showIntroductionWizard is not offered here.
 */
#include "foundation/boardsettingswidget.hpp"

#include "foundation/boardsettings.hpp"

BoardSettingsWidget::BoardSettingsWidget(QWidget* parent)
  : SettingsBaseWidget(QStringLiteral("qtapp.settings.board"), parent)
{
  auto& settings = BoardSettings::instance();
  addSettingEnumDropdown(settings.colorScheme);
  addSettingEnumDropdown(settings.gridOperateMode);
  addSettingEnumDropdown(settings.gridEditMode);
  addSettingOnOff(settings.turnoutDrawState);
  addSettingOnOff(settings.showBlockSensorStates);
  done();
}
