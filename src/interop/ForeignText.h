#pragma once

#include <cstddef>
#include <string_view>

namespace mbgen {

// The text after a UTF-8 byte-order mark, if there is one.
std::string_view WithoutByteOrderMark(std::string_view text);

// The text without blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// Hands each line of a text to visit(line, number): lines end with LF, a CR before it is
// dropped; a last line without LF counts too. `number` runs from `firstLine`. Stops when
// visit returns false.
template <typename Visit>
void ForEachLine(std::string_view text, std::size_t firstLine, Visit&& visit) {
  std::size_t number = firstLine;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!visit(line, number)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
    ++number;
  }
}

}  // namespace mbgen
