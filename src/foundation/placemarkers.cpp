/*
 * Fills numbered markers in two scans: the first finds which numbers occur, the second copies the
 * text and puts in the arguments. Between them each number gets its argument by rank, so gaps in
 * the numbering don't matter.
 */
#include "foundation/placemarkers.hpp"

#include <algorithm>
#include <array>

namespace
{

//! The marker number at text[i] ('%', an optional 'L', one or two digits), or 0.
int markerAt(const QString& text, qsizetype i, qsizetype& length)
{
  qsizetype j = i + 1;
  if(j < text.size() && text[j] == u'L')
    ++j;
  if(j >= text.size() || !text[j].isDigit() || text[j].digitValue() < 0)
    return 0;
  int number = text[j].digitValue();
  ++j;
  if(j < text.size() && text[j].isDigit() && text[j].digitValue() >= 0)
  {
    number = number * 10 + text[j].digitValue();
    ++j;
  }
  // Set only for a marker. At most two digits count, so %123 is marker 12 followed by a 3.
  length = j - i;
  return number;
}

}

QString fillPlaceMarkers(const QString& text, std::span<const QString> args)
{
  if(args.empty())
    return text;

  // which marker numbers occur, lowest first
  std::array<bool, 100> present{};
  qsizetype length = 0;
  for(qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1))
    if(const int number = markerAt(text, i, length); number > 0)
      present[number] = true;

  // marker number -> argument index, -1 when no argument is left for it
  std::array<int, 100> argument;
  argument.fill(-1);
  int next = 0;
  // For "%3 of %1" with arguments A and B, 1 gets A and 3 gets B, which gives "B of A".
  for(int number = 1; number < 100 && next < static_cast<int>(args.size()); ++number)
    if(present[number])
      argument[number] = next++;
  if(next == 0)
    return text;

  QString result;
  result.reserve(text.size());
  qsizetype from = 0;
  for(qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1))
  {
    const int number = markerAt(text, i, length);
    if(number <= 0 || argument[number] < 0)
      continue;
    result += QStringView(text).mid(from, i - from);
    result += args[static_cast<size_t>(argument[number])];
    from = i + length;
    // The loop searches from i + 1, so this makes it continue right behind the marker.
    i = from - 1;
  }
  result += QStringView(text).mid(from);
  return result;
}
