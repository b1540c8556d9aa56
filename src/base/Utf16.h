#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mbgen {

// The units that frame a source: it begins with the byte-order mark (bytes FF FE) and its
// lines end with CR LF.
inline constexpr char16_t kByteOrderMark = 0xFEFF;
inline constexpr char16_t kCR = 0x000D;
inline constexpr char16_t kLF = 0x000A;

// The one UTF-8 codec of mbgen, on utfcpp.

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, so any unit string can be printed.
std::string Utf8FromUtf16(std::u16string_view text);
// The same, appended to `out`: a text of millions of entries is written without a string
// for each.
void AppendUtf8(std::string& out, std::u16string_view text);

// UTF-8 to UTF-16; each byte of an invalid sequence becomes U+FFFD, except that a
// sequence whose bytes are in place but whose value is overlong, a surrogate or beyond
// U+10FFFF becomes one. For texts of our own and paths.
std::u16string Utf16FromUtf8(std::string_view text);
// The same, appended to `out`: a text of millions of entries is made without a string
// for each.
void AppendUtf16(std::u16string& out, std::string_view text);

bool IsValidUtf8(std::string_view text);

// The offset of the first byte that is no part of valid UTF-8; npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view text);

// Walking UTF-8 a character at a time. These are the one place that reads UTF-8 by its
// bytes; a caller that needs a character, a count or a boundary asks here.

// Whether a byte continues a character rather than beginning one.
constexpr bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// One character read from UTF-8: its value and its length in bytes. A length of 0 says
// that the bytes at that place are no well-formed character: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF.
struct Utf8Character {
  char32_t value = 0;
  std::size_t length = 0;
};

// The character that begins at byte `at` of `text` (`at` below its size).
constexpr Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  const std::size_t length = b < 0x80           ? 1
                             : (b >> 5) == 0x6  ? 2
                             : (b >> 4) == 0xE  ? 3
                             : (b >> 3) == 0x1E ? 4
                                                : 0;
  if (length == 0 || length > text.size() - at) return {};
  char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsUtf8Continuation(text[at + k])) return {};
    c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
  return {c, length};
}

// The characters of a text of valid UTF-8, counted by the bytes that begin one.
constexpr std::size_t CountUtf8Characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += IsUtf8Continuation(c) ? 0 : 1;
  return n;
}

// Where the character that begins at `at` of a text of valid UTF-8 ends.
constexpr std::size_t EndOfUtf8Character(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && IsUtf8Continuation(text[end])) ++end;
  return end;
}

// A code point appended as UTF-16: a pair of surrogates from U+10000 on.
constexpr void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// Whether a unit (or a value read as one) is a surrogate: the high half of a pair, or the
// low half, which follows it.
constexpr bool IsHighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
constexpr bool IsSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}

// One character read from UTF-16: its value and its length in units, 2 for a surrogate
// pair. A lone surrogate stands for itself, one unit long.
struct Utf16Character {
  char32_t value = 0;
  std::size_t length = 0;
};

// The character that begins at unit `at` of `text` (`at` below its size).
constexpr Utf16Character DecodeUtf16(std::u16string_view text, std::size_t at) {
  const char16_t u = text[at];
  if (IsHighSurrogate(u) && at + 1 < text.size() && IsSurrogate(text[at + 1]) &&
      !IsHighSurrogate(text[at + 1])) {
    return {static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (text[at + 1] - 0xDC00)), 2};
  }
  return {u, 1};
}

// Code points to UTF-8.
std::string Utf8FromCodePoints(std::u32string_view characters);

}  // namespace mbgen
