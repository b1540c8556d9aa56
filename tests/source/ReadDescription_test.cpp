/*
 * Checks the whole reading of a description, from units or a file to the verdict, the message, the
 * failed checks and the settings. Most tests take the lines of the worked example, replace one
 * with With, and pass the result through Read, which joins the lines into a source and hands over
 * any earlier settings. Kinds then reduces the failures to their kinds, in order. The other tests
 * cover files on disk, the limits of size and length, and what a refused source leaves in the
 * settings.
 */
#include "source/ReadDescription.h"

#include <gtest/gtest.h>

#include "source/Description.h"
#include "source/FailedCheckText.h"
#include "support/Fixtures.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using test::SourceText;

// A description that passes every check; tests change one line of it.
std::vector<std::u16string> GoodLines() {
  return {test::kSourceExampleLines.begin(), test::kSourceExampleLines.end()};
}

std::u16string Join(const std::vector<std::u16string>& lines) {
  std::u16string text(1, u'\xFEFF');
  for (const auto& l : lines) text += l + u"\r\n";
  return text;
}

// `earlier` stands for the settings of a previous read: the new read starts from them, and a value
// whose check fails keeps what they hold.
Description Read(const std::vector<std::u16string>& lines, const TSourceSettings& earlier = {}) {
  return ReadDescriptionFromUnits(Join(lines), "dir/table.txt", earlier);
}

// Replaces every line that starts with `key`. When none does, the lines come back unchanged, so a
// mistyped key would test the good source without any warning.
std::vector<std::u16string> With(std::u16string_view key, std::u16string_view line) {
  std::vector<std::u16string> lines = GoodLines();
  for (auto& l : lines) {
    if (l.starts_with(key)) l = line;
  }
  return lines;
}

// Keeps the order in which the checks reported, so the comparisons in the tests fix that order
// too.
std::vector<CheckFailure> Kinds(const Description& d) {
  std::vector<CheckFailure> kinds;
  for (const auto& f : d.failedChecks) kinds.push_back(f.kind);
  return kinds;
}

TEST(ReadDescription, AGoodSourceIsConvertible) {
  const Description d = Read(GoodLines());
  EXPECT_EQ(d.verdict, Verdict::Convertible);
  EXPECT_TRUE(d.failedChecks.empty());
  EXPECT_EQ(d.outputPath, "dir/table.mb");
  EXPECT_EQ(d.settings.KeyCount, 26);
  EXPECT_EQ(d.settings.MaxCodes, 4);
  EXPECT_EQ(d.settings.RuleCount, 2);
  EXPECT_TRUE(d.settings.SmallSource);
  // The text block begins at the unit after the "[Text]" line.
  const std::u16string text = Join(GoodLines());
  // The 8 units are the six of "[Text]" and its CR LF.
  EXPECT_EQ(static_cast<std::size_t>(d.settings.TextStart), text.find(u"[Text]\r\n") + 8);
  EXPECT_EQ(d.settings.RuleTable[0][0], 0x00040200u);
  EXPECT_EQ(d.settings.RuleTable[1][0], 0x00040401u);
}

TEST(ReadDescription, RejectsAFileWithoutTheByteOrderMark) {
  // The second string needs its length of 4 given, since a plain literal would end at the NUL
  // byte.
  for (std::string bytes : {std::string("\xEF\xBB\xBFName=x\r\n"), std::string("\xFE\xFF\0N", 4)}) {
    const Description d = ReadDescriptionFromUnits(
        std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2), "x.txt");
    EXPECT_EQ(d.verdict, Verdict::FormatError);
    EXPECT_EQ(d.message, "格式错误");
    // TextStart is set to the unit after the mark even though the source is refused and no
    // description was read.
    EXPECT_EQ(d.settings.TextStart, 1);
    EXPECT_FALSE(d.descriptionRead);
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(d.outputPath.empty());
  }
}

TEST(ReadDescription, ReportsFilesThatCannotBeRead) {
  test::TempDir dir;
  test::WriteFile(dir / "empty.txt", "");
  test::WriteFile(dir / "one.txt", "\xFF");
  // Four ways to have no unit to read: no file, no bytes, a single byte where a unit takes two,
  // and a directory.
  for (const std::filesystem::path& path :
       {dir / "missing.txt", dir / "empty.txt", dir / "one.txt", dir.path()}) {
    const Description d = ReadDescription(path.string());
    EXPECT_EQ(d.verdict, Verdict::IoError) << path;
    EXPECT_FALSE(d.message.empty()) << path;
    EXPECT_FALSE(d.convertible());
  }
}

