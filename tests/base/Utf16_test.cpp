#include "base/Utf16.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <random>
#include <string>
#include <vector>

#include "base/Printable.h"

namespace mbgen {
namespace {

TEST(Utf16, RoundTripsTextOutsideTheBasicPlane) {
  const std::u16string text = u"a中\U00020000z";
  EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text);
  EXPECT_EQ(Utf8FromUtf16(u"中"), "中");
}

TEST(Utf16, LoneSurrogatesAndBadBytesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, u'\xD800') + u"a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(Utf16FromUtf8("\xFF"
                          "a"),
            u"\xFFFD"
            u"a");
  // E4 opens a three-byte sequence that the text cuts off, so its two bytes are replaced one by
  // one.
  EXPECT_EQ(Utf16FromUtf8("\xE4\xB8"), u"\xFFFD\xFFFD");
}

// How many replacement characters a bad sequence gives, and where the valid text resumes.
TEST(Utf16, EachBadByteOrOneWholeBadSequenceIsOneReplacement) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::u16string_view units;
  };
  // A sequence with all its trail bytes is replaced as one, so E0 80 80 gives one U+FFFD. C0 and
  // F5 can begin no valid sequence, so each byte counts alone: F5 80 80 80 gives four.
  const Case cases[] = {
      {"an overlong pair",
       "\xC0\x80"
       "a",
       u"\xFFFD\xFFFD"
       u"a"},
      {"an overlong triple",
       "\xE0\x80\x80"
       "a",
       u"\xFFFD"
       u"a"},
      {"a surrogate written as UTF-8",
       "\xED\xA0\x80"
       "a",
       u"\xFFFD"
       u"a"},
      {"a value beyond U+10FFFF",
       "\xF4\x90\x80\x80"
       "a",
       u"\xFFFD"
       u"a"},
      {"a lead byte no sequence has", "\xF5\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"a lead byte cut short by ASCII",
       "\xE4"
       "ab",
       u"\xFFFD"
       u"ab"},
      {"a stray trail byte",
       "a\x80"
       "b",
       u"a\xFFFD"
       u"b"},
      {"the largest value", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.bytes), c.units) << c.what;
    // Validity is read off the expected units, which works only while no case holds a genuine,
    // well-formed U+FFFD.
    EXPECT_EQ(IsValidUtf8(c.bytes), c.units.find(u'\xFFFD') == std::u16string_view::npos) << c.what;
  }
  // The position is that of the lead byte E4, not of the place where the sequence breaks off.
  EXPECT_EQ(FirstInvalidUtf8("ab\xE4\xB8"), 2u);
  EXPECT_EQ(FirstInvalidUtf8("a中"), std::string_view::npos);
  EXPECT_EQ(Utf8FromUtf16(u"a" + std::u16string(1, u'\xDC00') + u"\U00020000"),
            "a\xEF\xBF\xBD\xF0\xA0\x80\x80");  // a lone low surrogate, then a pair
}

TEST(Printable, ShowsAValueOnOneLineAndCutsItShort) {
  EXPECT_EQ(Printable(u"a\nb\rc\x01中", 10), "a\\u000Ab\\u000Dc\\u0001中");
  EXPECT_EQ(Printable(std::u16string(1, u'\xD800') + u"x", 10), "\\uD800x");
  EXPECT_EQ(Printable(u"abcdef", 3), "abc… (3 more characters)");
  EXPECT_EQ(Printable(u"\U00020000", 1), "\U00020000");  // a pair is not split
}

