#include "foundation/settingsbase.hpp"

SettingsBase::SettingsBase(const QString& group)
  : systemSettings(QSettings::SystemScope)
{
  systemSettings.beginGroup(group);
  userSettings.beginGroup(group);
}

bool SettingsBase::isStored(const QString& key, const QVariant& value) const
{
  // A key that is not stored reads as an invalid variant, which equals no value,
  // so a first write always stores. Values read back from the file are text;
  // QVariant equality converts them for the comparison.
  return userSettings.value(key) == value;
}
