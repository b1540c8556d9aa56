/*
 * Checks how ReadDescriptionBlock splits the head of a source into its raw values: the text after
 * each key, the rule lines, and the unit where the entries begin. Sources are built in memory,
 * through SourceText or as literal units where the line ends themselves matter. A table of
 * LineCase values drives one parameterised test for the line rules, while single tests cover the
 * unit 400 limit, textStart, NumRules and MaxElement. The maximum code length and the rule count
 * are compared as text, not as numbers.
 */
#include "source/DescriptionBlock.h"

#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using test::SourceText;

TEST(DescriptionBlock, ReadsEveryKeyOfTheExample) {
  const std::u16string text = test::SourceExample();
  const DescriptionBlock b = ReadDescriptionBlock(text);
  EXPECT_EQ(b.name, u"示例");
  EXPECT_EQ(b.maxCodesText, u"4");
  EXPECT_EQ(b.maxElement, MaxElementChoice::Single);
  EXPECT_EQ(b.keySetText, u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(b.wildcardText, u"z");
  EXPECT_EQ(b.ruleCountCaption, u"2");
  EXPECT_EQ(b.ruleLines,
            (std::vector<std::u16string>{u"ce2=p11+p12+p21+p22", u"ca4=p11+p21+p31+n11"}));
  EXPECT_TRUE(b.textLineFound);
  // textStart counts units from the start of the source with the byte-order mark included, so it
  // indexes `text` directly.
  EXPECT_EQ(text.substr(b.textStart, 3), u"甲a ");
}

struct LineCase {
  // CaseName turns this into the name of the test, and gtest needs those names to differ within a
  // suite.
  const char* what;
  std::u16string text;  // the whole source, byte-order mark included
  std::u16string name;
  std::u16string maxCodes;
  std::u16string keys;
  std::u16string wildcard;
  std::vector<std::u16string> rules;
  // False when the block ended without a line that is exactly [Text]; the values read up to then
  // are still kept.
  bool textLineFound;
};

class DescriptionLines : public ::testing::TestWithParam<LineCase> {};

// Leaves out maxElement, ruleCountCaption and textStart, which the single tests check.
TEST_P(DescriptionLines, GiveTheirValues) {
  const LineCase& c = GetParam();
  const DescriptionBlock b = ReadDescriptionBlock(c.text);
  EXPECT_EQ(b.name, c.name);
  EXPECT_EQ(b.maxCodesText, c.maxCodes);
  EXPECT_EQ(b.keySetText, c.keys);
  EXPECT_EQ(b.wildcardText, c.wildcard);
  EXPECT_EQ(b.ruleLines, c.rules);
  EXPECT_EQ(b.textLineFound, c.textLineFound);
}

// After the source, a case lists name, maximum codes, keys, wildcard, rules and textLineFound. A
// value is examined again as if it were a line of its own: Name=MaxCodes=4 leaves the name empty
// and sets the maximum to 4, and Name=[Text] ends the block, so Name=late is not read. When no CR
// LF ends the last line, its final unit is lost, which is why WildChar=z gives an empty wildcard.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionLines,
    ::testing::Values(LineCase{"a value that begins with a key is cut there",
                               SourceText({u"Name=MaxCodes=4", u"[Text]"}),
                               u"",
                               u"4",
                               u"",
                               u"",
                               {},
                               true},
                      LineCase{"a value that begins with ce becomes a rule line",
                               SourceText({u"Name=cedar", u"[Text]"}),
                               u"",
                               u"",
                               u"",
                               u"",
                               {u"cedar"},
                               true},
                      LineCase{"keys are case-sensitive",
                               SourceText({u"name=x", u"Name=y", u"[Text]"}),
                               u"y",
                               u"",
                               u"",
                               u"",
                               {},
                               true},
                      LineCase{"a blank before a key hides it",
                               SourceText({u" Name=x", u"[Text]"}),
                               u"",
                               u"",
                               u"",
                               u"",
                               {},
                               true},
                      LineCase{"Name=[Text] ends the block",
                               SourceText({u"Name=[Text]", u"Name=late"}),
                               u"",
                               u"",
                               u"",
                               u"",
                               {},
                               true},
                      LineCase{"[Text] with a blank after it is an ordinary line",
                               SourceText({u"[Text] ", u"Name=after"}),
                               u"after",
                               u"",
                               u"",
                               u"",
                               {},
                               false},
                      LineCase{"the last of two key lines wins",
                               SourceText({u"UsedCodes=abc", u"UsedCodes=xyz", u"[Text]"}),
                               u"",
                               u"",
                               u"xyz",
                               u"",
                               {},
                               true},
                      LineCase{"LF-only line ends make one long line",
                               u"\xFEFFName=a\nMaxCodes=4\n[Text]\n",
                               u"a\nMaxCodes=4\n[Text]",
                               u"",
                               u"",
                               u"",
                               {},
                               false},
                      LineCase{"a CR not followed by LF stays in the value with the unit after it",
                               SourceText({u"Name=a\rb", u"[Text]"}),
                               u"a\rb",
                               u"",
                               u"",
                               u"",
                               {},
                               true},
                      LineCase{"the last unit of an unterminated file is not read",
                               u"\xFEFFName=n\r\nWildChar=z",
                               u"n",
                               u"",
                               u"",
                               u"",
                               {},
                               false},
                      LineCase{"comments and headings are ignored",
                               SourceText({u"[Description]", u"; comment", u"Name=n", u"[Text]"}),
                               u"n",
                               u"",
                               u"",
                               u"",
                               {},
                               true}),
    [](const auto& p) { return test::CaseName(p.param.what); });

