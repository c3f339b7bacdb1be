/*
 * Holds the board's drawing options as members of one shared object, created by the first
 * instance() call; the private constructor prevents a second. Each member names its key and
 * default, and the SettingEnum specialisations list the values of the two enum types used.
 */
#pragma once

#include <array>
#include <cstdint>

#include "board/boardareagrid.hpp"
#include "foundation/setting.hpp"

// How boards are drawn: colours, grids, turnout and sensor states.
class BoardSettings : public SettingsBase
{
public:
  enum class ColorScheme : int32_t
  {
    Dark = 0,
    Light = 1,
  };

  static BoardSettings& instance()
  {
    static BoardSettings settings;
    return settings;
  }

  // The members take *this as their SettingsBase, which works because a base is constructed before
  // the members.
  Setting<bool> showIntroductionWizard{*this, QStringLiteral("show_introduction_wizard"), true};
  Setting<ColorScheme> colorScheme{*this, QStringLiteral("color_scheme"), ColorScheme::Dark};
  Setting<BoardAreaGrid> gridOperateMode{*this, QStringLiteral("grid_operate_mode"), BoardAreaGrid::None};
  Setting<BoardAreaGrid> gridEditMode{*this, QStringLiteral("grid_edit_mode"), BoardAreaGrid::Line};
  Setting<bool> turnoutDrawState{*this, QStringLiteral("turnout_draw_state"), true};
  Setting<bool> showBlockSensorStates{*this, QStringLiteral("show_block_sensor_states"), true};

private:
  BoardSettings()
    : SettingsBase(QStringLiteral("board"))
  {
  }
};

template<>
struct SettingEnum<BoardSettings::ColorScheme>
{
  static constexpr std::array values{BoardSettings::ColorScheme::Dark, BoardSettings::ColorScheme::Light};
};

// The sequence here is free of numeric order.
template<>
struct SettingEnum<BoardAreaGrid>
{
  static constexpr std::array values{BoardAreaGrid::None, BoardAreaGrid::Dot, BoardAreaGrid::Line};
};
