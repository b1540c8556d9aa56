#pragma once

#include <cstdint>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// What the collector knows of an entry beside the table's record of it, for its order.
enum RimeEntryFlag : std::uint8_t {
  kRimeLongCode = 1,    // four syllables or more: listed apart from the first three
  kRimeCheckAgain = 2,  // one syllable, not yet checked for being given again
  kRimeDropped = 4,     // given again: rime keeps the first
  kRimeFromFile = 8,    // a row of the file, not a phrase the encoder made
  kRimeLeftOut = 16,    // a row giving its word a code again: dropped before the lists
};

// Tells of an entry left out for giving its text the same code again.
void ReportRepeatedRimeEntry(const ForeignTable& table, const ForeignEntry& entry,
                             ImportReport& report);

// Puts the entries, in the order collected with `flags` beside them, in the order rime's
// dictionary compiler lists them (librime's vocabulary): within the list of each code
// (of a code of four syllables or more, of its first three) higher weight first where
// `sortByWeight`, rime comparing the logarithms with the standard library's sort, which
// leaves entries of equal weight in an order of its own: the same sort of the same list
// leaves them alike. Of one list, a one-syllable code given to the same text again
// (kRimeCheckAgain) is left out and reported where the row was the file's; so are the
// entries already marked kRimeDropped. With `joinSyllables`, the lists of codes that
// join to one are merged as rime's lookup merges them, and the codes are joined.
void OrderAsRimeCandidates(ForeignTable& table, std::vector<std::uint8_t> flags, bool sortByWeight,
                           bool joinSyllables, ImportReport& report);

}  // namespace mbgen
