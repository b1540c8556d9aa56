// The lint of `mbgen check --lines`: one line of each kind.
#include "compiler/LintTextBlock.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "compiler/InitModel.h"
#include "compiler/ScanNotes.h"
#include "compiler/ScanTextBlock.h"
#include "source/Description.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"
#include "support/ThreadFixtures.h"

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

// The remedy is a value for the face to word: the core's message names no command.
TEST(LintTextBlock, AControlCharacterInAWordCarriesItsFix) {
  const std::u16string source = test::SourceText({u"Name=例", u"MaxCodes=4", u"UsedCodes=abc",
                                                  u"WildChar=z", u"NumRules=0", u"[Text]", u"一a",
                                                  u"中\x7F"
                                                  u"b"});
  const Description d = ReadDescriptionFromUnits(source, "t.txt");
  ASSERT_TRUE(d.convertible());
  const std::vector<LineDiagnostic> found = LintTextBlock(source, d.settings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 8u);
  EXPECT_EQ(found[0].severity, Severity::Warning);
  EXPECT_EQ(found[0].message,
            "the line holds the control character '\\u007F': the table keeps it, and no "
            "framework shows it as a character");
  EXPECT_EQ(found[0].fix, SourceFix::DropControlWords);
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

// A character whose lines leave a stored word-formation code that is none of its codes:
// the lint names it at its last line with the fix, and a compile's notes name the first
// such character and count the others, on one thread or many.
TEST(LintTextBlock, NamesACharacterWhoseStoredCodeIsNoneOfItsCodes) {
  struct Case {
    std::vector<std::u16string_view> lines;
    std::vector<std::string> says;  // the lint's warnings of that kind, in order
  };
  const std::vector<Case> cases{
      {{u"不gi", u"不gii", u"不i"},
       {"line 9: the word-formation code of '不' will be 'iii', none of its codes ('gi', "
        "'gii', 'i'): a later line writes over the first units of an earlier one; give its "
        "last line a second code, as in '不i gii'"}},
      // Short codes that begin the full one, or a full one last, leave a code it has.
      {{u"工aaaa", u"工a", u"工aa"}, {}},
      {{u"下x", u"下had"}, {}},
      // A second code on the last line fixes it; on the first, a later line mixes again.
      {{u"下had", u"下x had"}, {}},
      {{u"下had had", u"下x"},
       {"line 8: the word-formation code of '下' will be 'xad', none of its codes ('had', "
        "'had', 'x')"}},
      // Of a character with many lines the first eight codes are named, the rest counted.
      {{u"下had", u"下x", u"下had", u"下x", u"下had", u"下x", u"下had", u"下x", u"下had", u"下x"},
       {"line 16: the word-formation code of '下' will be 'xad', none of its codes ('had', "
        "'x', 'had', 'x', 'had', 'x', 'had', 'x' and 2 more): "}},
      // Runs of lines that write the same are logged once with their count: each line of a
      // run still counts, and a run may end, or be cut into pieces, anywhere.
      {{u"下had", u"下had", u"下had", u"下x", u"下x"},
       {"line 11: the word-formation code of '下' will be 'xad', none of its codes ('had', "
        "'had', 'had', 'x', 'x')"}},
      {{u"下x", u"下had", u"下had"}, {}},
      {{u"下x had", u"下x had", u"下x"},
       {"line 9: the word-formation code of '下' will be 'xad', none of its codes ('x', 'had', "
        "'x', 'had', 'x')"}},
      {{u"下had", u"下x", u"下x", u"下x", u"下x", u"下x", u"下x", u"下x", u"下x", u"下x"},
       {"line 16: the word-formation code of '下' will be 'xad', none of its codes ('had', "
        "'x', 'x', 'x', 'x', 'x', 'x', 'x' and 2 more): "}},
      // After the first key error a compile files nothing: nor does the lint follow it.
      {{u"下had", u"中Zz", u"下x"}, {}},
      {{u"下had", u"下x", u"上ab", u"上c"},
       {"line 8: the word-formation code of '下' will be 'xad'",
        "line 10: the word-formation code of '上' will be 'cb'"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string_view> all{u"Name=例",    u"MaxCodes=4", u"UsedCodes=abcdghix",
                                         u"WildChar=z", u"NumRules=0", u"[Text]"};
    all.insert(all.end(), c.lines.begin(), c.lines.end());
    const std::u16string source = test::SourceText(all);
    SCOPED_TRACE(Utf8FromUtf16(source));
    const Description d = ReadDescriptionFromUnits(source, "t.txt");
    ASSERT_TRUE(d.convertible()) << d.message;
    std::vector<std::string> said;
    for (const LineDiagnostic& found : LintTextBlock(source, d.settings)) {
      if (found.message.find("word-formation code of") != std::string::npos)
        said.push_back("line " + std::to_string(found.line) + ": " + found.message);
    }
    ASSERT_EQ(said.size(), c.says.size()) << ::testing::PrintToString(said);
    for (std::size_t i = 0; i < said.size(); ++i) {
      EXPECT_TRUE(said[i].starts_with(c.says[i])) << said[i];
    }
    for (std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
      TSourceSettings settings = d.settings;
      Tmbstruct model;
      InitModel(model, settings, d.name, d.wildcardText, false);
      test::RecordingHost host;
      const ScanResult scan =
          ScanTextBlock(source, settings, model, host, test::ThreadsForEveryUnit(threads));
      EXPECT_EQ(scan.mixedFormationCodes.count, said.size());
      std::string notes;
      bool listed = false;
      for (const SourceNote& note : ScanNotes(scan, model.EntryCount)) {
        notes += note.text;
        listed = listed || note.fix == SourceFix::ListLines;
      }
      if (said.empty()) {
        EXPECT_EQ(notes.find("word-formation code"), std::string::npos) << notes;
      } else {
        // The first, as the lint says it, and the count of the others, which the lint lists.
        EXPECT_NE(notes.find(said[0].substr(said[0].find(": ") + 2)), std::string::npos) << notes;
        EXPECT_EQ(listed, said.size() > 1);
        if (said.size() > 1) {
          EXPECT_NE(notes.find("; the same holds for 1 more character"), std::string::npos)
              << notes;
        }
      }
    }
  }
}

}  // namespace
}  // namespace mbgen
