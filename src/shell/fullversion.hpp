#pragma once

#include <QString>

//! The application version, a hyphen and the build label, e.g. "0.4.0-dev".
QString fullVersionText();
