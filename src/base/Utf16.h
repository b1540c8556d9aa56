#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// The units that frame a source: it begins with the byte-order mark (bytes FF FE) and its
// lines end with CR LF.
inline constexpr char16_t kByteOrderMark = 0xFEFF;
inline constexpr char16_t kCR = 0x000D;
inline constexpr char16_t kLF = 0x000A;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, so any unit string can be printed.
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD. For texts of our own and paths.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace mbgen
