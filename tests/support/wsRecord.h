#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace mbgen::test {

// The reference for the order of an unsorted source's buckets, built the slow and obvious
// way: each pending entry carries its sort key, the code followed by the entry's number
// in eight right-aligned characters ("%8d"), and the keys are compared as text.
struct wsRecord {
  std::uint16_t CodeLength = 0;
  std::u16string SortKey;
  std::uint16_t WordLength = 0;
  std::u16string Word;
};

// "%8d" of number, as units.
inline std::u16string FormatEntryNumber(std::uint32_t number) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
    number /= 10;
  } while (number != 0);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), u' ');
  return digits;
}

inline wsRecord MakePendingRecord(std::u16string_view code, std::uint32_t number,
                                  std::u16string_view word) {
  wsRecord record;
  record.CodeLength = static_cast<std::uint16_t>(code.size());
  record.SortKey = std::u16string(code) + FormatEntryNumber(number);
  record.WordLength = static_cast<std::uint16_t>(word.size());
  record.Word = word;
  return record;
}

// Orders two pending entries by their sort keys, a..z folded to A..Z; a key that is a
// prefix of the other goes first. Negative: A goes first; 0: equal; positive: B goes first.
inline int ComparePendingEntries(const wsRecord& A, const wsRecord& B) {
  auto folded = [](char16_t u) -> int { return u >= u'a' && u <= u'z' ? u - 0x20 : u; };
  const std::size_t common = std::min(A.SortKey.size(), B.SortKey.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int a = folded(A.SortKey[i]);
    const int b = folded(B.SortKey[i]);
    if (a != b) return a - b;
  }
  return static_cast<int>(A.SortKey.size()) - static_cast<int>(B.SortKey.size());
}

}  // namespace mbgen::test
