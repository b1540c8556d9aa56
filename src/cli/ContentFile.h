#pragma once

#include <optional>
#include <string>

#include "base/SourceUnits.h"
#include "table/TableContent.h"

namespace mbgen::cli {

// A source or a code-table file, told apart by the source's byte-order mark, and what it
// holds. When it cannot be read, is not convertible or not sound, says so on standard
// error, sets status and returns none. `kept`: which entries of a source the content
// keeps.
struct LoadedContent {
  TableContent content;
  bool isSource = false;
  SourceUnits units;  // the source's units, when it is one
};
std::optional<LoadedContent> LoadContent(const std::string& path, int& status,
                                         EntriesKept kept = EntriesKept::All);

}  // namespace mbgen::cli