TEST(ReadDescription, ReadsAFileFromDisk) {
  test::TempDir dir;
  test::WriteFile(dir / "t.txt", test::BytesOf(Join(GoodLines())));
  const Description d = ReadDescription((dir / "t.txt").string());
  EXPECT_EQ(d.verdict, Verdict::Convertible);
  EXPECT_EQ(d.outputPath, (dir / "t.mb").string());
}

TEST(ReadDescription, ALineBegunEarlyIsReadToItsEndHoweverFarItRuns) {
  // The first part of a file is read first; a line that runs past it must still be whole.
  test::TempDir dir;
  std::vector<std::u16string> lines = GoodLines();
  // Placed first, the long line begins at unit 1 and is read whole. The next line begins far
  // beyond unit 400, so none of the good lines is read after it.
  lines.insert(lines.begin(), u"Name=" + std::u16string(70000, u'n'));
  const std::u16string text = Join(lines);
  test::WriteFile(dir / "t.txt", test::BytesOf(text));
  const Description fromDisk = ReadDescription((dir / "t.txt").string());
  const Description inMemory = ReadDescriptionFromUnits(text, (dir / "t.txt").string());
  EXPECT_EQ(fromDisk.name.size(), 70000u);
  EXPECT_EQ(fromDisk.settings.TextStart, inMemory.settings.TextStart);
  // The mark, "Name=", the 70000 units of the value and the CR LF, which makes 70008. No [Text]
  // line was reached, so this is where the reading stopped.
  EXPECT_EQ(fromDisk.settings.TextStart, 1 + 5 + 70000 + 2);
  EXPECT_EQ(fromDisk.sourceUnits, text.size());
  EXPECT_EQ(fromDisk.verdict, inMemory.verdict);
}

TEST(ReadDescription, SmallSourceEndsAt85584Units) {
  for (std::size_t units : {85583u, 85584u}) {
    std::u16string text = Join(GoodLines());
    // Padding after the [Text] line changes the size of the source but nothing in its description.
    text.resize(units, u'x');
    EXPECT_EQ(ReadDescriptionFromUnits(text, "t.txt").settings.SmallSource, units == 85583);
  }
  // From disk, where only the first part of a large file is read for the description.
  test::TempDir dir;
  std::u16string text = Join(GoodLines());
  text.resize(100000, u'x');
  test::WriteFile(dir / "t.txt", test::BytesOf(text));
  const Description d = ReadDescription((dir / "t.txt").string());
  EXPECT_FALSE(d.settings.SmallSource);
  // The count covers the whole file, not just the part read for the description.
  EXPECT_EQ(d.sourceUnits, 100000u);
}

TEST(ReadDescription, NormalisesTheKeySetAndMapsItsKeys) {
  const Description d = Read(With(u"UsedCodes=", u"UsedCodes=cbacba"));
  // A key set that passes is sorted and loses its duplicates, and its text is replaced by the
  // result.
  EXPECT_EQ(d.keySetText, u"abc");
  EXPECT_EQ(d.settings.KeyCount, 3);
  // Indices begin at 1, because 0 in KeyIndexMap means that the character is no key.
  EXPECT_EQ(d.settings.KeyChars[1], u'a');
  EXPECT_EQ(d.settings.KeyChars[3], u'c');
  std::array<std::uint8_t, 128> expected{};
  expected['a'] = 1;
  expected['b'] = 2;
  expected['c'] = 3;
  EXPECT_EQ(d.settings.KeyIndexMap, expected);

  // Indices follow ascending character codes: a;1 gives 1;a.
  const Description mixed = Read(With(u"UsedCodes=", u"UsedCodes=a;1"));
  EXPECT_EQ(mixed.keySetText, u"1;a");
  EXPECT_EQ(mixed.settings.KeyIndexMap['1'], 1);
  EXPECT_EQ(mixed.settings.KeyIndexMap[';'], 2);
  EXPECT_EQ(mixed.settings.KeyIndexMap['a'], 3);
}

TEST(ReadDescription, ASecondReadLeavesOnlyItsOwnKeysMapped) {
  const Description first = Read(GoodLines());
  // Starts from settings with 26 keys mapped. If the map were not cleared first, the 23 letters
  // outside abc would keep their old indices and the count would be 26.
  const Description second = Read(With(u"UsedCodes=", u"UsedCodes=abc"), first.settings);
  int mapped = 0;
  for (std::uint8_t index : second.settings.KeyIndexMap) mapped += index != 0;
  EXPECT_EQ(mapped, 3);
}

