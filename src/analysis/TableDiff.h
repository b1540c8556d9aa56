#pragma once

#include <string>
#include <vector>

#include "analysis/AnalysedTable.h"

namespace mbgen {

struct WordCodes {
  std::u16string word;
  std::vector<std::u16string> codes;  // in the table's order
};

struct CodeChange {
  std::u16string word;
  std::vector<std::u16string> oldCodes;
  std::vector<std::u16string> newCodes;
};

// A code both tables have whose words they list in another order: the words of the code
// in each table's order (words added or removed there included).
struct Reordering {
  std::u16string code;
  std::vector<std::u16string> oldOrder;
  std::vector<std::u16string> newOrder;
};

// A value of the description that differs: "name", "keys", "maxCodes", "wildcard" or
// "rules" (the rule lines, one a line).
struct DescriptionChange {
  std::string field;
  std::vector<std::u16string> oldValue;
  std::vector<std::u16string> newValue;
};

struct TableDiff {
  std::vector<WordCodes> added;       // words only the new table has, in its order
  std::vector<WordCodes> removed;     // words only the old table has, in its order
  std::vector<CodeChange> changed;    // words of both whose codes differ, in the new order
  std::vector<Reordering> reordered;  // in the new table's order
  std::vector<DescriptionChange> description;

  bool same() const {
    return added.empty() && removed.empty() && changed.empty() && reordered.empty() &&
           description.empty();
  }
};

// What changed from one table to another, whatever their kinds. A word's codes are
// compared as a list that may hold a code twice; a code is reordered when the words that
// both tables list under it stand in another order.
TableDiff DiffTables(const AnalysedTable& older, const AnalysedTable& newer);

}  // namespace mbgen
