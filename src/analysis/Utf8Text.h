#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "base/Utf16.h"

namespace mbgen {

// Whether a character is a blank or a line end: what a list of characters or a corpus
// does not count.
constexpr bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\f' || c == U'\v' ||
         c == 0x3000 || c == 0xFEFF;
}

// The characters of a UTF-8 text, in order; a byte-order mark at its start is skipped.
// Throws LineError naming the line (the text begins on `line`) of the first byte that is
// no UTF-8.
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit, std::size_t line = 1) {
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < text.size()) {
    const Utf8Character c = DecodeUtf8(text, at);
    if (c.length == 0) throw LineError(line, "the text is not UTF-8");
    if (c.value == U'\n') ++line;
    visit(c.value);
    at += c.length;
  }
}

}  // namespace mbgen
