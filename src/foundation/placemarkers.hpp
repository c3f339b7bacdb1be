#pragma once

#include <QString>
#include <span>

//! The text with its place markers (%1 to %99) filled in one pass: the first
//! argument replaces every occurrence of the lowest-numbered marker, the
//! second the next lowest, and so on, as QString::arg does one by one, but a
//! marker inside an argument stays as it is. Markers left without an argument
//! stay in the text.
QString fillPlaceMarkers(const QString& text, std::span<const QString> args);
