#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// What a signal shows: stop, proceed or proceed at reduced speed.
enum class SignalAspect : uint8_t
{
  Unknown = 0,
  Stop = 1,
  Proceed = 2,
  ProceedReducedSpeed = 3,
};

inline constexpr std::string_view signalAspectEnumName = "signal_aspect";

inline constexpr std::array<std::pair<SignalAspect, const char*>, 4> signalAspectValueNames{{
  {SignalAspect::Unknown, "unknown"},
  {SignalAspect::Stop, "stop"},
  {SignalAspect::Proceed, "proceed"},
  {SignalAspect::ProceedReducedSpeed, "proceed_reduced_speed"},
}};
