#include "source/EntryLines.h"

namespace mbgen {

// The line number (from 1) of the line that begins at unit `position`, counting lines
// as the reader does: CR LF ends a line, a CR and the unit after it belong to the line.
std::size_t LineNumberAt(std::u16string_view units, std::size_t position) {
  std::size_t line = 1;
  std::size_t p = 1;
  while (p < position && p < units.size()) {
    if (units[p] == kCR && p + 1 < units.size()) {
      if (units[p + 1] == kLF) ++line;
      p += 2;
    } else {
      ++p;
    }
  }
  return line;
}

void ReadEntryLines(std::u16string_view units, std::size_t start,
                    const std::function<bool(const EntryLine&)>& visit) {
  ReadEntryLines(units, start, LineNumberAt(units, start), visit);
}

void ReadEntryLines(std::u16string_view units, std::size_t start, std::size_t firstLine,
                    const std::function<bool(const EntryLine&)>& visit) {
  LineReader reader;
  std::size_t p = start;
  for (std::size_t line = firstLine; units.size() >= p + 2; ++line) {
    const std::size_t begin = p;
    reader.read(units, p, [] { return false; });
    if (!visit(reader.view(line, begin, p))) return;
  }
}

}  // namespace mbgen
