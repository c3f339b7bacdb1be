#pragma once

#include "foundation/settingsbasewidget.hpp"

// Settings page of the general group: language and automatic connection.
class GeneralSettingsWidget : public SettingsBaseWidget
{
public:
  explicit GeneralSettingsWidget(QWidget* parent = nullptr);
  QString title() const override { return QStringLiteral("qtapp.settings:general"); }
};