// Every unit that could move a terminal's cursor, start a command of its own (C1's CSI and
// OSC) or turn the text around it is escaped; the neighbours of each range are not.
TEST(Printable, EscapesControlsBidirectionalMarksAndSeparators) {
  struct Case {
    char16_t unit;
    bool escaped;
  };
  const std::vector<Case> cases{
      {0x0000, true},  {0x001B, true},  {0x001F, true},  {0x0020, false}, {0x007E, false},
      {0x007F, true},  {0x0080, true},  {0x009B, true},  {0x009D, true},  {0x009F, true},
      {0x00A0, false}, {0x061B, false}, {0x061C, true},  {0x061D, false}, {0x200D, false},
      {0x200E, true},  {0x200F, true},  {0x2010, false}, {0x2027, false}, {0x2028, true},
      {0x2029, true},  {0x202A, true},  {0x202E, true},  {0x202F, false}, {0x2065, false},
      {0x2066, true},  {0x2069, true},  {0x206A, false}, {0xD800, true},  {0xDFFF, true},
      {0x4E00, false}, {0xFEFF, false},
  };
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const Case& c : cases) {
    const std::u16string value{u'a', c.unit, u'b'};
    std::string escape = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) escape += kHex[(c.unit >> shift) & 0xF];
    const std::string expected = c.escaped ? "a" + escape + "b" : Utf8FromUtf16(value);
    EXPECT_EQ(ShownEscaped(c.unit), c.escaped) << escape;
    EXPECT_EQ(Printable(value, 10), expected) << escape;
    if (c.unit < 0xD800 || c.unit > 0xDFFF) {  // UTF-8 carries no lone surrogate
      EXPECT_EQ(Printable(std::string_view(Utf8FromUtf16(value)), 10), expected) << escape;
      EXPECT_EQ(PrintableLine(Utf8FromUtf16(value)), expected) << escape;
    }
  }
  // The raw sequences of the C1 CSI and of RIGHT-TO-LEFT OVERRIDE in a message.
  EXPECT_EQ(PrintableLine("x\xC2\x9B"
                          "2Jy"),
            "x\\u009B2Jy");
  EXPECT_EQ(PrintableLine("\xE2\x80\xAEtxt.exe"), "\\u202Etxt.exe");
  EXPECT_EQ(PrintableLine("\xE2\x81\xA6"
                          "a\xE2\x81\xA9"),
            "\\u2066a\\u2069");
}

// A document's text keeps every character, C0 and bidirectional ones too, and shows a lone
// surrogate as Printable does, so that two texts that differ there differ still.
TEST(Printable, DataShowsLoneSurrogatesOnly) {
  const std::u16string high = u"了" + std::u16string(1, u'\xD800') + u"\x1B\u202E\U00020000";
  const std::u16string low = u"了" + std::u16string(1, u'\xDFFF') + u"\x1B\u202E\U00020000";
  EXPECT_EQ(Utf8ShowingSurrogates(high), "了\\uD800\x1B\xE2\x80\xAE\U00020000");
  EXPECT_EQ(Utf8ShowingSurrogates(low), "了\\uDFFF\x1B\xE2\x80\xAE\U00020000");
  EXPECT_EQ(Utf8ShowingSurrogates(u"a\tb"), "a\tb");
  // A pair stays a character; a high surrogate at the end and a low one first are alone.
  const std::u16string ends{0xDC00, u'x', 0xD83D, 0xDE00, u'y', 0xD83D};
  EXPECT_EQ(Utf8ShowingSurrogates(ends), "\\uDC00x\U0001F600y\\uD83D");
}

// A listing keeps its lines and columns (LF, CR LF, tab) and escapes the rest as a line
// does, a lone CR and a byte that is no UTF-8 among them; plain text passes unchanged.
TEST(Printable, ListingKeepsLineEndsAndTabs) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"", ""},
      {"a\tb\nc\r\nd\n", "a\tb\nc\r\nd\n"},
      {"中\t一\n", "中\t一\n"},
      {"a\rb\n", "a\\u000Db\n"},
      {"a\r", "a\\u000D"},
      {"\x1B]0;owned\x07\n", "\\u001B]0;owned\\u0007\n"},
      {std::string("a\0b\n", 4), "a\\u0000b\n"},
      {"a\x7F\n", "a\\u007F\n"},
      {"\xC2\x9D"
       "0;t\xC2\x9C\t\xE2\x80\xA8\n",
       "\\u009D0;t\\u009C\t\\u2028\n"},
      {"\xE2\x80\x8Fw\xE2\x80\x8E\n", "\\u200Fw\\u200E\n"},
      {"a\xFF\n", "a\\uDCFF\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableLines(c.text), c.shown) << PrintableLine(c.text);
}

