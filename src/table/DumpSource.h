#pragma once

#include <string>
#include <vector>

#include "table/CodeTableReader.h"

namespace mbgen {

// A source rebuilt from a code-table file.
struct DumpedSource {
  std::u16string units;               // the byte-order mark, then lines ending in CR LF
  bool smallLayout = false;           // the layout that compiling it gives
  std::vector<std::string> warnings;  // what the source does not carry over, UTF-8
};

// The source that compiles (marked sorted) back into the file: the description (Name=,
// MaxCodes=, UsedCodes=, WildChar=, NumRules= and the rule lines rebuilt from the rule
// records), the line "[Text]", then the entries in file order, each single character of
// the ranges with its stored word-formation code as second code. Only the length of the
// source decides between the small and the large layout, so that one may differ.
// Each line is read back with the source grammar; throws Error when the file holds
// something that no source line gives. The table is one that verifies.
DumpedSource DumpSource(const CodeTableReader& table);

}  // namespace mbgen
