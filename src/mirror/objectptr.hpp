#pragma once

#include <memory>

class Object;

//! A mirrored server object; the deleter parks it in its connection's registry.
using ObjectPtr = std::shared_ptr<Object>;
