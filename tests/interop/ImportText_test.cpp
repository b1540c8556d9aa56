// mbgen import: UTF-8 and UTF-16 texts into sources.
#include "interop/text/ImportText.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "support/ToolFixtures.h"

namespace mbgen {
namespace {

std::string Utf16Be(std::u16string_view units) {
  std::string bytes = test::BytesOf(units);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

std::string WithLf(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

// Whether every CR and LF of a source is a line end and every surrogate is paired: what
// a text with LF or CR LF line ends in UTF-8 can carry.
bool Plain(std::u16string_view source) {
  for (std::size_t i = 1; i < source.size(); ++i) {
    const char16_t u = source[i];
    const bool next = i + 1 < source.size();
    if (u == u'\r' && !(next && source[i + 1] == u'\n')) return false;
    if (u == u'\n' && source[i - 1] != u'\r') return false;
    if (u >= 0xD800 && u <= 0xDBFF && !(next && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF))
      return false;
    if (u >= 0xDC00 && u <= 0xDFFF && !(source[i - 1] >= 0xD800 && source[i - 1] <= 0xDBFF))
      return false;
  }
  return true;
}

TEST(ImportText, GivesBackTheSourceOfEveryCopyOfIt) {
  std::vector<test::SourceFixture> fixtures = test::AllSourceFixtures();
  fixtures.push_back({"random, no CR pairs",
                      test::RandomSource(6, 3000, u"abcdefghijklmnopqrstuvwxyz", 4, false)});
  std::size_t imported = 0;
  for (const test::SourceFixture& fixture : fixtures) {
    const std::u16string& source = fixture.source;
    if (!Plain(source)) continue;
    ++imported;
    SCOPED_TRACE(fixture.name);
    const std::string utf8 = Utf8FromUtf16(std::u16string_view(source).substr(1));
    EXPECT_EQ(ImportText(utf8).units, source);
    EXPECT_EQ(ImportText("\xEF\xBB\xBF" + utf8).units, source);
    EXPECT_EQ(ImportText(WithLf(utf8)).units, source);
    EXPECT_EQ(ImportText(test::BytesOf(source)).units, source);
    EXPECT_EQ(ImportText(Utf16Be(source)).units, source);
  }
  EXPECT_GE(imported, 5u);  // the small fixtures and the random one
}

TEST(ImportText, EndsEveryLineWithCrLf) {
  const ImportedText imported = ImportText("Name=x\nMaxCodes=4\r\n[Text]\n一a");
  EXPECT_EQ(imported.units, u"\xFEFFName=x\r\nMaxCodes=4\r\n[Text]\r\n一a\r\n");
  EXPECT_EQ(imported.lineEndsConverted, 2u);
  EXPECT_TRUE(imported.lineEndAdded);
  EXPECT_EQ(ImportText("").units, u"\xFEFF");
}

TEST(ImportText, RefusesInvalidTextWithItsLineAndByte) {
  struct Case {
    std::string bytes;
    std::size_t line;
    std::uint64_t offset;
  };
  const std::vector<Case> cases{
      {"Name=x\r\nab\xC3(cd\r\n", 2, 10},              // a lead byte without its continuation
      {"\xEF\xBB\xBFok\n\xE4\xB8\n", 2, 6},            // a cut sequence, after a byte-order mark
      {"a\n\n\xED\xA0\x80", 3, 3},                     // a surrogate
      {"\xC0\xAF", 1, 0},                              // an overlong form
      {"\xF4\x90\x80\x80", 1, 0},                      // past U+10FFFF
      {std::string("\xFE\xFF\x00\x61\x00", 5), 0, 4},  // UTF-16BE of an odd length
  };
  for (const Case& c : cases) {
    try {
      ImportText(c.bytes);
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.offset(), c.offset) << e.what();
    }
  }
}

}  // namespace
}  // namespace mbgen