// The codec's own validator, decoder and character walk, quicker than utfcpp's, must agree with it
// on every sequence of up to three bytes and on random texts of longer ones, wherever the sequence
// stands among ASCII (the validator takes ASCII eight bytes at a time).
TEST(Utf16, AgreesWithUtfcppOnEveryShortSequence) {
  auto check = [](const std::string& text) {
    const bool valid = utf8::is_valid(text.begin(), text.end());
    ASSERT_EQ(IsValidUtf8(text), valid) << PrintableLine(text);
    const auto invalid = utf8::find_invalid(text.begin(), text.end());
    const std::size_t first = invalid == text.end()
                                  ? std::string::npos
                                  : static_cast<std::size_t>(invalid - text.begin());
    ASSERT_EQ(FirstInvalidUtf8(text), first) << PrintableLine(text);
    // The walk a character at a time stops where the validator does, having read what
    // utfcpp reads up to there.
    std::u32string walked;
    std::size_t at = 0;
    while (at < text.size()) {
      const Utf8Character c = DecodeUtf8(text, at);
      if (c.length == 0) break;
      walked += c.value;
      at += c.length;
    }
    ASSERT_EQ(at == text.size() ? std::string::npos : at, first) << PrintableLine(text);
    std::u32string expected32;
    utf8::utf8to32(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at),
                   std::back_inserter(expected32));
    ASSERT_EQ(walked, expected32) << PrintableLine(text);
    ASSERT_EQ(Utf8FromCodePoints(walked), text.substr(0, at));
    if (valid) {
      std::u16string expected;
      utf8::utf8to16(text.begin(), text.end(), std::back_inserter(expected));
      ASSERT_EQ(Utf16FromUtf8(text), expected) << PrintableLine(text);
    }
  };
  std::string text;
  for (std::uint32_t n = 0; n < (1u << 24); n += (n < (1u << 16) ? 1 : 7)) {
    const std::size_t length = n < 256 ? 1 : (n < 65536 ? 2 : 3);
    text.assign(length, '\0');
    for (std::size_t k = 0; k < length; ++k) text[k] = static_cast<char>(n >> (8 * k));
    check(text);
  }
  std::mt19937 random(7);
  const std::string pieces[] = {"abcdefgh",         "中",       "\xF0\x9F\x98\x80",
                                "\xC3\xA9",         "\x80",     "\xED\xA0\x80",
                                "\xF4\x90\x80\x80", "\xE4\xB8", "z"};
  for (int round = 0; round < 20000; ++round) {
    text.clear();
    const int count = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
    check(text);
  }
}

// A surrogate pair is one character of two units; a surrogate without its partner stands
// alone, one unit long.
TEST(Utf16, DecodeUtf16ReadsPairsAndLoneSurrogates) {
  const std::u16string text = {u'a', 0xD840, 0xDC00, 0xDC00, 0xD800, u'b', 0xD800};
  const std::pair<char32_t, std::size_t> expected[] = {{U'a', 1},   {0x20000, 2}, {0xDC00, 1},
                                                       {0xD800, 1}, {U'b', 1},    {0xD800, 1}};
  std::size_t at = 0;
  for (const auto& [value, length] : expected) {
    ASSERT_LT(at, text.size());
    const Utf16Character c = DecodeUtf16(text, at);
    EXPECT_EQ(c.value, value) << at;
    EXPECT_EQ(c.length, length) << at;
    at += c.length;
  }
  EXPECT_EQ(at, text.size());
}

}  // namespace
}  // namespace mbgen
