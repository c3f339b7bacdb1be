#pragma once

// Name and version of the application.
namespace Version
{
const char* applicationName();
const char* organizationName();
const char* versionString();
}
