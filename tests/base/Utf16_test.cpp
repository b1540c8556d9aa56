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

TEST(Printable, ShowsAValueOnOneLineAndCutsItShort) {
  EXPECT_EQ(Printable(u"a\nb\rc\x01中", 10), "a\\u000Ab\\u000Dc\\u0001中");
  EXPECT_EQ(Printable(std::u16string(1, u'\xD800') + u"x", 10), "\\uD800x");
  EXPECT_EQ(Printable(u"abcdef", 3), "abc… (3 more characters)");
  EXPECT_EQ(Printable(u"\U00020000", 1), "\U00020000");  // a pair is not split
}

}  // namespace
}  // namespace mbgen
