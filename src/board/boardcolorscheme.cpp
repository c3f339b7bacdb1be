/*
 * Turns 24-bit hex values into the colours of two fixed board schemes and picks one of them by a
 * setting value. Both schemes are constants with static storage, so the lookup returns a reference
 * and copies nothing.
 */
#include "board/boardcolorscheme.hpp"

namespace
{
// Splits 0xRRGGBB into channels by shift and mask: 0x66c666 gives red 102, green 198, blue 102.
// Bits above the low 24 are dropped, and alpha keeps QColor's opaque default.
constexpr QColor rgb(uint32_t value)
{
  return QColor(static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff), static_cast<int>(value & 0xff));
}
}

// Designated initialisers must follow the field order of the struct; a colour left out would
// become an invalid QColor.
const BoardColorScheme BoardColorScheme::dark{
  .background = rgb(0x101010),
  .foreground = rgb(0xffffff),
  .grid = rgb(0x404040),
  .track = rgb(0xc0c0c0),
  .trackDisabled = rgb(0x404040),
  .trackReserved = rgb(0xffff00),
  .trackReservedDisabled = rgb(0x999900),
  .blockFree = rgb(0x66c666),
  .blockReserved = rgb(0xffff00),
  .blockOccupied = rgb(0xc66666),
  .blockUnknown = rgb(0x666666),
  .blockText = rgb(0x000000),
  .sensorFree = rgb(0x66c666),
  .sensorOccupied = rgb(0xc66666),
  .sensorIdle = rgb(0x404040),
  .sensorTriggered = rgb(0x00bfff),
  .sensorUnknown = rgb(0x101010),
  .turnoutState = rgb(0x0000ff),
  .decouplerDeactivated = rgb(0x101010),
  .decouplerActivated = rgb(0x00bfff),
  .blockHighlightAlpha = 0.2,
};

const BoardColorScheme BoardColorScheme::light{
  .background = rgb(0xf5f5f5),
  .foreground = rgb(0x000000),
  .grid = rgb(0x404040),
  .track = rgb(0x000000),
  .trackDisabled = rgb(0xa0a0a0),
  .trackReserved = rgb(0xffff00),
  .trackReservedDisabled = rgb(0x999900),
  .blockFree = rgb(0x44c644),
  .blockReserved = rgb(0xffff00),
  .blockOccupied = rgb(0xc64444),
  .blockUnknown = rgb(0x888888),
  .blockText = rgb(0xffffff),
  .sensorFree = rgb(0x44c644),
  .sensorOccupied = rgb(0xc64444),
  .sensorIdle = rgb(0x404040),
  .sensorTriggered = rgb(0x00bfff),
  .sensorUnknown = rgb(0x101010),
  .turnoutState = rgb(0x00ffff),
  .decouplerDeactivated = rgb(0xf5f5f5),
  .decouplerActivated = rgb(0x00bfff),
  .blockHighlightAlpha = 0.3,
};

const BoardColorScheme& getBoardColorScheme(int64_t scheme)
{
  return scheme == 1 ? BoardColorScheme::light : BoardColorScheme::dark;
}
