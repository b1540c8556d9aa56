#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/Description.h"

namespace mbgen {

// One of the 47 characters a key set may hold: ' , - . / 0-9 ; = [ \ ] ` a-z.
bool IsKeyCharacter(char16_t c);

// The distinct characters of text in ascending order of their values.
std::u16string NormaliseKeySet(std::u16string_view text);

// The key-set check: normalises keySetText in place (when it is at most 48 long) and
// fills KeyChars, KeyIndexMap and KeyCount of the settings. Returns the failure, if any.
std::vector<FailedCheck> CheckKeySet(std::u16string& keySetText, TSourceSettings& settings);

}  // namespace mbgen
