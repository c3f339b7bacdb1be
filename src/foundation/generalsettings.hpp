/*
 * Keeps one group of stored preferences in a single object built on first use. Every entry is
 * handed that object as owner, so its reads and writes share the group opened in the constructor.
 */
#pragma once

#include "foundation/setting.hpp"

// General preferences: introduction wizard, language, automatic connection.
class GeneralSettings : public SettingsBase
{
public:
  static GeneralSettings& instance()
  {
    static GeneralSettings settings;
    return settings;
  }

  Setting<bool> showIntroductionWizard{*this, QStringLiteral("show_introduction_wizard"), true};
  Setting<QString> language{*this, QStringLiteral("language"), QStringLiteral("en-us")};
  Setting<bool> connectAutomaticallyToDiscoveredServer{*this, QStringLiteral("connect_automatically_to_discovered_server"), true};

private:
  GeneralSettings()
    : SettingsBase(QStringLiteral("general_"))
  {
  }
};
