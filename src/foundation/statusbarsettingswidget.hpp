#pragma once

#include "foundation/settingsbasewidget.hpp"

// Settings page of the status bar: status indicators and clock.
class StatusBarSettingsWidget : public SettingsBaseWidget
{
public:
  explicit StatusBarSettingsWidget(QWidget* parent = nullptr);
  QString title() const override { return QStringLiteral("qtapp.settings:statusbar"); }
};
