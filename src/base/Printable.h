#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// The most characters of one field of a file a message shows; the rest is counted.
inline constexpr std::size_t kShownField = 40;

// A text of a file as a message or a summary shows it, on one line and in UTF-8:
// control characters (NUL, ESC, the LF of a source with LF-only line ends, a lone CR,
// DEL) and lone surrogates as \uXXXX, and a text longer than `longest` units cut short
// after them with a count of the rest: "abc… (3 more characters)". Whatever a file holds,
// the result moves no terminal's cursor and sets no title.
std::string Printable(std::u16string_view value, std::size_t longest);

// The same for UTF-8 text as another framework's file gives it: a byte that is no part
// of a UTF-8 character shows as \uDCXX, XX its value.
std::string Printable(std::string_view utf8, std::size_t longest);

// A field of a file so shown between single quotes, cut at kShownField: 'text'.
std::string Quoted(std::u16string_view text);
std::string QuotedUtf8(std::string_view utf8);

// A message that may hold text of a file, made safe to print whole: control bytes and
// bytes that are no UTF-8 escaped as above, nothing cut.
std::string PrintableLine(std::string_view utf8);

// One unit so shown: 'a', '\u000D'.
std::string Quoted(char16_t unit);

}  // namespace mbgen
