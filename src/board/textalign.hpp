#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// Text alignment of a label in the server's own bit layout: bits 0-2 left,
// centre, right; bits 4-6 top, middle, bottom. Not toolkit alignment flags.
enum class TextAlign : uint8_t
{
  TopLeft = 17,
  TopCenter = 18,
  TopRight = 20,
  CenterLeft = 33,
  Center = 34,
  CenterRight = 36,
  BottomLeft = 65,
  BottomCenter = 66,
  BottomRight = 68,
};

inline constexpr std::string_view textAlignEnumName = "text_align";

inline constexpr std::array<std::pair<TextAlign, const char*>, 9> textAlignValueNames{{
  {TextAlign::TopLeft, "top_left"},
  {TextAlign::TopCenter, "top_center"},
  {TextAlign::TopRight, "top_right"},
  {TextAlign::CenterLeft, "center_left"},
  {TextAlign::Center, "center"},
  {TextAlign::CenterRight, "center_right"},
  {TextAlign::BottomLeft, "bottom_left"},
  {TextAlign::BottomCenter, "bottom_center"},
  {TextAlign::BottomRight, "bottom_right"},
}};
