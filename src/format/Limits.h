#pragma once

#include <cstdint>

// The limits of a code-table file, which are also those of a source: what the fixed
// fields of the description section and the 16-bit lengths of an entry record can hold.
namespace mbgen::layout {

inline constexpr std::uint32_t kNameUnits = 128;          // ImeName: units of the name
inline constexpr std::uint32_t kMaxKeyCount = 48;         // Keys: at most 48 keys
inline constexpr std::uint32_t kMaxMaxCodes = 12;         // MaxCodes: 0 to 12
inline constexpr std::uint32_t kMaxRuleCount = 6;         // RuleCount: 0 to 6 rule records
inline constexpr std::uint32_t kMaxStoredUnits = 0xFFFF;  // a code or word of an entry record

}  // namespace mbgen::layout
