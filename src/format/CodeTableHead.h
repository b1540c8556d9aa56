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
  // Kept names: the fields, as the layout names them.
  std::array<std::uint32_t, 4> Signature{};  // the file's signature
  std::uint32_t HasRules = 0;                // 1 when the table has rules
  std::uint32_t SectionCount = 0;            // 7
  std::uint32_t EntryCount = 0;              // entries in the entry section
  std::array<layout::SectionDescriptor, layout::kSectionCount + 1> Sections{};  // 1..7

  std::array<char16_t, layout::kNameUnits + 1> ImeName{};      // the name, 1..128
  std::uint16_t MaxCodes = 0;                                  // the maximum code length
  std::uint16_t KeyCount = 0;                                  // keys in Keys
  std::array<std::uint16_t, layout::kMaxKeyCount + 1> Keys{};  // the key set, 1..48
  std::uint16_t LayoutFlags = 0;                               // the small or large layout
  std::uint16_t WildChar = 0;                                  // the wildcard key
  std::uint16_t RuleCount = 0;                                 // rule records in section 2

  // The name without the zero units that fill ImeName after it.
  std::u16string name() const {
    std::size_t n = layout::kNameUnits;
    while (n > 0 && ImeName[n] == 0) --n;
    return std::u16string(ImeName.data() + 1, n);
  }
  bool smallLayout() const { return LayoutFlags == layout::kLayoutSmall; }
};

}  // namespace mbgen
