// Reading the text of a fcitx5 table.
#include "interop/libime/LibimeText.h"

#include <gtest/gtest.h>

#include "base/Error.h"
#include "interop/InteropSupport.h"

namespace mbgen {
namespace {

TEST(LibimeText, ReadsKeysRulesAndDataInFileOrder) {
  ImportReport report;
  const ForeignTable table = ParseLibimeText(
      "KeyCode=abcd\n"
      "Length=4\n"
      "Pinyin=@\n"
      "Prompt=&\n"
      "ConstructPhrase=^\n"
      "Colour=blue\n"  // an unknown key
      "[Rule]\n"
      "e2=p11+p12+p21+p22\n"
      "a4=p11+p21+p31+n11\n"
      "e3=p11+p21+p31+p32+p41+p42+p43+p44+p12\n"  // nine parts
      "x2=p11\n"
      "[Data]\n"
      "ab 乙\n"
      "ab 甲\n"
      "abz 丙\n"  // z is not in KeyCode: libime drops it
      "ab\t丁 戊\n"
      "^abcd 甲\n"
      "@jia 甲\n"
      "&a 日\n"
      "nonsense\n",
      "t.txt", report);
  EXPECT_EQ(table.declaredKeys, "abcd");
  // Each rule that is kept gains a leading "c", so "e2=" becomes "ce2="; e3 and x2 are left out
  // and named in the report instead.
  EXPECT_EQ(table.ruleLines,
            (std::vector<std::string>{"ce2=p11+p12+p21+p22", "ca4=p11+p21+p31+n11"}));
  // Of the eight data lines, three become entries. The ^ line goes to the stems, and abz, @jia, &a
  // and nonsense are dropped.
  ASSERT_EQ(table.entries.size(), 3u);
  EXPECT_EQ(test::EntriesOf(table)[0].word, "乙");
  EXPECT_EQ(test::EntriesOf(table)[1].word, "甲");
  // The first blank or tab ends the code, so the space inside the word stays.
  EXPECT_EQ(test::EntriesOf(table)[2].word, "丁 戊");
  EXPECT_EQ(test::EntriesOf(table)[2].origin.line, 16u);
  EXPECT_FALSE(table.orderByWeight);
  ASSERT_EQ(table.stems.size(), 1u);
  EXPECT_EQ(table.stems[0].character, "甲");
  EXPECT_EQ(table.stems[0].code, "abcd");
  EXPECT_TRUE(test::Named(report, "'Colour' is unknown"));
  EXPECT_TRUE(test::Named(report, "e3=p11"));
  EXPECT_TRUE(test::Named(report, "x2=p11"));
  EXPECT_TRUE(test::Named(report, "not in KeyCode"));
  EXPECT_EQ(report.count(Loss::SpecialEntry), 2u);
  EXPECT_EQ(report.count(Loss::BadLine), 1u);
}

// KeyCode lists @ and ^ and no header line claims them as prefixes, so they stay part of the code.
TEST(LibimeText, WithoutTheirHeaderKeysPrefixesAreCodes) {
  ImportReport report;
  const ForeignTable table =
      ParseLibimeText("KeyCode=@^ab\r\nLength=2\r\n[Data]\r\n@a 甲\r\n^b 乙\r\n", "t", report);
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(test::EntriesOf(table)[0].code, "@a");
  EXPECT_EQ(test::EntriesOf(table)[1].code, "^b");
  // Neither the \r\n line ends nor the leading @ and ^ may raise a note.
  EXPECT_TRUE(report.notes().empty());
}

TEST(LibimeText, NoDataSectionStopsTheImport) {
  ImportReport report;
  EXPECT_THROW(ParseLibimeText("KeyCode=ab\nLength=2\n[Rule]\ne2=p11+p21\n", "t", report), Error);
}

}  // namespace
}  // namespace mbgen
