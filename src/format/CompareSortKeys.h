#pragma once

#include <algorithm>
#include <array>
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

// The same for codes of bytes below 128, each byte a unit (a code of key characters as
// UTF-8).
constexpr int CompareCodesAsCompiled(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t ua = FoldedUnit(static_cast<unsigned char>(a[i]));
    const char16_t ub = FoldedUnit(static_cast<unsigned char>(b[i]));
    if (ua != ub) return ua - ub;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The order of CompareCodesAsCompiled over codes of a few units below 128 (a source's
// keys), fast: each unit's rank among them, so that a code's first units pack into one
// number that orders as its code does. At most 63 distinct folded units.
class FoldedCodeOrder {
 public:
  // Units packed into a number, six bits each, above the code's length in four bits.
  static constexpr std::size_t kPackedUnits = 10;

  explicit constexpr FoldedCodeOrder(std::u16string_view units) {
    std::uint8_t next = 1;
    for (int folded = 0; folded < 128; ++folded) {  // the folded values in ascending order
      bool any = false;
      for (char16_t u : units) {
        if (u < 128 && FoldedUnit(u) == folded) {
          ranks_[u] = next;
          any = true;
        }
      }
      if (any) ++next;
    }
  }

  // From 1 for a unit of the set; 0 for any other (and past a code's end, so that a code
  // that is the start of another comes first).
  constexpr std::uint8_t rank(char unit) const {
    return ranks_[static_cast<unsigned char>(unit) & 0x7F];
  }

  // The first kPackedUnits units of a code of the set above its length (at most 15). Where
  // the units (the number >> 4) differ, they order the codes; where they agree and neither
  // code is LongerThanPacked, the numbers do (equal numbers, equal codes); otherwise the
  // codes' further units decide.
  constexpr std::uint64_t packed(std::string_view code) const {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < kPackedUnits; ++i) {
      key = (key << 6) | (i < code.size() ? rank(code[i]) : 0);
    }
    return key << 4 | std::min<std::size_t>(code.size(), 15);
  }
  static constexpr bool LongerThanPacked(std::uint64_t key) { return (key & 15) > kPackedUnits; }

 private:
  std::array<std::uint8_t, 128> ranks_{};
};

// The order of two pending entries of an unsorted source. The sort key of an entry is its
// code followed by its entry number in eight right-aligned characters ("%8d"); keys
// compare unit by unit, folded, and a key that is a prefix of the other goes first. Units
// of 128 and above compare by their 16-bit value. Computed without building the keys.
// Negative: A goes first; 0: equal; positive: B goes first.
int CompareSortKeys(std::u16string_view codeA, std::uint32_t numberA, std::u16string_view codeB,
                    std::uint32_t numberB);

}  // namespace mbgen
