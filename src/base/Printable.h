#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// Whether a unit is shown as \uXXXX rather than as it is: the C0 controls (NUL, ESC,
// the LF of a source with LF-only line ends, a lone CR), DEL and the C1 controls
// (U+0080 to U+009F, among them the CSI and OSC that start a terminal's commands); the
// characters that change the direction of the text around them (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), which would show a word or a line other than it
// is; the line and paragraph separators U+2028 and U+2029; and a lone surrogate.
bool ShownEscaped(char16_t unit);

// The most characters of one field of a file a message shows; the rest is counted.
inline constexpr std::size_t kShownField = 40;

// A text of a file as a message or a summary shows it, on one line and in UTF-8:
// each character ShownEscaped names as \uXXXX, and a text longer than `longest` units
// cut short after them with a count of the rest: "abc… (3 more characters)". Whatever a
// file holds, the result moves no terminal's cursor, sets no title and turns no text
// round.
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

// Text of a file meant to be read line by line (a listing, or data for a program that a
// terminal gets in its place), made as safe as PrintableLine, nothing cut: its line ends
// (LF, CR LF) and tabs stay as they are, so that its lines and columns do too.
std::string PrintableLines(std::string_view utf8);

// UTF-8 of a text for a document that carries it as data (JSON): every character as it
// is, but a lone surrogate, which UTF-8 cannot carry, as \uXXXX (the six characters) as
// Printable shows it, so that two texts that differ only there stay different.
std::string Utf8ShowingSurrogates(std::u16string_view units);

// One unit so shown: 'a', '\u000D'.
std::string Quoted(char16_t unit);

}  // namespace mbgen
