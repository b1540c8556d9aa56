#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace mbgen {

// A unit as the sort keys compare it: a..z folded to A..Z, any other unit as it is.
constexpr char16_t FoldedUnit(char16_t u) {
  return (u >= 0x61 && u <= 0x7A) ? static_cast<char16_t>(u - 0x20) : u;
}

// The order in which a compile of a source not marked sorted lists the codes of one
// bucket: unit by unit, folded, a code that is the start of another first. A source
// listed in this order compiles to the same table with and without --sorted.
constexpr int CompareCodesAsCompiled(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (FoldedUnit(a[i]) != FoldedUnit(b[i])) return FoldedUnit(a[i]) - FoldedUnit(b[i]);
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The order of two pending entries of an unsorted source. The sort key of an entry is its
// code followed by its entry number in eight right-aligned characters ("%8d"); keys
// compare unit by unit, folded, and a key that is a prefix of the other goes first. Units
// of 128 and above compare by their 16-bit value. Computed without building the keys.
// Negative: A goes first; 0: equal; positive: B goes first.
int CompareSortKeys(std::u16string_view codeA, std::uint32_t numberA, std::u16string_view codeB,
                    std::uint32_t numberB);

}  // namespace mbgen
