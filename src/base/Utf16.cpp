#include "base/Utf16.h"

#include <utf8.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace mbgen {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}
bool IsHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The bytes that one replacement character stands for, at the start of `rest`, which is not
// valid UTF-8 there: a whole sequence when its lead and trail bytes are in place (its value
// is overlong, a surrogate or beyond U+10FFFF), else the one byte.
std::size_t InvalidLength(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  const std::size_t length =
      lead >= 0xE0 && lead < 0xF0 ? 3 : (lead >= 0xF0 && lead < 0xF5 ? 4 : 1);
  if (length > rest.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when none begins there:
// no overlong form, no surrogate, nothing beyond U+10FFFF.
std::size_t ValidSequence(const unsigned char* at, const unsigned char* end) {
  const unsigned char b0 = at[0];
  if (b0 < 0x80) return 1;
  const auto trail = [&](std::size_t k) { return at + k < end && (at[k] & 0xC0) == 0x80; };
  if (b0 < 0xC2) return 0;
  if (b0 < 0xE0) return trail(1) ? 2 : 0;
  if (b0 < 0xF0) {
    if (!trail(1) || !trail(2)) return 0;
    if (b0 == 0xE0 && at[1] < 0xA0) return 0;   // overlong
    if (b0 == 0xED && at[1] >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b0 < 0xF5) {
    if (!trail(1) || !trail(2) || !trail(3)) return 0;
    if (b0 == 0xF0 && at[1] < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && at[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// The offset of the first byte that is no part of valid UTF-8, or the text's size. Runs of
// ASCII, most of a table's bytes, are passed eight at a time.
std::size_t ValidPrefix(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* at = begin;
  const unsigned char* end = begin + text.size();
  while (at < end) {
    if (end - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        at += 8;
        continue;
      }
    }
    const std::size_t n = ValidSequence(at, end);
    if (n == 0) break;
    at += n;
  }
  return static_cast<std::size_t>(at - begin);
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  AppendUtf8(out, text);
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  auto put = std::back_inserter(out);
  std::size_t run = 0;  // where the units not yet written begin
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsSurrogate(text[i])) continue;
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
      continue;
    }
    utf8::unchecked::utf16to8(text.begin() + run, text.begin() + i, put);
    utf8::unchecked::append(kReplacement, put);
    run = i + 1;
  }
  utf8::unchecked::utf16to8(text.begin() + run, text.end(), put);
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  AppendUtf16(out, text);
  return out;
}

void AppendUtf16(std::u16string& out, std::string_view text) {
  // Valid text, nearly always, is decoded here at once; the rest as below.
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = at + text.size();
  while (at < end) {
    const std::size_t n = ValidSequence(at, end);
    if (n == 0) break;
    if (n == 1) {
      out += static_cast<char16_t>(at[0]);
    } else if (n == 2) {
      out += static_cast<char16_t>((at[0] & 0x1F) << 6 | (at[1] & 0x3F));
    } else if (n == 3) {
      out += static_cast<char16_t>((at[0] & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
    } else {
      const char32_t c = static_cast<char32_t>(at[0] & 0x07) << 18 |
                         static_cast<char32_t>(at[1] & 0x3F) << 12 |
                         static_cast<char32_t>(at[2] & 0x3F) << 6 | (at[3] & 0x3F);
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    at += n;
  }
  text.remove_prefix(
      static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(text.data())));
  auto put = std::back_inserter(out);
  while (!text.empty()) {
    const auto invalid = utf8::find_invalid(text.begin(), text.end());
    utf8::unchecked::utf8to16(text.begin(), invalid, put);
    const std::size_t valid = static_cast<std::size_t>(invalid - text.begin());
    text.remove_prefix(valid);
    if (text.empty()) break;
    out += static_cast<char16_t>(kReplacement);
    text.remove_prefix(InvalidLength(text));
  }
}

std::size_t FirstInvalidUtf8(std::string_view text) {
  const std::size_t valid = ValidPrefix(text);
  return valid == text.size() ? std::string_view::npos : valid;
}

bool IsValidUtf8(std::string_view text) {
  return ValidPrefix(text) == text.size();
}

std::string Utf8FromCodePoints(std::u32string_view characters) {
  std::u16string units;
  units.reserve(characters.size());
  for (const char32_t c : characters) AppendCodePoint(units, c);
  return Utf8FromUtf16(units);
}

}  // namespace mbgen
