/*
 * Keeps the developer options in one shared object, created by the first instance() call. Both
 * switches start off, and the directory for the log of missing strings starts as the user's home
 * directory.
 */
#pragma once

#include <QDir>

#include "foundation/setting.hpp"

// Developer options: fallback language and the missing-translation log.
class DeveloperSettings : public SettingsBase
{
public:
  static DeveloperSettings& instance()
  {
    static DeveloperSettings settings;
    return settings;
  }

  Setting<bool> dontLoadFallbackLanguage{*this, QStringLiteral("dont_load_fallback_language"), false};
  Setting<bool> logMissingStrings{*this, QStringLiteral("log_missing_strings"), false};
  Setting<QString> logMissingStringsDir{*this, QStringLiteral("log_missing_strings_dir"), QDir(QDir::homePath()).path()};

private:
  DeveloperSettings()
    : SettingsBase(QStringLiteral("developer"))
  {
  }
};
