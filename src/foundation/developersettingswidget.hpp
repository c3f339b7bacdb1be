#pragma once

#include "foundation/settingsbasewidget.hpp"

// Settings page of the developer options: fallback language and the missing-translation log.
class DeveloperSettingsWidget : public SettingsBaseWidget
{
public:
  explicit DeveloperSettingsWidget(QWidget* parent = nullptr);
  QString title() const override { return QStringLiteral("qtapp.settings:developer"); }
};
