#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// Which field of a body line holds what; -1 when none does.
struct RimeColumns {
  int text = 0;
  int code = 1;
  int weight = 2;
  int stem = -1;
};

// The YAML head of a rime dictionary, as far as a code table needs it.
struct RimeHead {
  std::string name;
  bool sortByWeight = true;  // rime's default; "sort: original" keeps the file's order
  RimeColumns columns;
  std::vector<std::string> importTables;
  std::vector<std::string> ruleLines;  // the encoder rules that a rule line can say
};

// Reads the head (the YAML text before the line "..."); `firstLine` is its first line in
// the file, for messages. Unknown columns and rules that a rule line cannot say are
// reported and left out. Throws Error, with the line, for a head that is no YAML mapping.
RimeHead ReadRimeHead(std::string_view yaml, const Origin& where, ImportReport& report);

}  // namespace mbgen