struct RejectCase {
  const char* what;
  // Selects the line of the good description to replace; With matches it as a prefix.
  std::u16string key;
  std::u16string line;
  // The complete list: a further failure fails the test as much as a missing one.
  std::vector<CheckFailure> failures;
};

class Rejections : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Rejections, DisableConvertWithSomeError) {
  const RejectCase& c = GetParam();
  const Description d = Read(With(c.key, c.line));
  EXPECT_EQ(d.verdict, Verdict::SomeError) << c.what;
  EXPECT_EQ(d.message, "MB has someError");
  EXPECT_EQ(Kinds(d), c.failures) << c.what;
}

// Each case is built to break one rule and pass the checks before it. The nine elements make 4 + 9
// * 3 + 8 = 39 characters, 3 more than a multiple of 4, so the line passes the length check and
// fails on its element count. The replaced rule lines still begin with ce or ca, so they still
// count as rules and NumRules=2 keeps matching.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rejections,
    ::testing::Values(
        RejectCase{"49 characters, even with few distinct",
                   u"UsedCodes=",
                   u"UsedCodes=" + std::u16string(49, u'a'),
                   {CheckFailure::KeySetTooLong}},
        RejectCase{"an empty key set", u"UsedCodes=", u"UsedCodes=", {CheckFailure::KeySetEmpty}},
        RejectCase{"a capital letter",
                   u"UsedCodes=",
                   u"UsedCodes=abC",
                   {CheckFailure::KeySetBadCharacter}},
        RejectCase{"a blank", u"UsedCodes=", u"UsedCodes=a b", {CheckFailure::KeySetBadCharacter}},
        RejectCase{"a non-ASCII character",
                   u"UsedCodes=",
                   u"UsedCodes=ab中",
                   {CheckFailure::KeySetBadCharacter}},
        RejectCase{"a maximum code length of 13",
                   u"MaxCodes=",
                   u"MaxCodes=13",
                   {CheckFailure::MaxCodesTooLarge}},
        RejectCase{"no NumRules line", u"NumRules=", u"; none", {CheckFailure::RuleCountMismatch}},
        RejectCase{"NumRules not the count",
                   u"NumRules=",
                   u"NumRules=3",
                   {CheckFailure::RuleCountMismatch}},
        RejectCase{"a rule line of 3 characters", u"ce2=", u"ce2", {CheckFailure::RuleTooShort}},
        RejectCase{"a length not 3 more than a multiple of 4",
                   u"ce2=",
                   u"ce2=p11+p1",
                   {CheckFailure::RuleLengthNotValid}},
        RejectCase{"a rule digit of 9", u"ce2=", u"ca9=p11", {CheckFailure::RuleDigitNotValid}},
        RejectCase{"nine elements",
                   u"ce2=",
                   u"ce2=p11+p12+p21+p22+p31+p32+p41+p42+p51",
                   {CheckFailure::RuleTooManyElements}},
        RejectCase{"an element letter q", u"ce2=", u"ce2=q11", {CheckFailure::RuleElementLetter}},
        RejectCase{"an element digit 9", u"ce2=", u"ce2=p19", {CheckFailure::RuleElementDigit}}),
    [](const auto& p) { return test::CaseName(p.param.what); });

TEST(ReadDescription, KeySetOfExactly48IsAccepted) {
  const std::u16string keys = u"',-./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz";
  ASSERT_EQ(keys.size(), 47u);
  // The repeated a brings the written text to 48 characters, the most allowed, since the length is
  // checked before duplicates are dropped. KeyCount then comes to 47.
  const Description d = Read(With(u"UsedCodes=", u"UsedCodes=" + keys + u"a"));
  EXPECT_EQ(d.verdict, Verdict::Convertible);
  EXPECT_EQ(d.settings.KeyCount, 47);
}

// The characters beside the key characters in ASCII, and the ends of the range: none is a key.
TEST(ReadDescription, CharactersBesideTheKeyCharactersAreRefused) {
  // Many sit right next to a key: & is one below the apostrophe, and : lies between 9 and the
  // semicolon. Unit 0x80 is the first that has no place in the 128 entries of KeyIndexMap.
  for (char16_t c : std::u16string_view(u"\x01!&()+:<>?@AZ^_{|}~\x7F\x80")) {
    const Description d = Read(With(u"UsedCodes=", u"UsedCodes=ab" + std::u16string(1, c)));
    EXPECT_EQ(Kinds(d), std::vector<CheckFailure>{CheckFailure::KeySetBadCharacter})
        << "unit " << static_cast<int>(c);
  }
}

