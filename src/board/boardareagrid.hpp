#pragma once

#include <cstdint>

// Grid style of the board canvas.
enum class BoardAreaGrid : int32_t
{
  None = 0,
  Line = 1,
  Dot = 2,
};
