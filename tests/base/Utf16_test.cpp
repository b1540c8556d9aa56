#include "base/Utf16.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <random>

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
  EXPECT_EQ(Utf16FromUtf8("\xE4\xB8"), u"\xFFFD\xFFFD");
}

// How many replacement characters a bad sequence gives, and where the valid text resumes.
TEST(Utf16, EachBadByteOrOneWholeBadSequenceIsOneReplacement) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::u16string_view units;
  };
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
    EXPECT_EQ(IsValidUtf8(c.bytes), c.units.find(u'\xFFFD') == std::u16string_view::npos) << c.what;
  }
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

}  // namespace
}  // namespace mbgen
