#pragma once

#include <QString>

// Bounds on what a server's lengths decide in what the client lays out. A text
// shown on one line (a label, a title, a tile's text, a table cell, a menu
// entry) is cut before layout: laying out megabytes of characters blocks the
// GUI thread for seconds. What is stored, edited or written back stays whole.
namespace BoundedText
{

//! Most characters of a text shown on one line.
constexpr qsizetype lineLength = 256;

//! Most characters of a tool tip, which may wrap over a few lines.
constexpr qsizetype toolTipLength = 1024;

//! At most length characters of text, then an ellipsis; a character written
//! as a surrogate pair stays whole or goes.
QString cut(const QString& text, qsizetype length);

//! Server text for one line: at most lineLength characters, then an ellipsis.
inline QString line(const QString& text)
{
  return cut(text, lineLength);
}

}