// Pads a source with a comment line so that the next line begins at `unit`.
std::u16string LineAt(std::size_t unit) {
  std::u16string text(1, u'\xFEFF');
  text += u"Name=n\r\n";
  // The mark and the Name line take 1 + 8 = 9 units and the closing CR LF takes 2, so LineAt(399)
  // pads with 388 units. `unit` must be at least 11, or the unsigned subtraction wraps to a huge
  // length.
  text += std::u16string(unit - text.size() - 2, u'x');
  text += u"\r\n";
  return text;
}

TEST(DescriptionBlock, LinesBeginningAtUnit400OrLaterAreNeverRead) {
  std::u16string at399 = LineAt(399) + u"[Text]\r\n甲a\r\n";
  DescriptionBlock b = ReadDescriptionBlock(at399);
  EXPECT_TRUE(b.textLineFound);
  // "[Text]" with its CR LF is 8 units long, so the entries begin at unit 407, beyond the limit:
  // the limit applies to where a line begins, not to where it ends.
  EXPECT_EQ(b.textStart, 399u + 8u);

  std::u16string at400 = LineAt(400) + u"[Text]\r\n甲a\r\n";
  b = ReadDescriptionBlock(at400);
  EXPECT_FALSE(b.textLineFound);
  // Without a [Text] line, textStart is where the reading stopped, here the start of the line that
  // came too late.
  EXPECT_EQ(b.textStart, 400u);
  EXPECT_EQ(b.name, u"n");
}

TEST(DescriptionBlock, TextStartFollowsTheLfOfTheTextLine) {
  // The LF that ends "[Text]" is unit 120.
  std::u16string text = LineAt(113) + u"[Text]\r\n";
  // Guards the arithmetic of the fixture: [Text] fills units 113 to 118, the CR is 119 and the LF
  // is 120. A change to LineAt then fails here and not as a wrong textStart.
  ASSERT_EQ(text[120], u'\n');
  EXPECT_EQ(ReadDescriptionBlock(text).textStart, 121u);
}

TEST(DescriptionBlock, NumRulesKeepsItsFirstCharacterOnly) {
  EXPECT_EQ(ReadDescriptionBlock(SourceText({u"NumRules=12", u"[Text]"})).ruleCountCaption, u"1");
  // An empty value gives an empty caption, so the line end is not taken for its first character.
  EXPECT_EQ(ReadDescriptionBlock(SourceText({u"NumRules=", u"[Text]"})).ruleCountCaption, u"");
}

TEST(DescriptionBlock, MaxElementTicksOnlyForOneOrTwo) {
  EXPECT_EQ(ReadDescriptionBlock(SourceText({u"MaxElement=2", u"[Text]"})).maxElement,
            MaxElementChoice::Multiple);
  // A value other than 1 or 2 changes nothing, so 2 followed by 3 stays Multiple. This differs
  // from the text keys, where the later line replaces the earlier one.
  EXPECT_EQ(
      ReadDescriptionBlock(SourceText({u"MaxElement=2", u"MaxElement=3", u"[Text]"})).maxElement,
      MaxElementChoice::Multiple);
  EXPECT_EQ(ReadDescriptionBlock(SourceText({u"MaxElement=3", u"[Text]"})).maxElement,
            MaxElementChoice::None);
}

}  // namespace
}  // namespace mbgen
