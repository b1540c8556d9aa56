#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "format/CodeTableLayout.h"

namespace mbgen {

// The header and the fixed fields of the description section of a code-table file, in
// the order the file holds them: what the model fills and the reader reads back. Tables
// keep an unused entry 0 so that their indexes read as in the layout.
struct CodeTableHead {
  std::array<std::uint32_t, 4> Signature{};
  std::uint32_t HasRules = 0;
  std::uint32_t SectionCount = 0;
  std::uint32_t EntryCount = 0;
  std::array<layout::SectionDescriptor, layout::kSectionCount + 1> Sections{};  // 1..7

  std::array<char16_t, layout::kNameUnits + 1> ImeName{};  // 1..128
  std::uint16_t MaxCodes = 0;
  std::uint16_t KeyCount = 0;
  std::array<std::uint16_t, layout::kMaxKeyCount + 1> Keys{};  // 1..48
  std::uint16_t LayoutFlags = 0;
  std::uint16_t WildChar = 0;
  std::uint16_t RuleCount = 0;

  // The name without the zero units that fill ImeName after it.
  std::u16string name() const {
    std::size_t n = layout::kNameUnits;
    while (n > 0 && ImeName[n] == 0) --n;
    return std::u16string(ImeName.data() + 1, n);
  }
  bool smallLayout() const { return LayoutFlags == layout::kLayoutSmall; }
};

}  // namespace mbgen
