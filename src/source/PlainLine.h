#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "source/EntryLines.h"

// The shape that nearly every entry line has, read without copying: a word of ordinary
// units, a code whose units all stay (no unit dropped at 15), an optional blank and
// second code, and CR LF, with no other CR in the line. Any other line is left to
// LineReader, which gives the same result for a plain line.
namespace mbgen {

// A plain line is at most this long; a longer one goes to LineReader, which looks at the
// termination flag before every unit.
inline constexpr std::size_t kPlainLineLimit = 512;

struct PlainLine {
  std::u16string_view word;  // at most 15 units: the ordinary units after them are dropped
  std::u16string_view code;  // never empty: a plain line has a code
  std::u16string_view second;
  bool spaceSeen = false;
};

constexpr bool IsOrdinaryUnit(char16_t u) {
  return !IsCodeUnit(u) && u != kSpace && u != kCR;
}

// Reads the line at `position` when it is plain, as LineReader would with no termination
// request, and moves `position` past its CR LF; otherwise returns false and leaves
// `position` as it was. Needs two unread units at `position`.
inline bool ReadPlainLine(std::u16string_view units, std::size_t& position, PlainLine& line) {
  const char16_t* s = units.data();
  const std::size_t start = position;
  // An ordinary read needs two unread units: reads stop before the last unit.
  const std::size_t limit = std::min(units.size() - 1, start + kPlainLineLimit);
  std::size_t q = start;
  while (q < limit && IsOrdinaryUnit(s[q])) ++q;
  if (q >= limit || !IsCodeUnit(s[q])) return false;  // a CR, a blank before the code, the end
  line.word = std::u16string_view(s + start, std::min(q - start, kShortLimit));
  const std::size_t codeStart = q++;
  for (; q < limit; ++q) {
    const char16_t u = s[q];
    if (IsCodeUnit(u)) continue;
    if (u == kCR || u == kSpace) break;
    if (q - codeStart >= kShortLimit) return false;  // dropped: the code may go on after it
  }
  if (q >= limit) return false;
  line.code = std::u16string_view(s + codeStart, q - codeStart);
  line.spaceSeen = s[q] == kSpace;
  if (line.spaceSeen) {
    const std::size_t secondStart = ++q;
    while (q < limit && s[q] != kCR) ++q;
    if (q >= limit) return false;
    line.second = std::u16string_view(s + secondStart, q - secondStart);
  } else {
    line.second = {};
  }
  if (s[q + 1] != kLF) return false;  // a CR pair joins the text: not plain
  position = q + 2;
  return true;
}

}  // namespace mbgen
