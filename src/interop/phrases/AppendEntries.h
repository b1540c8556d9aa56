#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbgen {

struct NewEntry {
  std::u16string word;
  std::u16string code;
};

struct AppendedSource {
  std::u16string units;
  std::size_t added = 0;
  bool lineEndAdded = false;  // the source's last line had no CR LF; it has one now
};

// The source with the new entries after its last line, one "wordcode" line each, CR LF
// ended. `existing` are the entries the source has (word, code); a new entry equal to
// one of them, or to an earlier new one, is not added again.
AppendedSource AppendEntries(std::u16string_view units, const std::vector<NewEntry>& existing,
                             const std::vector<NewEntry>& entries);

}  // namespace mbgen
