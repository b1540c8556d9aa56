#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/phrases/AppendEntries.h"
#include "interop/phrases/PhraseCoder.h"

namespace mbgen {

// A line of a phrase list that gave no code, or one code that was left out, and why.
struct SkippedPhrase {
  std::size_t line = 0;  // from 1
  std::string reason;    // UTF-8, lower case

  friend bool operator==(const SkippedPhrase&, const SkippedPhrase&) = default;
};

struct EncodedPhrases {
  std::string text;  // UTF-8 lines phrase<TAB>code, one a candidate code
  // The same codes as entries, in the same order: only for entries added to a source
  // (with `sourceMaxCodes`); ten million phrases would hold them twice for nothing.
  std::vector<NewEntry> entries;
  std::size_t coded = 0;  // phrases that were coded
  std::size_t codes = 0;  // the codes they got
  // The lines skipped, in their order: only the first five of each kind (a list may hold
  // a million phrases that cannot be coded), the rest counted.
  std::vector<SkippedPhrase> skipped;
  std::size_t skippedCount = 0;  // all of them, named or not
  // One line for each kind with more than were named: "N more warnings of the kind of
  // the first 5 (REASON) not named".
  std::vector<std::string> unnamed;
};

// Codes each phrase of a UTF-8 list (one a line, optionally a tab and a weight, which is
// not used; blank lines and a byte-order mark are passed over) by the coder's rules, in
// the order of the list. A line that is no UTF-8 text, or whose phrase the coder cannot
// code, is skipped. With `sourceMaxCodes`, for entries added to a source: a phrase that
// cannot stand in a source is skipped, and so is each code longer than that.
EncodedPhrases EncodePhrases(std::string_view list, const PhraseCoder& coder,
                             std::optional<std::size_t> sourceMaxCodes = std::nullopt);

}  // namespace mbgen
