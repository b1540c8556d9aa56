#pragma once

#include <string>
#include <vector>

#include "base/Utf16.h"
#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "source/EntryLines.h"

namespace mbgen::test {

// An entry of a foreign table with its texts and place spelled out, as a test gives or
// reads it.
struct GivenEntry {
  std::string word;
  std::string code;
  double weight = 0;
  Origin origin;
};

// A table of another framework as a reader would leave it: entries word, code, weight,
// each on the line after the one before.
inline ForeignTable Foreign(std::initializer_list<GivenEntry> entries, std::string name = "t") {
  ForeignTable table;
  table.name = std::move(name);
  std::int64_t line = 1;
  const std::uint32_t source = table.sourceOf("t.in");
  for (const GivenEntry& e : entries)
    table.add(e.word, e.code, e.weight, table.place(source, line++));
  return table;
}

// The entries of a table, their texts and places spelled out.
inline std::vector<GivenEntry> EntriesOf(const ForeignTable& table) {
  std::vector<GivenEntry> entries;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const ForeignEntry& e = table.entries[i];
    entries.push_back(
        {std::string(table.word(e)), std::string(table.code(e)), table.weight(i), table.origin(e)});
  }
  return entries;
}

// The lines of a source's text block as "word code [second]" in UTF-8, as the scanner
// reads them.
inline std::vector<std::string> EntryTexts(std::u16string_view units, std::size_t start) {
  std::vector<std::string> lines;
  ReadEntryLines(units, start, [&](const EntryLine& line) {
    std::string text = Utf8FromUtf16(line.word) + " " + Utf8FromUtf16(line.code);
    if (line.spaceSeen) text += " " + Utf8FromUtf16(line.secondCode);
    lines.push_back(text);
    return true;
  });
  return lines;
}

// Whether a note of the report holds these words.
inline bool Named(const ImportReport& report, const std::string& words) {
  for (const ImportNote& note : report.notes()) {
    if (note.text.find(words) != std::string::npos) return true;
  }
  return false;
}

}  // namespace mbgen::test
