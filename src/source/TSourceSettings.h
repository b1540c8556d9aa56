#pragma once

#include <array>
#include <cstdint>

#include "format/Limits.h"
#include "format/RuleRecord.h"

namespace mbgen {

// Kept name: what the description reader takes from a source; its fields are kept names
// too. A field that a failed check does not reach keeps the value it had before the read.
struct TSourceSettings {
  std::uint8_t KeyCount = 30;  // keys in the key set
  std::uint8_t MaxCodes = 4;   // the maximum code length, at most 12
  std::uint8_t RuleCount = 3;  // rule lines, at most 6
  bool SmallSource = false;    // the source is short enough for the small layout
  // The unit at which the text block begins; unit 0 is the byte-order mark.
  std::int32_t TextStart = 0;
  // Entry r (1..48) holds the r-th key of the normalised key set; entry 0 is unused.
  std::array<char16_t, layout::kMaxKeyCount + 1> KeyChars{};
  // The key index (1..KeyCount) of each character 0..127; 0 for a non-key.
  std::array<std::uint8_t, layout::kKeyMapSize> KeyIndexMap{};
  std::array<RuleRecord, layout::kMaxRuleCount> RuleTable{};  // the parsed rule lines

  friend bool operator==(const TSourceSettings&, const TSourceSettings&) = default;
};

}  // namespace mbgen
