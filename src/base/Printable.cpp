#include "base/Printable.h"

#include <limits>

#include "base/Utf16.h"

namespace mbgen {

std::string Printable(std::u16string_view value, std::size_t longest) {
  std::string shown;
  std::u16string plain;  // a run of units shown as they are
  auto flush = [&] {
    shown += Utf8FromUtf16(plain);
    plain.clear();
  };
  std::size_t i = 0;
  for (; i < value.size() && i < longest; ++i) {
    const char16_t u = value[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      plain += u;  // a surrogate pair stays whole
      plain += value[++i];
    } else if (u < 0x20 || u == 0x7F || high || low) {
      flush();
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(u >> shift) & 0xF];
    } else {
      plain += u;
    }
  }
  flush();
  if (i < value.size()) shown += "… (" + std::to_string(value.size()) + " characters)";
  return shown;
}

std::string Quoted(std::u16string_view text) {
  return "'" + Printable(text, std::numeric_limits<std::size_t>::max()) + "'";
}

std::string Quoted(char16_t unit) {
  return Quoted(std::u16string_view(&unit, 1));
}

}  // namespace mbgen
