#pragma once

#include "foundation/settingsbasewidget.hpp"

// Settings page of the board drawing: colours, grids, turnout and sensor states.
class BoardSettingsWidget : public SettingsBaseWidget
{
public:
  explicit BoardSettingsWidget(QWidget* parent = nullptr);
  QString title() const override { return QStringLiteral("qtapp.settings:board"); }
};
