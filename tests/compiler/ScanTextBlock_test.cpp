#include "compiler/ScanTextBlock.h"

#include <gtest/gtest.h>

#include "base/Error.h"
#include "compiler/EntryNumbers.h"
#include "compiler/LintTextBlock.h"
#include "compiler/OrderBuckets.h"
#include "compiler/ScanNotes.h"
#include "source/ReadDescription.h"
#include "support/Scan.h"
#include "support/ThreadFixtures.h"

namespace mbgen {
namespace {

using test::Records;
using test::ScanEntries;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

constexpr std::size_t kA = 1, kB = 2, kG = 7, kZ = 26;

TEST(ScanTextBlock, FilesOneEntryWithEveryCountAndOffset) {
  const auto s = ScanEntries(u"一a\r\n");
  const Tmbstruct& m = s.model;
  EXPECT_EQ(m.EntryCount, 1u);
  EXPECT_EQ(std::u16string_view(m.Bucket(kA, 0)), (std::u16string{1, u'a', 1, u'一'}));
  EXPECT_EQ(m.BucketCount(kA, 0), 1u);
  for (std::size_t j = 1; j <= 27; ++j) EXPECT_EQ(m.RowOffset(kA, j), 8u) << j;
  for (std::size_t i = 2; i <= 26; ++i) EXPECT_EQ(m.RowOffset(i, 0), 8u) << i;
  EXPECT_EQ(m.MaxRowSize, 8u);
  EXPECT_EQ(m.Sections[7].Size, 8u);
  EXPECT_EQ(m.Sections[7].Sum, 7 + m.Sections[7].Offset + 8);
  EXPECT_EQ(m.FormationCode(593, 1), u'a');
  EXPECT_EQ(m.FormationCode(593, 2), 0);
  EXPECT_EQ(s.host->count(), 1);
  EXPECT_EQ(s.scan.end, ScanResult::End::EndOfData);
}

TEST(ScanTextBlock, FilesByFirstAndSecondKey) {
  const auto s = ScanEntries(u"中国zg\r\n");
  const Tmbstruct& m = s.model;
  EXPECT_EQ(Records(m.Bucket(kZ, kG)), (Pairs{{u"zg", u"中国"}}));
  EXPECT_EQ(m.BucketCount(kZ, 0), 1u);
  EXPECT_EQ(m.BucketCount(kZ, kG), 1u);
  for (std::size_t j = 1; j <= 7; ++j) EXPECT_EQ(m.RowOffset(kZ, j), 0u);
  for (std::size_t j = 8; j <= 27; ++j) EXPECT_EQ(m.RowOffset(kZ, j), 12u);
}

struct LineCase {
  const char* what;
  std::u16string text;
  std::size_t row, column;  // the bucket it lands in; row 0: dropped
  std::u16string code, word;
};

class EntryLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(EntryLines, AreSplitAndFiledAsTheGrammarSays) {
  const LineCase& c = GetParam();
  const auto s = ScanEntries(c.text);
  if (c.row == 0) {
    EXPECT_EQ(s.model.EntryCount, 0u) << c.what;
    return;
  }
  ASSERT_EQ(s.model.EntryCount, 1u) << c.what;
  EXPECT_EQ(Records(s.model.Bucket(c.row, c.column)), (Pairs{{c.code, c.word}})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryLines,
    ::testing::Values(
        LineCase{"a blank between word and code drops the line", u"中国 zg\r\n", 0, 0, u"", u""},
        LineCase{"an empty line is dropped", u"\r\n", 0, 0, u"", u""},
        LineCase{"a line of blanks is dropped", u"   \r\n", 0, 0, u"", u""},
        LineCase{"a line that starts with a code unit has no word", u"ab\r\n", 0, 0, u"", u""},
        LineCase{"a word is cut at 15 units", u"一二三四五六七八九十百千万亿兆京垓ab\r\n", kA, kB,
                 u"ab", u"一二三四五六七八九十百千万亿兆"},
        LineCase{"a second unit that is not a key files in bucket 0", u"中aB\r\n", kA, 0, u"aB",
                 u"中"},
        LineCase{"a unit of 128 or above after the first key is no key, whatever its low byte",
                 u"中a啡\r\n", kA, 0, u"a啡", u"中"},
        LineCase{"the same for a unit whose low byte is no key", u"中a啊\r\n", kA, 0, u"a啊",
                 u"中"},
        LineCase{"ordinary units join the code only below 15 units", u"中abcdefghijklmnop国\r\n",
                 kA, kB, u"abcdefghijklmnop", u"中"},
        LineCase{"a final line without CR LF loses its last unit", u"中国zg", kZ, 0, u"z", u"中国"},
        LineCase{"a final one-key line without CR LF is dropped", u"一a", 0, 0, u"", u""},
        LineCase{"a CR pair joins the text and the next line runs on", u"一a\r\r\n二b\r\n", kA, 0,
                 u"a\r\r\n二b", u"一"},
        LineCase{"LF-only line ends run the lines together", u"一ab\n二cd\n\r\n", kA, kB,
                 u"ab\n二cd\n", u"一"}),
    [](const auto& p) { return test::CaseName(p.param.what); });

TEST(ScanTextBlock, SingleCharactersKeepTheirFormationCodes) {
  struct Case {
    std::u16string text;
    std::u16string expected;  // positions 1..4
  } cases[] = {
      {u"一a aaaa\r\n", u"aaaa"},       {u"一abcd\r\n一ab\r\n", u"abcd"},
      {u"一abcd\r\n一xy\r\n", u"xycd"}, {u"一a \r\n", std::u16string(4, u'\0')},
      {u"一a abcdef\r\n", u"abcd"},
  };
  for (const Case& c : cases) {
    const auto s = ScanEntries(c.text);
    std::u16string got;
    for (std::size_t p = 1; p <= 4; ++p) got += s.model.FormationCode(593, p);
    EXPECT_EQ(got, c.expected);
  }
  // A word of one unit outside the ranges is filed with no formation code.
  const auto latin = ScanEntries(u"éa\r\n");
  EXPECT_EQ(latin.model.EntryCount, 1u);
  EXPECT_EQ(std::count(latin.model.FormationCodes.begin(), latin.model.FormationCodes.end(), 0),
            static_cast<long>(latin.model.FormationCodes.size()));
}

TEST(ScanTextBlock, AKeyErrorStopsTheScanAndKeepsTheEntriesBefore) {
  const auto s = ScanEntries(u"一a\r\n中Zg\r\n二b\r\n");
  EXPECT_EQ(s.scan.end, ScanResult::End::KeyError);
  // The message as it stands, then where and why on a line of its own.
  EXPECT_EQ(s.host->messages,
            std::vector<std::u16string>{
                u"中Zg码表中的码元越界 addr1\nline 8: the code 'Zg' begins with 'Z', which is "
                u"not a key; the table holds only the entries before this line"});
  EXPECT_EQ(s.scan.keyErrorMessage, u"中Zg码表中的码元越界 addr1");
  EXPECT_EQ(s.scan.keyErrorSentence, "the code 'Zg' begins with 'Z', which is not a key");
  EXPECT_EQ(s.scan.keyErrorLine, 8u);  // five description lines and [Text], then the entries
  EXPECT_EQ(s.model.EntryCount, 1u);
  EXPECT_EQ(s.model.Sections[7].Size, 8u);
}

TEST(ScanTextBlock, ASecondKeyOutsideTheSetIsTheSecondKeyError) {
  // Settings whose map names a key beyond KeyCount: the description never hands this
  // over, but the scanner still refuses it rather than index past its tables.
  test::Scanned s;
  s.description = ReadDescriptionFromUnits(test::SourceWithEntries(u"ab", 2, u"一ac\r\n"), "t.txt");
  s.settings = s.description.settings;
  s.settings.KeyIndexMap['c'] = 3;
  InitModel(s.model, s.settings, u"n", u"z", true);
  const std::u16string source = test::SourceWithEntries(u"ab", 2, u"一ac\r\n");
  const ScanResult r = ScanTextBlock(source, s.settings, s.model, *s.host);
  EXPECT_EQ(r.end, ScanResult::End::KeyError);
  EXPECT_EQ(s.host->messages,
            std::vector<std::u16string>{
                u"一ac码表中码元越界 addr2\nline 7: the second unit of the code 'ac', 'c', has a "
                u"key index beyond the key count; the table holds only the entries before this "
                u"line"});
}

TEST(ScanTextBlock, AnEmptyTextBlockLeavesTheModelAsInitialised) {
  const auto s = ScanEntries(u"");
  EXPECT_EQ(s.model.EntryCount, 0u);
  EXPECT_EQ(s.model.Sections[7].Size, 16u);
  EXPECT_EQ(s.model.MaxRowSize, 0u);
}

// The entry log (two bytes an entry) is kept only where ordering the buckets may need the
// entry numbers: from kOrderOnlyNumberLimit entries on, with a code that is no short key
// above '9', and from kShortKeyNumberLimit on always. A table that large is stood for by
// the entries the model holds before the scan.
TEST(ScanTextBlock, KeepsEntryNumbersWhereTheOrderMayNeedThem) {
  const struct {
    std::uint32_t before;
    std::u16string_view text;
    bool kept;
  } cases[] = {
      {0, u"一a\r\n二a1\r\n中国zg\r\n", false},
      {kOrderOnlyNumberLimit - 4, u"一a\r\n二a1\r\n中国zg\r\n", false},
      {kOrderOnlyNumberLimit - 3, u"一a\r\n二a1\r\n中国zg\r\n", true},
      {kOrderOnlyNumberLimit, u"一a\r\n二a\r\n中国zg\r\n", false},
      {kOrderOnlyNumberLimit, u"一a\r\n二a\r\n中国zg9\r\n", true},
      {kShortKeyNumberLimit, u"一a\r\n二a\r\n中国zg\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " entries before");
    const std::u16string source =
        test::SourceWithEntries(u"abcdefghijklmnopqrstuvwxyz0123456789", 4, c.text);
    const test::Scanned s = test::ScanSource(source, false, {}, c.before);
    ASSERT_TRUE(s.model.PendingList.has_value());
    if (!c.kept) {
      EXPECT_TRUE(s.model.PendingList->bucketOfEntry.empty());
      continue;
    }
    const std::vector<std::uint16_t>& log = s.model.PendingList->bucketOfEntry;
    ASSERT_EQ(log.size(), 3u);
    // The digits come first among the keys: a is key 11, g 17, z 36.
    EXPECT_EQ(log[0], s.model.BucketIndex(11, 0));
    EXPECT_EQ(log[2], s.model.BucketIndex(36, 17));
  }
}

// Where no log is kept it takes no room either, on one thread and on several; a sorted
// source has none.
TEST(ScanTextBlock, AnEntryLogNotNeededTakesNoRoom) {
  const std::u16string source = test::RandomSource(5, 4000);
  for (const std::size_t threads : {1u, 4u}) {
    const auto s = test::ScanSource(source, false, test::ThreadsForEveryUnit(threads));
    ASSERT_TRUE(s.model.PendingList.has_value());
    EXPECT_EQ(s.model.PendingList->bucketOfEntry.capacity(), 0u);
  }
  EXPECT_FALSE(ScanEntries(u"一a\r\n", true).model.PendingList.has_value());
}

TEST(ScanTextBlock, ATerminationRequestStopsBeforeTheNextLine) {
  test::Scanned s;
  const std::u16string source = test::SourceWithEntries(u"abc", 2, u"一a\r\n二b\r\n");
  s.description = ReadDescriptionFromUnits(source, "t.txt");
  s.settings = s.description.settings;
  InitModel(s.model, s.settings, u"n", u"z", true);
  s.host->requestTermination();
  EXPECT_EQ(ScanTextBlock(source, s.settings, s.model, *s.host).end, ScanResult::End::Terminated);
  EXPECT_EQ(s.model.EntryCount, 0u);
}

TEST(ScanTextBlock, RefusesCodesAndWordsLongerThan65535Units) {
  for (std::size_t length : {65535u, 65536u}) {
    const std::u16string code = u"a" + std::u16string(length - 1, u'b');
    auto scan = [&] { return ScanEntries(u"一" + code + u"\r\n", true, u"ab"); };
    if (length == 65535) {
      EXPECT_EQ(scan().model.Bucket(1, 2).size(), 2 + length + 1);
    } else {
      EXPECT_THROW(scan(), Error);
    }
  }
  // A word grows past 15 units only through CR pairs.
  std::u16string word = u"一";
  for (int i = 0; i < 32768; ++i) word += u"\r\x4E00";
  EXPECT_THROW(ScanEntries(word + u"a\r\n", true, u"ab"), Error);
}

TEST(ScanTextBlock, SaysWhereItStopped) {
  const std::u16string source = test::SourceWithEntries(u"abc", 2, u"一a\r\n");
  EXPECT_EQ(test::ScanSource(source).scan.stoppedAt, source.size());
}

// The counts of a compile's summary line are those of the lines that check --lines names:
// dropped lines (an empty line is no mistake), lines filed cut short, and a last line
// without CR LF whose last unit is never read.
TEST(ScanTextBlock, CountsTheLinesTheLintNamesAsDroppedOrCut) {
  const std::u16string text =
      u"一a\r\n"
      u"\r\n"                                    // empty: not counted
      u" a\r\n"                                  // a space before the code
      u"一 b\r\n"                                // the same, after a word
      u"abc\r\n"                                 // no word
      u"中国中国中国中国中国中国中国中国ab\r\n"  // the word is cut at 15 units
      u"中国zg";                                 // no CR LF: the g is never read
  const auto s = ScanEntries(text);
  EXPECT_EQ(s.scan.droppedLines, 3u);
  EXPECT_EQ(s.scan.cutLines, 1u);
  EXPECT_EQ(s.scan.unendedLine, 13u);
  EXPECT_EQ(s.scan.unreadLastUnit, std::optional<char16_t>(u'g'));
  EXPECT_EQ(s.model.EntryCount, 3u);

  std::size_t dropped = 0;
  std::size_t cut = 0;
  const std::u16string source = test::SourceWithEntries(u"abcdefghijklmnopqrstuvwxyz", 4, text);
  for (const LineDiagnostic& d : LintTextBlock(source, s.description.settings)) {
    dropped += d.message.rfind("the line is dropped", 0) == 0 ? 1 : 0;
    cut += d.message.rfind("the word is cut", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(dropped, s.scan.droppedLines);
  EXPECT_EQ(cut, s.scan.cutLines);

  // A scan that ends at a key error or a stop says nothing of the last line.
  EXPECT_EQ(ScanEntries(u"一a\r\n中Zg\r\n一b").scan.unendedLine, 0u);

  // The notes beside the result: the counts, with listing the lines as the fix; the line
  // without CR LF.
  EXPECT_EQ(ScanNotes(s.scan, s.model.EntryCount),
            (std::vector<SourceNote>{
                {0,
                 "3 lines dropped (no word, no code, or a space before the code) and 1 line filed "
                 "with a word or code cut at 15 units",
                 SourceFix::ListLines},
                {13, "the last line does not end with CR LF: its last unit, 'g', is never read"}}));
}

}  // namespace
}  // namespace mbgen