TEST(ReadDescription, ARejectedKeySetKeepsItsTextAsWritten) {
  const std::u16string written(49, u'b');
  // The text stays 49 units long and is not reduced to a single b, as an accepted set would be.
  EXPECT_EQ(Read(With(u"UsedCodes=", u"UsedCodes=" + written)).keySetText, written);
}

TEST(ReadDescription, EveryCheckRunsAndFailedOnesKeepEarlierValues) {
  // Values that the description below could not produce, so finding them afterwards shows that the
  // failed checks stored nothing.
  TSourceSettings earlier;
  earlier.KeyCount = 7;
  earlier.MaxCodes = 9;
  std::vector<std::u16string> lines = With(u"UsedCodes=", u"UsedCodes=A");
  for (auto& l : lines) {
    if (l.starts_with(u"MaxCodes=")) l = u"MaxCodes=13";
    if (l.starts_with(u"NumRules=")) l = u"NumRules=5";
  }
  const Description d = Read(lines, earlier);
  EXPECT_EQ(Kinds(d), (std::vector<CheckFailure>{CheckFailure::KeySetBadCharacter,
                                                 CheckFailure::MaxCodesTooLarge,
                                                 CheckFailure::RuleCountMismatch}));
  EXPECT_EQ(d.settings.KeyCount, 7);
  EXPECT_EQ(d.settings.MaxCodes, 9);
  // The rules are not parsed once a check has failed.
  EXPECT_EQ(d.settings.RuleTable, earlier.RuleTable);
}

TEST(ReadDescription, MaxCodesThatIsNotANumberEndsTheRead) {
  // Nothing, a word, a sign, a leading blank, and a number too large for 32 bits: each is refused
  // as a number before its size could matter.
  for (std::u16string value : {u"", u"four", u"-1", u" 4", u"99999999999"}) {
    const Description d = Read(With(u"MaxCodes=", u"MaxCodes=" + value));
    EXPECT_EQ(d.verdict, Verdict::InvalidNumber);
    EXPECT_NE(d.message.find("'"), std::string::npos);
    // A value that is no number gets its own verdict and message and is not listed among the
    // failed checks, unlike 13, which is a number but too large.
    EXPECT_EQ(d.message.find("someError"), std::string::npos);
  }
  EXPECT_EQ(Read(With(u"MaxCodes=", u"MaxCodes=four")).message,
            "'four' is not a valid integer value");
  // The accepted range includes both ends, 0 and 12.
  EXPECT_EQ(Read(With(u"MaxCodes=", u"MaxCodes=12")).settings.MaxCodes, 12);
  EXPECT_EQ(Read(With(u"MaxCodes=", u"MaxCodes=0")).settings.MaxCodes, 0);
}

TEST(ReadDescription, RuleCountCases) {
  std::vector<std::u16string> none = {u"UsedCodes=abc", u"MaxCodes=4", u"WildChar=z", u"NumRules=0",
                                      u"[Text]"};
  Description d = Read(none);
  EXPECT_EQ(d.verdict, Verdict::Convertible);
  EXPECT_EQ(d.settings.RuleCount, 0);

  // Only the first character counts: NumRules=12 passes with one rule line.
  d = Read({u"UsedCodes=abc", u"MaxCodes=4", u"WildChar=z", u"NumRules=12", u"ce2=p11", u"[Text]"});
  EXPECT_EQ(d.verdict, Verdict::Convertible);
  EXPECT_EQ(d.settings.RuleCount, 1);

  std::vector<std::u16string> seven = {u"UsedCodes=abc", u"MaxCodes=4", u"WildChar=z",
                                       u"NumRules=7"};
  // Seven lines agree with NumRules=7, so the count check passes and only the limit on rule lines
  // is left to fail.
  for (int i = 0; i < 7; ++i) seven.push_back(u"ce2=p11");
  seven.push_back(u"[Text]");
  d = Read(seven);
  EXPECT_EQ(Kinds(d), std::vector<CheckFailure>{CheckFailure::TooManyRuleLines});
}

TEST(ReadDescription, FailedChecksAreDescribedInWords) {
  const Description d = Read(With(u"ce2=", u"ce2=q11"));
  ASSERT_EQ(d.failedChecks.size(), 1u);
  EXPECT_EQ(DescribeFailedCheck(d.failedChecks[0]), "rule line 1, element 1: 'q' is not p or n");
}

}  // namespace
}  // namespace mbgen
