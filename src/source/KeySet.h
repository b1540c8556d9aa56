#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "source/Description.h"

namespace mbgen {

// The 47 characters a key set may hold, in ascending order.
inline constexpr std::u16string_view kKeyCharacters =
    u"',-./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz";

// One of kKeyCharacters.
inline bool IsKeyCharacter(char16_t c) {
  static constexpr std::array<bool, 128> kIsKey = [] {
    std::array<bool, 128> is{};
    for (char16_t k : kKeyCharacters) is[k] = true;
    return is;
  }();
  return c < kIsKey.size() && kIsKey[c];
}

// The distinct characters of text in ascending order of their values.
std::u16string NormaliseKeySet(std::u16string_view text);

// The key-set check: normalises keySetText in place (when it is at most 48 long) and
// fills KeyChars, KeyIndexMap and KeyCount of the settings. Returns the failure, if any.
std::vector<FailedCheck> CheckKeySet(std::u16string& keySetText, TSourceSettings& settings);

}  // namespace mbgen
