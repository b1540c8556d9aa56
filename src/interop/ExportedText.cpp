/*
 * Checks a UTF-16 word unit by unit and describes the first control character or unpaired
 * surrogate, or returns an empty string when it finds none.
 */
#include "interop/ExportedText.h"

#include "base/Printable.h"

namespace mbgen {

std::string LineWordFault(std::u16string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t u = word[i];
    if (u < 0x20 || u == 0x7F) return "the word " + Quoted(word) + " holds a control character";
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (low || (high && (i + 1 == word.size() || word[i + 1] < 0xDC00 || word[i + 1] > 0xDFFF))) {
      return "the word " + Quoted(word) + " holds a lone surrogate, which UTF-8 cannot carry";
    }
    // Steps over the low half of a complete pair, which would otherwise be taken for a lone
    // surrogate.
    if (high) ++i;
  }
  return {};
}

}  // namespace mbgen
