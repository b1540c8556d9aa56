#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "base/FirstSeenNumbers.h"

namespace mbgen {

// The numbers of distinct codes, from 0 in order of first appearance (FirstSeenNumbers):
// a table's hundreds of thousands of codes make a map of nodes the slowest part of a
// measure.
class CodeNumbers {
 public:
  explicit CodeNumbers(std::size_t expected);
  // The number of `code`, given the next one when it is new; `added` says which.
  std::uint32_t add(std::u16string_view code, bool& added);
  // The number of `code`, or kNone.
  std::uint32_t find(std::u16string_view code) const;
  std::u16string_view code(std::uint32_t number) const { return codes_[number]; }
  std::size_t size() const { return codes_.size(); }

  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

 private:
  // A code of at most eight units below 128 is its own key, one byte a unit (no code
  // unit is 0); any other is its hash with the top bit set and is compared as text.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t hash = 0;
    std::uint32_t number = kNoNumber;
  };
  static Slot KeyOf(std::u16string_view code, bool& packed);
  FirstSeenNumbers<Slot> numbers_;
  std::vector<std::u16string_view> codes_;
};

// The entries of a table grouped by their code. Entries of one code stand in file order
// in every kind of input and in the table's order too: a compile keeps equal codes in
// file order.
struct CodePositions {
  CodeNumbers codeIds{0};
  std::vector<std::uint32_t> codeOf;     // each entry's code number
  std::vector<std::uint32_t> position;   // each entry's place among the entries of its code, from 1
  std::vector<std::uint32_t> entriesAt;  // each code's number of entries
};

// The same of `count` entries in file order whose codes `codeOf(i)` gives; the views
// must outlive the result.
template <typename CodeOf>
CodePositions CodePositionsOf(std::size_t count, CodeOf codeOf) {
  CodePositions result;
  // A table has far fewer codes than entries (hundreds of thousands of ten million): the
  // numbers start with room for 2^16 and grow as codes come, not at one for each two entries.
  result.codeIds = CodeNumbers(std::min<std::size_t>(count, std::size_t{1} << 16));
  result.codeOf.resize(count);
  result.position.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    bool added = false;
    const std::uint32_t number = result.codeIds.add(codeOf(i), added);
    if (added) result.entriesAt.push_back(0);
    result.codeOf[i] = number;
    result.position[i] = ++result.entriesAt[number];
  }
  return result;
}

// The views point into the table's entries, which must outlive the result.
CodePositions ComputeCodePositions(const AnalysedTable& table);

// Whether an entry whose code has `length` units gives a word's full code in place of the
// one so far, of `fullLength`: the full code is the word's longest, of equals the first in
// the table's order, which `comesFirst()` (asked only of equals) says of the entry.
template <typename ComesFirst>
bool GivesFullCode(std::size_t length, std::size_t fullLength, ComesFirst comesFirst) {
  return length > fullLength || (length == fullLength && comesFirst());
}

// The characters of a word as code points, a surrogate pair as one; a lone surrogate
// stands for itself. (interop/phrases' CharactersOf gives the same characters as views.)
std::u32string CodePointsOf(std::u16string_view word);

// The one character of a word of one character (one unit, or a surrogate pair); 0 for a
// word of more.
char32_t SingleCharacter(std::u16string_view word);

}  // namespace mbgen
