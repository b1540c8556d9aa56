#include "interop/ExportedText.h"

#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {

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
