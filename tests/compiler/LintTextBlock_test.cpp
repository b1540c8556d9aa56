// The lint of `mbgen check --lines`: one line of each kind.
#include "compiler/LintTextBlock.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "source/Description.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

using Severity = LineDiagnostic::Severity;

struct Expected {
  std::size_t line;
  Severity severity;
  std::string says;
};

TEST(LintTextBlock, SaysWhatBecomesOfEachLineThatIsNotSimplyFiled) {
  std::u16string source = test::SourceText({
      u"Name=例",
      u"MaxCodes=4",
      u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
      u"WildChar=z",
      u"NumRules=0",
      u"[Text]",
      u"一a aaaa",                        // 7: filed as it stands
      u"",                                // 8: empty: nothing to say
      u"中国 zg",                         // 9
      u"中国",                            // 10
      u"ab",                              // 11
      u"中国abcde",                       // 12
      u"上aB",                            // 13
      std::u16string(20, u'不') + u"ab",  // 14
      u"中abcdefghijklmnop国",            // 15
      u"中a abcdef",                      // 16
      u"中国zg xyz",                      // 17
      u"一a aaaa",                        // 18
      u"中Zg",                            // 19
      u"下Zb",                            // 20
      u"中\n国zg",                        // 21
  });
  source += u"七b";  // 22, without CR LF
  const Description d = ReadDescriptionFromUnits(source, "t.txt");
  ASSERT_TRUE(d.convertible());

  const std::vector<Expected> expected{
      {9, Severity::Warning, "dropped: a space stands before the code"},
      {10, Severity::Warning, "dropped: it has no code"},
      {11, Severity::Warning, "dropped: it has no word (it begins with the code unit 'a')"},
      {12, Severity::Warning, "'abcde' has 5 units, more than the maximum code length 4"},
      {13, Severity::Warning, "'B', is not a key: the entry is filed without a second key"},
      {14, Severity::Warning,
       "the word is cut at 15 units: '" + Utf8FromUtf16(std::u16string(15, u'不')) + "' is kept"},
      {15, Severity::Warning, "more than the maximum code length 4"},
      {15, Severity::Warning, "the code is cut"},
      {16, Severity::Warning, "the second code 'abcdef' has 6 units; only the first 4 are stored"},
      {17, Severity::Warning, "the second code 'xyz' is not stored"},
      {18, Severity::Warning, "the entry '一' 'a' repeats line 7"},
      {19, Severity::Error,
       "begins with 'Z', which is not a key (码表中的码元越界 addr1); the "
       "compiler stops at this line"},
      {20, Severity::Error, "begins with 'Z', which is not a key (码表中的码元越界 addr1)"},
      {21, Severity::Warning, "a line feed that does not end it"},
      {22, Severity::Warning, "dropped: it has no code"},
      {22, Severity::Warning, "does not end with CR LF: its last unit, 'b', is never read"},
  };
  const std::vector<LineDiagnostic> found = LintTextBlock(source, d.settings);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(found[i].line, expected[i].line) << found[i].message;
    EXPECT_EQ(found[i].severity, expected[i].severity) << found[i].message;
    EXPECT_NE(found[i].message.find(expected[i].says), std::string::npos)
        << "line " << found[i].line << ": " << found[i].message;
    // Only the line feed has a fix: writing the source again with CR LF.
    EXPECT_EQ(found[i].fix, found[i].line == 21 ? SourceFix::WriteWithCrLf : SourceFix::None)
        << "line " << found[i].line;
  }
  // Only the first key error stops the compiler.
  EXPECT_EQ(found[12].message.find("stops"), std::string::npos);
}

TEST(LintTextBlock, CountsLinesAsTheReaderDoesAfterALongDescription) {
  // No "[Text]" line before unit 400: the text block begins at the first line that
  // begins at unit 400 or later, and the numbers still count from the top of the file.
  std::vector<std::u16string> lines{u"Name=例", u"MaxCodes=4", u"UsedCodes=abc", u"WildChar=z",
                                    u"NumRules=0"};
  for (int i = 0; i < 60; ++i) lines.push_back(u"注释注释");  // 6 units a line
  lines.push_back(u"中国 zg");
  std::u16string source(1, u'\xFEFF');
  for (const std::u16string& line : lines) source += line + u"\r\n";
  const Description d = ReadDescriptionFromUnits(source, "t.txt");
  ASSERT_TRUE(d.convertible());
  const std::vector<LineDiagnostic> found = LintTextBlock(source, d.settings);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.back().line, 66u);
  EXPECT_NE(found.back().message.find("space stands before the code"), std::string::npos);
}

}  // namespace
}  // namespace mbgen
