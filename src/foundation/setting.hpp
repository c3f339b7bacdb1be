#pragma once

#include <QString>

#include "foundation/settingsbase.hpp"

// One typed entry of a settings group: key and default, read and written through its owner.
template<class T>
class Setting
{
public:
  Setting(SettingsBase& owner_, QString key_, T defaultValue_)
    : owner{owner_}
    , key{std::move(key_)}
    , defaultValue{std::move(defaultValue_)}
  {
  }

  T value() const
  {
    return owner.template get<T>(key, defaultValue);
  }

  void setValue(const T& value)
  {
    owner.template set<T>(key, value);
  }

  SettingsBase& owner;
  const QString key;
  const T defaultValue;
};

// Values a settings drop-down offers for enumeration T, in display order.
template<class T>
struct SettingEnum;
