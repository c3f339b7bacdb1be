/*
 * Supplies the fixed application names and the version text of MORV_VERSION.
 */
#include "foundation/version.hpp"

namespace Version
{
const char* applicationName()
{
  return "morvikelund-client";
}

const char* organizationName()
{
  return "Morvikelund";
}

const char* versionString()
{
  return MORV_VERSION;
}
}
