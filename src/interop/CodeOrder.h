#pragma once

#include <algorithm>
#include <string_view>

namespace mbgen {

// The order in which a compile of a source not marked sorted lists the codes of one
// bucket: unit by unit with a..z folded to A..Z, a code that is the start of another
// first. A source listed in this order compiles to the same table with and without
// --sorted.
inline int CompareCodesAsCompiled(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t u) -> int { return (u >= u'a' && u <= u'z') ? u - 0x20 : u; };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int fa = fold(a[i]);
    const int fb = fold(b[i]);
    if (fa != fb) return fa - fb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace mbgen
