/*
 * Turns UTF-16 text into UTF-8 for display: control characters become escapes, and text longer
 * than the limit is cut and followed by its full length in units.
 */
#include "source/Printable.h"

#include "source/Utf16.h"

namespace mbgen {

std::string Printable(std::u16string_view value, std::size_t longest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t i = 0;
  for (; i < value.size() && i < longest; ++i) {
    const char16_t u = value[i];
    if (u == u'\n') {
      shown += "\\n";
    } else if (u == u'\r') {
      shown += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 0xF];
    } else {
      // A surrogate pair stays whole.
      const std::size_t n = (u >= 0xD800 && u <= 0xDBFF && i + 1 < value.size()) ? 2 : 1;
      shown += Utf8FromUtf16(value.substr(i, n));
      // The loop adds the other step, so a pair begun on the last allowed unit still comes out
      // whole.
      i += n - 1;
    }
  }
  if (i < value.size()) shown += "… (" + std::to_string(value.size()) + " characters)";
  return shown;
}

}  // namespace mbgen
