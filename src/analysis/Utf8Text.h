#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Error.h"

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
    const unsigned char b = static_cast<unsigned char>(text[at]);
    std::size_t length = b < 0x80         ? 1
                         : (b >> 5) == 6  ? 2
                         : (b >> 4) == 14 ? 3
                         : (b >> 3) == 30 ? 4
                                          : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[at + k]);
      valid = (t & 0xC0) == 0x80;
      c = c << 6 | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) {
      valid = false;
    }
    if (!valid) {
      throw LineError(line, "the text is not UTF-8");
    }
    if (c == U'\n') ++line;
    visit(c);
    at += length;
  }
}

}  // namespace mbgen
