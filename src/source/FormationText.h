#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace mbgen {

// What an entry line of a single character writes over the word-formation code that a
// table keeps for it (only a character of the eight ranges keeps one): its second code
// when a blank was seen on the line (an empty one writes nothing), else its code; at
// most MaxCodes units of either.
inline std::u16string_view FormationText(std::u16string_view code, bool spaceSeen,
                                         std::u16string_view second, std::size_t maxCodes) {
  const std::u16string_view text = spaceSeen ? second : code;
  return text.substr(0, std::min(text.size(), maxCodes));
}

// Writes a line's text over the code its character's earlier lines left: positions 1..n
// only, so a shorter text on a later line leaves the rest of an earlier one behind it
// (不gi, 不gii, 不i leave iii).
inline void WriteFormationText(std::u16string& stored, std::u16string_view text) {
  if (stored.size() < text.size()) stored.resize(text.size());
  std::copy(text.begin(), text.end(), stored.begin());
}

}  // namespace mbgen
