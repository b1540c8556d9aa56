#pragma once

#include <cstddef>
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
// ended. The entries the source has are the lines of its text block, from unit
// `textStart` on, read as a compile reads them; a new entry equal to one of them, or to an
// earlier new one, is not added again. Only the new entries are held for that: a source
// of ten million lines costs its units, the result and no more.
AppendedSource AppendEntries(std::u16string_view units, std::size_t textStart,
                             const std::vector<NewEntry>& entries);

}  // namespace mbgen
