#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// A text of a source as a message or a summary shows it, on one line and in UTF-8:
// control characters (the LF of a source with LF-only line ends, a lone CR) and lone
// surrogates as \uXXXX, and a text longer than `longest` units cut short with its length.
std::string Printable(std::u16string_view value, std::size_t longest);

// A whole text so shown, between single quotes: 'text'.
std::string Quoted(std::u16string_view text);

// One unit so shown: 'a', '\u000D'.
std::string Quoted(char16_t unit);

}  // namespace mbgen
