// The pieces of a measure that the command line reaches only in part: the numbering of
// codes (short codes as their own keys, long ones by hash), the frequency list's lines
// and a set of one's own.
#include <gtest/gtest.h>

#include "analysis/Charsets.h"
#include "analysis/CodePositions.h"
#include "analysis/Frequencies.h"
#include "base/Error.h"

namespace mbgen {
namespace {

TEST(CodeNumbers, KeepsEveryCodeApartThroughGrowth) {
  // Eight units are a key of their own, nine and a unit of 128 or more are hashed; the
  // table starts small and grows.
  std::vector<std::u16string> codes = {u"abcdefgh", u"abcdefghi", u"abcdefgh\u0080", u"a",
                                       u"\u554Aa",  u"A",         u"abcdefghj"};
  for (int i = 0; i < 3000; ++i) {
    codes.push_back(u"q" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26 % 26)) +
                    std::u16string(i / 676 + 1, u'z'));
  }
  CodeNumbers numbers(0);
  for (std::size_t k = 0; k < codes.size(); ++k) {
    bool added = false;
    ASSERT_EQ(numbers.add(codes[k], added), k) << k;
    EXPECT_TRUE(added);
  }
  for (std::size_t k = 0; k < codes.size(); ++k) {
    bool added = true;
    EXPECT_EQ(numbers.add(codes[k], added), k);
    EXPECT_FALSE(added);
    EXPECT_EQ(numbers.find(codes[k]), k);
    EXPECT_EQ(numbers.code(static_cast<std::uint32_t>(k)), codes[k]);
  }
  for (const std::u16string_view absent : {u"b", u"abcdefg", u"abcdefghk", u"\u554A"}) {
    EXPECT_EQ(numbers.find(absent), CodeNumbers::kNone);
  }
}

TEST(Frequencies, ListLinesAndTheirFaults) {
  const Frequencies f = FrequenciesFromList(
      "\xEF\xBB\xBF一\t3\r\n# a comment\n\n一\t2\n中国\t5\tmore\n\xF0\xA0\x80\x80\t1");
  EXPECT_EQ(f.characters.at(U'一'), 5u);
  EXPECT_EQ(f.characters.at(U'\U00020000'), 1u);
  EXPECT_EQ(f.phrases.at(U"中国"), 5u);
  EXPECT_EQ(f.characters.size(), 2u);

  struct Case {
    const char* text;
    std::size_t line;
  };
  const Case faults[] = {
      {"一 3\n", 1},
      {"一\t1\n\t3\n", 2},
      {"一\t\n", 1},
      {"一\t-1\n", 1},
      {"一\t12345678901234567890\n", 1},
      {"一\t9999999999999999999\n一\t9999999999999999999\n", 2},  // the sum overflows
      {"一\t1\n\xC0\xAF\t1\n", 2},                                // an overlong form
  };
  for (const Case& c : faults) {
    try {
      FrequenciesFromList(c.text);
      ADD_FAILURE() << c.text;
    } catch (const LineError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
    }
  }
}

TEST(Frequencies, ACorpusCountsEveryCharacterButBlanks) {
  const Frequencies f = FrequenciesFromCorpus("天天 向上\r\n\xE3\x80\x80天。");
  EXPECT_EQ(f.characters.at(U'天'), 3u);
  EXPECT_EQ(f.characters.at(U'。'), 1u);
  EXPECT_EQ(f.characters.size(), 4u);                                // 天 向 上 。
  EXPECT_THROW(FrequenciesFromCorpus("天\xED\xA0\x80"), LineError);  // a surrogate
}

TEST(Charsets, OwnSetIsEveryCharacterOnceNamedAfterItsFile) {
  const Charset set = CharsetFromText("二 一\n一\xE3\x80\x80x\r\n", "lists/general.v2.txt");
  EXPECT_EQ(set.name, "general.v2");
  EXPECT_EQ(set.characters, (std::vector<char32_t>{U'x', U'一', U'二'}));
  EXPECT_EQ(BuiltinCharset("latin"), std::nullopt);
  EXPECT_TRUE(IsHanzi(0x3007));
  EXPECT_FALSE(IsHanzi(0x3006));
  EXPECT_TRUE(IsHanzi(0x3134F));
  EXPECT_FALSE(IsHanzi(0x31350));
}

}  // namespace
}  // namespace mbgen
