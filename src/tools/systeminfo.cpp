/*
 * Builds a sectioned plain-text report by appending labelled lines to one string handed from step
 * to step. The overload without arguments supplies the Linux system paths to the one that does the
 * work. Facts about the running system come first, then environment variables with a fixed prefix,
 * then what the compiler's macros said at build time.
 */
#include "tools/systeminfo.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace
{
constexpr std::string_view prettyNamePrefix = "PRETTY_NAME=";
constexpr std::string_view environmentPrefix = "MORVIKELUND_";

void appendLine(std::string& text, std::string_view label, std::string_view value)
{
  text.append(label).append(" ").append(value).append("\n");
}

//! The value of a PRETTY_NAME line without the quotes around it; a value
//! that is not quoted stays whole.
std::string prettyName(std::string_view value)
{
  // Both ends must carry the same mark: "Some Linux 1" loses its quotes, while "abc with no
  // closing quote reaches the last return unchanged.
  if(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return std::string(value.substr(1, value.size() - 2));
  if(value.size() <= 2 && !value.empty() && (value.front() == '"' || value.front() == '\''))
    return {};
  return std::string(value);
}

void appendSystemInfoLinux(std::string& text, const std::string& osReleasePath, const std::string& memInfoPath, const std::string& statmPath)
{
  struct utsname name;
  if(uname(&name) == 0)
  {
    appendLine(text, "OS:", name.sysname);
    appendLine(text, "Release:", name.release);
    appendLine(text, "Version:", name.version);
    appendLine(text, "Machine:", name.machine);
  }

  if(std::ifstream osRelease(osReleasePath); osRelease)
  {
    std::string line;
    while(std::getline(osRelease, line))
    {
      if(line.compare(0, prettyNamePrefix.size(), prettyNamePrefix) == 0)
      {
        appendLine(text, "Distro:", prettyName(std::string_view(line).substr(prettyNamePrefix.size())));
        break;
      }
    }
  }

  // "key: amount unit" triples; a line without a unit ends the reading
  // soon after, which is past the two keys read here
  if(std::ifstream memInfo(memInfoPath); memInfo)
  {
    int64_t total = 0;
    int64_t available = 0;
    std::string key;
    int64_t amount = 0;
    std::string unit;
    while(memInfo >> key >> amount >> unit)
    {
      if(key == "MemTotal:")
        total = amount;
      else if(key == "MemAvailable:")
        available = amount;
    }
    // The amounts are in kB, so the shift by 10 gives whole MB, rounded down: 16384000 becomes
    // 16000. A zero, also the value left when the key was not found, writes no line.
    if(total > 0)
      appendLine(text, "Memory total:", std::to_string(total >> 10) + " MB");
    if(available > 0)
      appendLine(text, "Memory available:", std::to_string(available >> 10) + " MB");
  }

  int64_t residentBytes = 0;
  if(std::ifstream statm(statmPath); statm)
  {
    // The first two fields count pages, so the resident one is scaled by the page size: 2560 pages
    // of 4096 bytes are 10485760 bytes, printed as 10 MB.
    int64_t size = 0;
    int64_t resident = 0;
    if(statm >> size >> resident && resident > 0)
      residentBytes = resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
  }
  appendLine(text, "Process memory:", std::to_string(residentBytes / 1048576) + " MB");
}

// Clang defines __GNUC__ too, so its test has to come first, here and in compilerVersion().
std::string compilerName()
{
#if defined(__clang__)
  return "Clang";
#elif defined(__GNUC__)
  return "GCC";
#else
  return "unknown";
#endif
}

std::string compilerVersion()
{
#if defined(__clang__)
  return std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." + std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "unknown";
#endif
}

// Names the target of the build, whereas the Machine line comes from the running kernel: a 32-bit
// x86 build on a 64-bit kernel can show x86 here and x86_64 there.
constexpr const char* architecture()
{
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown";
#endif
}
}

std::string getSystemInfo()
{
  return getSystemInfo("/etc/os-release", "/proc/meminfo", "/proc/self/statm");
}

std::string getSystemInfo(const std::string& osReleasePath, const std::string& memInfoPath, const std::string& statmPath)
{
  std::string text = "### System info ###\n";
  appendSystemInfoLinux(text, osReleasePath, memInfoPath, statmPath);
  // hardware_concurrency() returns 0 when the count cannot be determined, and that 0 is printed.
  appendLine(text, "CPU cores:", std::to_string(std::thread::hardware_concurrency()));

  // The heading spells the prefix out itself, so it has to change together with environmentPrefix.
  text.append("\n### Environment (MORVIKELUND_*) ###\n");
  for(char** entry = environ; entry && *entry; ++entry)
  {
    const std::string_view variable(*entry);
    // The whole NAME=value entry is copied. MORVIKELUND_MODE=1 passes; MORVIKELUND=1 does not,
    // because the underscore belongs to the prefix.
    if(variable.size() >= environmentPrefix.size() && variable.compare(0, environmentPrefix.size(), environmentPrefix) == 0)
      text.append(variable).append("\n");
  }

  text.append("\n### Compiler ###\n");
  appendLine(text, "Compiler:", compilerName());
  appendLine(text, "Version:", compilerVersion());
  appendLine(text, "Architecture:", architecture());
  return text;
}
