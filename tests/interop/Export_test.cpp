// Writing a table in the other frameworks' formats: what each peer needs, what it
// cannot take, and that our own readers read it back.
#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/Utf16.h"
#include "interop/InteropSupport.h"
#include "interop/ibus/IbusExport.h"
#include "interop/ibus/IbusText.h"
#include "interop/libime/LibimeExport.h"
#include "interop/libime/LibimeText.h"
#include "interop/rime/RimeDictionary.h"
#include "interop/rime/RimeExport.h"

namespace mbgen {
namespace {

// One table shared by the three exports, with at least one entry or rule that each format refuses,
// so every test sees both what is written and what is reported.
TableContent Content() {
  TableContent content;
  content.name = u"例=表";
  content.keys = u"abc=";
  // Shorter than the four parts of the first rule: the lengths written below are 4, not 3.
  content.maxCodes = 3;
  content.wildcard = u'z';
  content.ruleLines = {u"ce2=p11+p12+p21+p22", u"ca3=p11+p21+n11", u"ce2=n71+p11", u"ce2=p10+p11"};
  // The last number is the entry's line in its source, which the notes must name: 10 for the word
  // with a tab, 11 for the one beginning with #, 12 for NOSYMBOL.
  content.entries = {{u"甲", u"ab", 7},   {u"乙", u"ab", 8},   {u"甲乙", u"a=b", 9},
                     {u"丙\t", u"c", 10}, {u"#丁", u"cc", 11}, {u"NOSYMBOL", u"ca", 12},
                     {u"甲", u"abc", 13}};
  // No code of 甲 begins with aa, so this stem cannot be had from its entries and has to be written
  // out.
  content.stems = {{u'甲', u"aa"}};
  return content;
}

// Keeps the table's order, so comparing the result checks the sequence of the entries as well as
// their texts.
std::vector<std::string> Texts(const ForeignTable& table) {
  std::vector<std::string> texts;
  for (const test::GivenEntry& e : test::EntriesOf(table)) texts.push_back(e.word + " " + e.code);
  return texts;
}

bool NamedAt(const ImportReport& report, const std::string& words, std::size_t line) {
  for (const ImportNote& note : report.notes()) {
    if (note.text.find(words) != std::string::npos && note.origin.line == line) return true;
  }
  return false;
}

TEST(Export, LibimeGetsKeysAndLengthForEveryCodeAndRule) {
  ImportReport report;
  const ExportedText out = ExportLibime(Content(), {"t.txt"}, report);
  EXPECT_EQ(out.text,
            "KeyCode==abc\n"
            "Length=4\n"
            "ConstructPhrase=^\n"
            "[Rule]\n"
            "e2=p11+p12+p21+p22\n"
            "a3=p11+p21+n11\n"
            "[Data]\n"
            "ab 甲\n"
            "ab 乙\n"
            "a=b 甲乙\n"
            "cc #丁\n"
            "ca NOSYMBOL\n"
            "abc 甲\n"
            "^ab 乙\n"  // libime needs a ^ line for every character once it has one
            "^aa 甲\n");
  // Seven entries less the one whose word holds a tab, which would break its line; #丁 and NOSYMBOL
  // are ordinary words here.
  EXPECT_EQ(out.entries, 6u);
  EXPECT_TRUE(NamedAt(report, "control character", 10));
  EXPECT_TRUE(NamedAt(report, "p10", 0));
  // libime refuses a whole table for one rule it does not take (a character past the
  // phrase's length): that rule is left out and said.
  EXPECT_TRUE(NamedAt(report, "the rule ce2=n71+p11 is left out: libime does not take it", 0));
  // Read back: the same entries in the same order, the rules, the stem.
  ImportReport back;
  const ForeignTable table = ParseLibimeText(out.text, "t.libime", back);
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"甲 ab", "乙 ab", "甲乙 a=b", "#丁 cc",
                                                    "NOSYMBOL ca", "甲 abc"}));
  EXPECT_EQ(table.ruleLines.size(), 2u);
  // Two ^ lines were written, but only one stem is expected back.
  ASSERT_EQ(table.stems.size(), 1u);
  EXPECT_TRUE(back.notes().empty());
}

