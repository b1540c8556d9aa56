// import --encoding: GBK and GB18030 texts through the C library's iconv.
#include "interop/text/DecodeWithIconv.h"

#include <gtest/gtest.h>

#include "interop/text/ImportText.h"

namespace mbgen {
namespace {

TEST(DecodeWithIconv, DecodesTheEncodingsOfOlderTables) {
  struct Case {
    const char* encoding;
    std::string bytes;
    std::u16string units;
  };
  const std::vector<Case> cases{
      {"GBK", "\xD6\xD0\xCE\xC4zw\r\n", u"中文zw\r\n"},
      {"GBK", "\x80", u"€"},                                 // the one single byte above 127
      {"GB18030", "\xD6\xD0\x81\x30\x81\x30", u"中\u0080"},  // a four-byte sequence
      {"GB18030", "\x90\x30\x81\x30", u"\U00010000"},        // outside the BMP: two units
      {"gb18030", "", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeWithIconv(c.bytes, c.encoding), c.units) << c.encoding << " " << c.bytes;
  }
}

TEST(DecodeWithIconv, RefusesABadByteWithItsLineAndOffset) {
  struct Case {
    const char* encoding;
    std::string bytes;
    std::size_t line;
    std::uint64_t offset;
    std::string message;
  };
  const std::vector<Case> cases{
      {"GBK", "Name=x\r\nab\x81\x20", 2, 10, "invalid GBK at byte 10 (0x81)"},
      {"GBK", "\xFF", 1, 0, "invalid GBK at byte 0 (0xFF)"},
      {"GBK", "\x81\x30\x81\x30", 1, 0, "invalid GBK at byte 0 (0x81)"},  // GB18030 only
      {"GB18030", "a\n\n\xD6", 3, 3, "a GB18030 sequence cut short by the end at byte 3 (0xD6)"},
      {"GB18030", "a\n\x81\x30\x81", 2, 2,
       "a GB18030 sequence cut short by the end at byte 2 (0x81)"},
  };
  for (const Case& c : cases) {
    try {
      DecodeWithIconv(c.bytes, c.encoding);
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.offset(), c.offset) << e.what();
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(DecodeWithIconv, NamesAnEncodingItDoesNotKnow) {
  EXPECT_THROW(DecodeWithIconv("a", "NO-SUCH-ENCODING"), UnknownEncoding);
}

TEST(DecodeWithIconv, ALargeTextGrowsTheOutputUntilItFits) {
  // Every byte an ASCII character: two bytes of UTF-16 for each, twice the first guess.
  const std::string text(100000, 'a');
  EXPECT_EQ(DecodeWithIconv(text, "GBK"), std::u16string(100000, u'a'));
}

TEST(ImportText, ANamedEncodingGivesASourceWithCrLfLineEnds) {
  // GB18030's own byte-order mark is dropped: the source begins with that of UTF-16LE.
  const ImportedText imported =
      ImportText("\x84\x31\x95\x33Name=\xB2\xE2\nMaxCodes=4\r\n[Text]\n\xD6\xD0zw", "GB18030");
  EXPECT_EQ(imported.units, u"\xFEFFName=测\r\nMaxCodes=4\r\n[Text]\r\n中zw\r\n");
  EXPECT_EQ(imported.encoding, "GB18030");
  EXPECT_EQ(imported.lineEndsConverted, 2u);
  EXPECT_TRUE(imported.lineEndAdded);
}

}  // namespace
}  // namespace mbgen
