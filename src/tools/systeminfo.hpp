#pragma once

#include <string>

//! A plain-text description of the machine, the process and the build: one
//! line per fact, each ending in a line feed. Operating-system texts are
//! copied byte for byte; a source that cannot be read leaves its lines out.
std::string getSystemInfo();

//! The same, with the distribution, memory and process-memory facts read
//! from the given files instead of /etc/os-release, /proc/meminfo and
//! /proc/self/statm.
std::string getSystemInfo(const std::string& osReleasePath, const std::string& memInfoPath, const std::string& statmPath);
