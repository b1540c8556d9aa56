#pragma once

#include <array>
#include <cstdint>

#include "format/CodeTableLayout.h"

namespace mbgen {

// Kept name: one encoded word-formation rule, 25 unsigned 32-bit words. Word 0 is the header
// (element count << 16 | rule digit << 8 | 1 for "a"), then a letter word and a digit
// word per element. Words the parser does not reach keep what they held.
using RuleRecord = std::array<std::uint32_t, layout::kRuleWords>;

}  // namespace mbgen
