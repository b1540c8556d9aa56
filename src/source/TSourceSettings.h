#pragma once

#include <array>
#include <cstdint>

#include "format/RuleRecord.h"

namespace mbgen {

inline constexpr int kMaxKeySetLength = 48;
inline constexpr int kMaxMaxCodes = 12;

// What the description reader takes from a source. A field that a failed check does
// not reach keeps the value it had before the read.
struct TSourceSettings {
  std::uint8_t KeyCount = 30;
  std::uint8_t MaxCodes = 4;
  std::uint8_t RuleCount = 3;
  bool SmallSource = false;
  // The unit at which the text block begins; unit 0 is the byte-order mark.
  std::int32_t TextStart = 0;
  // Entry r (1..48) holds the r-th key of the normalised key set; entry 0 is unused.
  std::array<char16_t, kMaxKeySetLength + 1> KeyChars{};
  // The key index (1..KeyCount) of each character 0..127; 0 for a non-key.
  std::array<std::uint8_t, 128> KeyIndexMap{};
  std::array<RuleRecord, kMaxRuleLines> RuleTable{};

  friend bool operator==(const TSourceSettings&, const TSourceSettings&) = default;
};

}  // namespace mbgen
