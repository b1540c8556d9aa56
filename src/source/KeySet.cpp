/*
 * Reduces the key set to sorted, distinct characters and numbers them from 1 in both directions,
 * so that "baab" becomes "ab" with a at 1 and b at 2.
 */
#include "source/KeySet.h"

#include <algorithm>

namespace mbgen {

std::u16string NormaliseKeySet(std::u16string_view text) {
  std::u16string result(text);
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

std::vector<FailedCheck> CheckKeySet(std::u16string& keySetText, TSourceSettings& settings) {
  // Measured before normalising, so duplicates count towards the limit.
  if (keySetText.size() > layout::kMaxKeyCount) return {{CheckFailure::KeySetTooLong}};
  keySetText = NormaliseKeySet(keySetText);
  // 0 marks a character outside the set, which is why positions start at 1.
  settings.KeyIndexMap.fill(0);
  for (std::size_t r = 1; r <= keySetText.size(); ++r) {
    const char16_t c = keySetText[r - 1];
    if (!IsKeyCharacter(c)) {
      FailedCheck failure{CheckFailure::KeySetBadCharacter};
      failure.character = c;
      return {failure};
    }
    settings.KeyChars[r] = c;
    settings.KeyIndexMap[c] = static_cast<std::uint8_t>(r);
  }
  if (keySetText.empty()) return {{CheckFailure::KeySetEmpty}};
  settings.KeyCount = static_cast<std::uint8_t>(keySetText.size());
  return {};
}

}  // namespace mbgen
