#pragma once

#include <cstdint>

#include <QColor>

#include "board/color.hpp"
#include "foundation/boardsettings.hpp"

// The colours a board picture is painted with; two fixed instances, dark and light.
struct BoardColorScheme
{
  QColor background;
  QColor foreground;
  QColor grid;
  QColor track;
  QColor trackDisabled;
  QColor trackReserved;
  QColor trackReservedDisabled;
  QColor blockFree;
  QColor blockReserved;
  QColor blockOccupied;
  QColor blockUnknown;
  QColor blockText;
  QColor sensorFree;
  QColor sensorOccupied;
  QColor sensorIdle;
  QColor sensorTriggered;
  QColor sensorUnknown;
  QColor turnoutState;
  QColor decouplerDeactivated;
  QColor decouplerActivated;
  double blockHighlightAlpha;

  // Live for the whole run; views keep a reference and never own one.
  static const BoardColorScheme dark;
  static const BoardColorScheme light;
};

// The scheme of a value of the board setting "color_scheme": light for 1, dark
// for every other value, so an unknown stored setting falls back to dark.
const BoardColorScheme& getBoardColorScheme(int64_t scheme);

inline const BoardColorScheme& getBoardColorScheme(BoardSettings::ColorScheme scheme)
{
  return getBoardColorScheme(static_cast<int64_t>(scheme));
}

// Screen colour of a server colour: opaque, or invalid for Color::None and any value above 16.
inline QColor toQColor(Color color)
{
  switch(color)
  {
    case Color::None:
      break;
    case Color::Black:
      return QColor(0x00, 0x00, 0x00);
    case Color::Silver:
      return QColor(0xc0, 0xc0, 0xc0);
    case Color::Gray:
      return QColor(0x80, 0x80, 0x80);
    case Color::White:
      return QColor(0xff, 0xff, 0xff);
    case Color::Maroon:
      return QColor(0x80, 0x00, 0x00);
    case Color::Red:
      return QColor(0xff, 0x00, 0x00);
    case Color::Purple:
      return QColor(0x80, 0x00, 0x80);
    case Color::Fuchsia:
      return QColor(0xff, 0x00, 0xff);
    case Color::Green:
      return QColor(0x00, 0x80, 0x00);
    case Color::Lime:
      return QColor(0x00, 0xff, 0x00);
    case Color::Olive:
      return QColor(0x80, 0x80, 0x00);
    case Color::Yellow:
      return QColor(0xff, 0xff, 0x00);
    case Color::Navy:
      return QColor(0x00, 0x00, 0x80);
    case Color::Blue:
      return QColor(0x00, 0x00, 0xff);
    case Color::Teal:
      return QColor(0x00, 0x80, 0x80);
    case Color::Aqua:
      return QColor(0x00, 0xff, 0xff);
  }
  return QColor();
}
