/*
 * Each path comes from its own environment variable, or from a fixed directory under
 * /opt/morvikelund when that variable is unset. The result is not checked for existence.
 */
#include "foundation/standardpaths.hpp"

#include <cstdlib>
#include <optional>

namespace
{
// The variable's bytes exactly as set; an empty value is a value.
std::optional<std::filesystem::path> getEnvironmentVariableAsPathImpl(const char* name)
{
  // Null means unset; a variable set to "" gives an empty path and the default stays unused.
  if(const char* value = std::getenv(name))
    return std::filesystem::path(value);
  return std::nullopt;
}
}

std::filesystem::path getLocalePath()
{
  return getEnvironmentVariableAsPathImpl("MORVIKELUND_LOCALE_PATH").value_or("/opt/morvikelund/translations");
}

std::filesystem::path getManualPath()
{
  return getEnvironmentVariableAsPathImpl("MORVIKELUND_MANUAL_PATH").value_or("/opt/morvikelund/manual");
}

std::filesystem::path getLNCVXMLPath()
{
  return getEnvironmentVariableAsPathImpl("MORVIKELUND_LNCVXML_PATH").value_or("/opt/morvikelund/lncv");
}
