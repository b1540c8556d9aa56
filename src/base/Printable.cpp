#include "base/Printable.h"

#include <algorithm>
#include <limits>

#include "base/Utf16.h"

namespace mbgen {

bool ShownEscaped(char16_t unit) {
  return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x061C || unit == 0x200E ||
         unit == 0x200F || (unit >= 0x2028 && unit <= 0x202E) ||
         (unit >= 0x2066 && unit <= 0x2069) || IsSurrogate(unit);
}

namespace {

// Which units of a text are escaped, given the text and the unit's place in it.
using EscapedAt = bool (*)(std::u16string_view, std::size_t);

bool AnyShownEscaped(std::u16string_view value, std::size_t i) {
  return ShownEscaped(value[i]);
}

// All that ShownEscaped names but a tab, an LF and a CR before an LF.
bool AllButLayout(std::u16string_view value, std::size_t i) {
  const char16_t u = value[i];
  const bool layout =
      u == u'\t' || u == u'\n' || (u == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n');
  return ShownEscaped(u) && !layout;
}

// The units of `value` up to `longest`, those `escaped` names as \uXXXX (a lone surrogate
// never stands as it is: UTF-8 cannot carry it).
std::string Escaped(std::u16string_view value, std::size_t longest, EscapedAt escaped) {
  std::string shown;
  std::u16string plain;  // a run of units shown as they are
  auto flush = [&] {
    shown += Utf8FromUtf16(plain);
    plain.clear();
  };
  std::size_t i = 0;
  for (; i < value.size() && i < longest; ++i) {
    const char16_t u = value[i];
    if (DecodeUtf16(value, i).length == 2) {
      plain += u;  // a surrogate pair stays whole
      plain += value[++i];
    } else if (IsSurrogate(u) || escaped(value, i)) {
      flush();
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(u >> shift) & 0xF];
    } else {
      plain += u;
    }
  }
  flush();
  if (i < value.size()) {
    const std::size_t rest = value.size() - i;
    shown += "… (" + std::to_string(rest) + (rest == 1 ? " more character)" : " more characters)");
  }
  return shown;
}

}  // namespace

std::string Printable(std::u16string_view value, std::size_t longest) {
  return Escaped(value, longest, AnyShownEscaped);
}

std::string Utf8ShowingSurrogates(std::u16string_view units) {
  // Most texts hold no surrogate at all.
  if (std::none_of(units.begin(), units.end(), [](char16_t u) { return IsSurrogate(u); })) {
    return Utf8FromUtf16(units);
  }
  return Escaped(units, std::numeric_limits<std::size_t>::max(),
                 [](std::u16string_view, std::size_t) { return false; });
}

namespace {

// UTF-8 to UTF-16, each byte that is no part of a well-formed character as the lone
// surrogate 0xDC00 + byte, which Printable shows escaped.
std::u16string EscapedUtf16(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character c = DecodeUtf8(utf8, i);
    if (c.length == 0) {
      units += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(utf8[i]));
      ++i;
      continue;
    }
    AppendCodePoint(units, c.value);
    i += c.length;
  }
  return units;
}

}  // namespace

std::string Printable(std::string_view utf8, std::size_t longest) {
  return Printable(std::u16string_view(EscapedUtf16(utf8)), longest);
}

std::string PrintableLine(std::string_view utf8) {
  // Most messages hold nothing to escape: they pass as they are.
  bool plain = true;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as not plain even in valid UTF-8; such text takes the slower path,
    // where valid characters come out unchanged.
    plain = plain && b >= 0x20 && b < 0x7F;
  }
  if (plain) return std::string(utf8);
  return Printable(utf8, std::numeric_limits<std::size_t>::max());
}

std::string PrintableLines(std::string_view utf8) {
  // ASCII text with nothing to escape, the most of what comes here, passes as it is.
  bool plain = true;
  for (std::size_t i = 0; plain && i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    plain = (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' ||
            (b == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n');
  }
  if (plain) return std::string(utf8);
  return Escaped(EscapedUtf16(utf8), std::numeric_limits<std::size_t>::max(), AllButLayout);
}

std::string Quoted(std::u16string_view text) {
  return "'" + Printable(text, kShownField) + "'";
}

std::string QuotedUtf8(std::string_view utf8) {
  return "'" + Printable(utf8, kShownField) + "'";
}

std::string Quoted(char16_t unit) {
  return Quoted(std::u16string_view(&unit, 1));
}

}  // namespace mbgen
