/*
 * Defines the tile colours as one-byte values and pairs each value with its lower-case name in a
 * table built at compile time.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// The server's colour enumeration: none and the sixteen basic HTML 4 colours.
enum class Color : uint8_t
{
  None = 0,
  Black = 1,
  Silver = 2,
  Gray = 3,
  White = 4,
  Maroon = 5,
  Red = 6,
  Purple = 7,
  Fuchsia = 8,
  Green = 9,
  Lime = 10,
  Olive = 11,
  Yellow = 12,
  Navy = 13,
  Blue = 14,
  Teal = 15,
  Aqua = 16,
};

inline constexpr std::string_view colorEnumName = "color";

// Rows follow the numeric order, so row 6 is Red with "red". A new colour needs its row here and a
// larger array extent, since the 17 is written out.
inline constexpr std::array<std::pair<Color, const char*>, 17> colorValueNames{{
  {Color::None, "none"},
  {Color::Black, "black"},
  {Color::Silver, "silver"},
  {Color::Gray, "gray"},
  {Color::White, "white"},
  {Color::Maroon, "maroon"},
  {Color::Red, "red"},
  {Color::Purple, "purple"},
  {Color::Fuchsia, "fuchsia"},
  {Color::Green, "green"},
  {Color::Lime, "lime"},
  {Color::Olive, "olive"},
  {Color::Yellow, "yellow"},
  {Color::Navy, "navy"},
  {Color::Blue, "blue"},
  {Color::Teal, "teal"},
  {Color::Aqua, "aqua"},
}};