// An entry's frequency is the number of entries from it to the end, counted before any is left
// out: 甲 gets 7 of 7, and the dropped fourth and sixth entries leave gaps at 4 and 2.
TEST(Export, IbusFrequenciesFallInTheTablesOrder) {
  ImportReport report;
  const ExportedText out = ExportIbus(Content(), {"t.txt"}, report);
  // One equals sign in a value: ibus-table-createdb then splits at "==".
  EXPECT_NE(out.text.find("\nNAME == 例=表\n"), std::string::npos);
  EXPECT_NE(out.text.find("\nVALID_INPUT_CHARS == =abc\n"), std::string::npos);
  EXPECT_NE(out.text.find("\nMAX_KEY_LENGTH = 4\n"), std::string::npos);
  // All four rules are kept. The = inside each becomes a colon, so a single equals sign is enough
  // here, and a position counted from the end turns negative: n11 is p-11.
  EXPECT_NE(
      out.text.find("\nRULES = ce2:p11+p12+p21+p22;ca3:p11+p21+p-11;ce2:p-71+p11;ce2:p10+p11\n"),
      std::string::npos);
  EXPECT_NE(
      out.text.find("BEGIN_TABLE\nab\t甲\t7\nab\t乙\t6\na=b\t甲乙\t5\ncc\t#丁\t3\nabc\t甲\t1\n"
                    "END_TABLE\n"),
      std::string::npos)
      << out.text;
  // Only the stem the table gives is written; 乙 needs no line, unlike in libime's format.
  EXPECT_NE(out.text.find("BEGIN_GOUCI\n甲\taa\nEND_GOUCI\n"), std::string::npos);
  EXPECT_TRUE(NamedAt(report, "NOSYMBOL", 12));
  ImportReport back;
  const ForeignTable table = ParseIbusText(out.text, "t.ibus", back);
  EXPECT_EQ(table.name, "例=表");
  EXPECT_EQ(table.declaredKeys, "=abc");
  EXPECT_EQ(Texts(table),
            (std::vector<std::string>{"甲 ab", "乙 ab", "甲乙 a=b", "#丁 cc", "甲 abc"}));
  EXPECT_EQ(table.ruleLines.size(), 4u);
}

TEST(Export, RimeSaysTheRulesItCanAndLeavesCommentsOut) {
  ImportReport report;
  const ExportedText out = ExportRime(Content(), {"t.txt"}, report);
  EXPECT_NE(out.text.find("sort: original\n"), std::string::npos);
  // The stem is a third column on 甲's first line only, not repeated at abc.
  EXPECT_NE(out.text.find("\n...\n\n甲\tab\taa\n乙\tab\n甲乙\ta=b\nNOSYMBOL\tca\n甲\tabc\n"),
            std::string::npos)
      << out.text;
  EXPECT_TRUE(NamedAt(report, "begins with #", 11));
  EXPECT_TRUE(NamedAt(report, "ce2=n71+p11", 0));
  EXPECT_TRUE(NamedAt(report, "ce2=p10+p11", 0));
  ImportReport back;
  // Throws if the reader asks for another dictionary, so the exported text must be complete by
  // itself.
  const RimeTableLoader none = [](const std::string&) -> RimeFile { throw Error("none"); };
  const ForeignTable table = ParseRimeDictionary(out.text, "t.dict.yaml", none, back);
  EXPECT_EQ(table.name, "例=表");
  // Follows from "sort: original": entries sharing a code, as 甲 and 乙 do, stay in the order they
  // are written.
  EXPECT_FALSE(table.orderByWeight);
  EXPECT_EQ(table.ruleLines, (std::vector<std::string>{"ce2=p11+p12+p21+p22", "ca3=p11+p21+n11"}));
  EXPECT_EQ(Texts(table),
            (std::vector<std::string>{"甲 ab", "乙 ab", "甲乙 a=b", "NOSYMBOL ca", "甲 abc"}));
  ASSERT_EQ(table.stems.size(), 1u);
  EXPECT_TRUE(back.notes().empty());
}

}  // namespace
}  // namespace mbgen
