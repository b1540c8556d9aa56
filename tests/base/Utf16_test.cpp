#include "base/Utf16.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace mbgen
