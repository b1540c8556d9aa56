#pragma once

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

}  // namespace mbgen
