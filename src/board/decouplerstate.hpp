#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// State of a decoupler; the server has no zero value.
enum class DecouplerState : uint8_t
{
  Deactivated = 1,
  Activated = 2,
};

inline constexpr std::string_view decouplerStateEnumName = "decoupler_state";

inline constexpr std::array<std::pair<DecouplerState, const char*>, 2> decouplerStateValueNames{{
  {DecouplerState::Deactivated, "deactivated"},
  {DecouplerState::Activated, "activated"},
}};
