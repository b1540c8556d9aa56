#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// The messages of a key error, shown after the word and the code of the line.
inline constexpr std::u16string_view kKeyError1 = u"码表中的码元越界 addr1";
inline constexpr std::u16string_view kKeyError2 = u"码表中码元越界 addr2";

// Why the code of a line cannot be filed, in words: its first unit is no key (addr1), or
// its second unit has a key index beyond the key count (addr2).
std::string KeyErrorSentence(std::u16string_view code, bool firstUnit);

}  // namespace mbgen
