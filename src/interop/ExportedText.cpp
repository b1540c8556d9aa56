#include "interop/ExportedText.h"

#include <algorithm>
#include <vector>

#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {

UnitsOfCodes CodeUnitsOf(const TableContent& content) {
  // Marked in a table of every unit first: millions of codes put into a tree one unit at
  // a time would cost more than all the rest of an export.
  std::vector<bool> seen(0x10000, false);
  UnitsOfCodes result;
  for (const ContentEntry& e : content.entries) {
    for (const char16_t unit : e.code) seen[unit] = true;
    result.longest = std::max(result.longest, e.code.size());
  }
  for (const char16_t key : content.keys) seen[key] = true;
  for (std::size_t unit = 0; unit < seen.size(); ++unit) {
    if (seen[unit]) result.units.insert(result.units.end(), static_cast<char16_t>(unit));
  }
  return result;
}

std::size_t CharacterLinesRoom(const TableContent& content, std::size_t perLine) {
  std::size_t room = 0;
  for (const auto& [character, stem] : content.stems) room += perLine + 4 + stem.size() * 3;
  for (const ContentEntry& e : content.entries) {
    if (e.word.size() <= 2) room += perLine + 4 + e.code.size() * 3;
  }
  return room;
}

std::string LineWordFault(std::u16string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    const Utf16Character c = DecodeUtf16(word, i);
    if (c.value < 0x20 || c.value == 0x7F) {
      return "the word " + Quoted(word) + " holds a control character";
    }
    if (IsSurrogate(c.value)) {
      return "the word " + Quoted(word) + " holds a lone surrogate, which UTF-8 cannot carry";
    }
    i += c.length;
  }
  return {};
}

}  // namespace mbgen
