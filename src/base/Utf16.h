#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, so any unit string can be printed.
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD. For texts of our own and paths.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace mbgen
