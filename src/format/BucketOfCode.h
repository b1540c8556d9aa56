#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "format/CodeTableLayout.h"

// Which bucket of the index an entry belongs to: the one rule that the scanner files by,
// the lint warns by and the verifier checks a finished file by.
namespace mbgen::layout {

// The key index that a key map (one byte per unit 0..127) gives a unit of a code. A unit
// of 128 or above is no key, whatever its low byte.
constexpr std::uint32_t KeyIndexOf(const std::array<std::uint8_t, kKeyMapSize>& keyMap,
                                   char16_t unit) {
  return unit < keyMap.size() ? keyMap[unit] : 0;
}

// Why a code has no bucket: its first unit is no key ("addr1"), or its second unit has a
// key index beyond the key count ("addr2").
enum class KeyFault { None, FirstUnit, SecondUnit };

struct CodeBucket {
  std::uint32_t first = 0;   // the row, 1..K when the code has a bucket
  std::uint32_t second = 0;  // the column, 0..K: 0 for a one-unit code or a second unit
                             // that is no key (啡 among them, whatever its low byte)
  KeyFault fault = KeyFault::None;
};

// The bucket (first, second) of a code of at least one unit, under a key map and K keys.
constexpr CodeBucket BucketOfCode(const std::array<std::uint8_t, kKeyMapSize>& keyMap,
                                  std::uint32_t keyCount, std::u16string_view code) {
  CodeBucket bucket;
  bucket.first = KeyIndexOf(keyMap, code[0]);
  bucket.second = code.size() > 1 ? KeyIndexOf(keyMap, code[1]) : 0;
  if (bucket.first == 0 || bucket.first > keyCount) {
    bucket.fault = KeyFault::FirstUnit;
  } else if (bucket.second > keyCount) {
    bucket.fault = KeyFault::SecondUnit;
  }
  return bucket;
}

}  // namespace mbgen::layout
