#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ImportReport.h"
#include "table/TableContent.h"

namespace mbgen {

// A table written in another framework's text format (UTF-8, LF line ends).
// A file an export writes beside its output, in the output's folder.
struct ExportedFile {
  std::string name;  // the file's name, without a folder
  std::string text;
};

struct ExportedText {
  std::string text;
  std::size_t entries = 0;           // entries written
  std::vector<ExportedFile> beside;  // rime's schema, when asked for
};

struct ExportOptions {
  std::string input;        // the file exported, for messages and a comment at the top
  bool rimeSchema = false;  // rime: a schema NAME.schema.yaml beside the dictionary
  // The original table of the peer (export --settings-from), whose engine settings the
  // export writes again where the table did not change them; empty: none.
  std::string settingsFrom = {};
};

// Why a word cannot stand on a line of a text format (a control character such as a
// tab or a line end, or a lone surrogate), or empty when it can.
std::string LineWordFault(std::u16string_view word);

// The table's keys and every unit a code of its entries holds, ascending, and the length
// of its longest code: what a peer is told it types.
struct UnitsOfCodes {
  std::set<char16_t> units;
  std::size_t longest = 0;
};
UnitsOfCodes CodeUnitsOf(const TableContent& content);

// Where an entry stands, for a message about it.
inline Origin EntryOrigin(const ExportOptions& options, const ContentEntry& entry) {
  return {options.input, entry.line, entry.line == 0 ? "an entry of the table" : ""};
}

// Room for the text of the entries' lines, from above: every unit of their words and codes
// at most three bytes, and `perLine` bytes of each line besides. A text made in room
// reserved so costs only the pages it fills, where one of hundreds of megabytes that grows
// by doubling is copied, and held twice while it is.
inline std::size_t EntryLinesRoom(const TableContent& content, std::size_t perLine) {
  return content.entries.units() * 3 + content.entries.size() * perLine;
}

// The same for the lines of the characters' phrase-building codes written after the
// entries, from above: a line for each stem and for each entry of one or two units (a
// character's line gives its stem or one of its codes), its code at most three bytes a
// unit, the character at most four, and `perLine` bytes besides.
std::size_t CharacterLinesRoom(const TableContent& content, std::size_t perLine);

// Hands each entry of the table, in order, to write(entry, index) when a line of a text
// format can hold its word; any other is left out and reported with why: LineWordFault's
// reason, or the format's own, `fault(word)` (empty when the format takes the word).
// Gives the number of entries written.
template <typename Fault, typename Write>
std::size_t WriteEntryLines(const TableContent& content, const ExportOptions& options,
                            ImportReport& report, Fault&& fault, Write&& write) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < content.entries.size(); ++i) {
    const ContentEntry& entry = content.entries[i];
    std::string why = LineWordFault(entry.word);
    if (why.empty()) why = fault(entry.word);
    if (!why.empty()) {
      report.leaveOut(Loss::WordBreaks, EntryOrigin(options, entry), why);
      continue;
    }
    write(entry, i);
    ++written;
  }
  return written;
}

}  // namespace mbgen
