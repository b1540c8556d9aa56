#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace mbgen {

// The one walk over the lines of a text: a line ends with LF, which is not part of it; one
// CR at a line's end is dropped; a last line without LF counts too; an empty text has no
// line.
class TextLines {
 public:
  explicit TextLines(std::string_view text, std::size_t firstLine = 1)
      : rest_(text), number_(firstLine - 1) {}

  // The next line, or false after the last.
  bool next(std::string_view& line) {
    if (done_ || rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      rest_ = {};
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    return true;
  }

  // The number of the line `next` gave last, counted from `firstLine`.
  std::size_t number() const { return number_; }
  // What follows the line `next` gave last (empty after a last line without LF).
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  std::size_t number_;
  bool done_ = false;
};

// Hands each line of a text to visit(line, number), `number` running from `firstLine`,
// until visit returns false.
template <typename Visit>
void ForEachLine(std::string_view text, std::size_t firstLine, Visit&& visit) {
  TextLines lines(text, firstLine);
  std::string_view line;
  while (lines.next(line)) {
    if (!visit(line, lines.number())) return;
  }
}

// The line, from 1, that the byte at `offset` of a text stands on.
inline std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

}  // namespace mbgen
