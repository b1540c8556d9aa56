// What the description reader says about a source beside its verdict: the notes that
// explain a refusal, or that warn of what a convertible source does not do as it seems to.
#include <gtest/gtest.h>

#include "source/Description.h"
#include "source/FailedCheckText.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

using test::SourceText;

struct NoteCase {
  const char* what;
  std::u16string source;
  Verdict verdict;
  std::vector<SourceNote> notes;
};

void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.what;
}

// A good description with one line replaced, then the entries.
std::u16string With(std::u16string_view from, std::u16string_view to) {
  std::u16string text(1, u'\xFEFF');
  for (std::u16string_view line : {u"Name=例", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                   u"NumRules=0", u"[Text]", u"一a"}) {
    text += (line == from ? to : line);
    text += u"\r\n";
  }
  return text;
}

const std::vector<NoteCase>& Cases() {
  static const std::vector<NoteCase> cases = {
      {"a good source has none", With(u"", u""), Verdict::Convertible, {}},
      {"a name in another case, in a source that is still convertible",
       With(u"Name=例", u"name=例"),
       Verdict::Convertible,
       {{1, "Name= is missing (keys are case-sensitive): this line reads 'name=例'"}}},
      {"a key after a blank",
       With(u"UsedCodes=ab", u" UsedCodes=ab"),
       Verdict::SomeError,
       {{3, "UsedCodes= is missing (keys are case-sensitive): this line reads ' UsedCodes=ab'"}}},
      {"a missing wildcard key",
       With(u"WildChar=z", u""),
       Verdict::SomeError,
       {{0, "WildChar= is missing (keys are case-sensitive)"}}},
      {"a value read as a rule line after a second key",
       With(u"Name=例", u"Name=MaxCodes=ce"),
       Verdict::SomeError,
       {{1,
         "Name=MaxCodes=ce was read as a rule line because its value begins with 'ce', so it "
         "sets no MaxCodes= value"}}},
      {"a line feed inside a value of a source that is otherwise right",
       With(u"Name=例", u"Name=例\n"),
       Verdict::Convertible,
       {{1,
         "the description holds a line feed (LF) that ends no line: lines end with CR LF, so "
         "what follows it runs on in the same line, as in a source saved with LF line ends",
         SourceFix::WriteWithCrLf}}},
      {"no [Text] line and nothing after the description",
       SourceText({u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0"}),
       Verdict::Convertible,
       {{0,
         "no [Text] line begins before unit 400, and the description runs to the end of "
         "the file: the table gets no entries"}}},
      {"UTF-16BE",
       u"\xFFFE",
       Verdict::FormatError,
       {{0,
         "the file does not begin with the bytes FF FE, so it is not UTF-16LE text with a "
         "byte-order mark: it begins with FE FF, the mark of UTF-16BE text"},
        {0, "for UTF-8 or UTF-16BE text", SourceFix::WriteAsSource}}},
  };
  return cases;
}

class Notes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(Notes, ExplainTheVerdictOrWarn) {
  const NoteCase& c = GetParam();
  const Description d = ReadDescriptionFromUnits(c.source, "t.txt");
  EXPECT_EQ(d.verdict, c.verdict) << d.message;
  EXPECT_EQ(d.notes, c.notes);
  // Whatever the notes, the message of the verdict stays as it is.
  if (c.verdict == Verdict::SomeError) {
    EXPECT_EQ(d.message, "MB has someError");
  }
  if (c.verdict == Verdict::FormatError) {
    EXPECT_EQ(d.message, "格式错误");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, Notes, ::testing::ValuesIn(Cases()));

// A source too short to hold one unit: the message says what a source is, and the fix is
// to write one.
TEST(ReadDescription, AFileWithoutOneUnitIsUnreadableWithTheFixOfWritingASource) {
  const Description d = ReadDescriptionFromUnits(u"", "t.txt");
  EXPECT_EQ(d.verdict, Verdict::IoError);
  EXPECT_EQ(d.message,
            "cannot read: the file holds no complete 16-bit unit; a source is UTF-16LE text that "
            "begins with the bytes FF FE");
  EXPECT_EQ(d.messageFix, SourceFix::WriteAsSource);
  EXPECT_EQ(ReadDescriptionFromUnits(With(u"", u""), "t.txt").messageFix, SourceFix::None);
}

}  // namespace
}  // namespace mbgen
