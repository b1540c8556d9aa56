#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mbgen {

// One pending entry of an unsorted source: the code followed by the entry's number in
// eight right-aligned characters ("%8d") is its sort key.
struct wsRecord {
  std::uint16_t CodeLength = 0;
  std::u16string SortKey;
  std::uint16_t WordLength = 0;
  std::u16string Word;
};

// "%8d" of number, as units.
std::u16string FormatEntryNumber(std::uint32_t number);

wsRecord MakePendingRecord(std::u16string_view code, std::uint32_t number,
                           std::u16string_view word);

}  // namespace mbgen
