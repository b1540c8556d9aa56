#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Jobs.h"
#include "table/CodeTableReader.h"
#include "table/ContentEntries.h"

namespace mbgen {

// What a source or a finished table holds, for the other frameworks' formats and for
// the phrase coder: the description's values, the entries in the order an engine lists
// them within one code, and the phrase-building codes of single characters.
struct TableContent {
  std::u16string name;
  std::u16string keys;  // the key set, ascending
  std::size_t maxCodes = 0;
  char16_t wildcard = 0;
  std::vector<std::u16string> ruleLines;
  ContentEntries entries;  // held once, packed
  std::map<char16_t, std::u16string> stems;
  // The word-formation code a table keeps for each single character of the eight ranges,
  // as a compile stores it: of a table, its stems; of a source, what its lines leave (each
  // writes its second code, or its code, over the first units), also where no line gives
  // a second code.
  std::map<char16_t, std::u16string> formationCodes;
};

// Which entries a content keeps: all, or only those of a single character (one code
// point), which is all the phrase coder reads: a source of millions of lines then costs
// no memory for the entries of its phrases.
enum class EntriesKept { All, SingleCharacters };

// The content of a source: its description must be convertible (Error with the reason
// otherwise); its entries are the lines a compile files, in file order (of them only the
// single characters' with EntriesKept::SingleCharacters); a single character's stem is
// the second code its lines give (the last that gives one), cut to MaxCodes as a compile
// stores it. A key error throws LineError: a compile stops there (the first such line
// of the file). The text is read on up to `jobs` threads, with the same content on any.
TableContent ContentFromSource(std::u16string_view units, const std::string& path,
                               EntriesKept kept = EntriesKept::All, const Jobs& jobs = {});

// The content of a table that verifies: its entries in file order; the stem of each
// single character that has an entry is its stored formation code (none without
// `withStems`: a measure of the entries does not need them).
TableContent ContentFromCodeTable(const CodeTableReader& table, bool withStems = true);

}  // namespace mbgen
