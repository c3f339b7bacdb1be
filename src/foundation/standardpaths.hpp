#pragma once

#include <filesystem>

// Directories of the data files installed beside the client; each can be
// moved by an environment variable and is looked up anew on every call.
std::filesystem::path getLocalePath();
std::filesystem::path getManualPath();
std::filesystem::path getLNCVXMLPath();
