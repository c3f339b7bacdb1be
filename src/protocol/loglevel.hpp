#pragma once

#include <QChar>
#include <cstdint>

// Severity of a server error or server-log entry (the code divided by one million).
enum class LogLevel : uint8_t
{
  Debug = 0,
  Info = 1,
  Notice = 2,
  Warning = 3,
  Error = 4,
  Critical = 5,
  Fatal = 6,
};

//! Letter shown for a severity: D, I, N, W, E, C, F; '?' for severities the
//! table does not know (7 and above), so a code never indexes past it.
constexpr char logLevelLetter(uint32_t severity)
{
  constexpr char letters[] = {'D', 'I', 'N', 'W', 'E', 'C', 'F'};
  return severity < sizeof(letters) ? letters[severity] : '?';
}
