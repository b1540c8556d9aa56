// The figures of stats on several threads are those of one, bit for bit: the code positions
// of shares of threads, the characters and the listed phrases folded by shares, the sets
// at once. Every piece of work is worth a thread here, so the smallest table is cut too.
// Built to run under the thread sanitizer.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <random>

#include "analysis/AnalysedTable.h"
#include "analysis/Charsets.h"
#include "analysis/CodePositions.h"
#include "analysis/Frequencies.h"
#include "analysis/TableStatistics.h"
#include "base/Utf16.h"
#include "support/Fixtures.h"
#include "support/StatsFixture.h"
#include "support/ThreadFixtures.h"

namespace mbgen {
namespace {

// A floating figure compares by its bits: the same sums in the same order.
void ExpectSame(const std::optional<double>& a, const std::optional<double>& b, const char* what) {
  ASSERT_EQ(a.has_value(), b.has_value()) << what;
  if (a) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*a), std::bit_cast<std::uint64_t>(*b)) << what;
  }
}

#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
#define SAME_FLOAT(field) ExpectSame(a.field, b.field, #field)

void ExpectSame(const FrequencyFigures& a, const FrequencyFigures& b) {
  SAME(typed);
  SAME(eligible);
  SAME_FLOAT(selectionRate);
  SAME_FLOAT(keysPerCharacter);
  ASSERT_EQ(a.keys.size(), b.keys.size());
  for (std::size_t k = 0; k < a.keys.size(); ++k) {
    SAME(keys[k].first);
    ExpectSame(a.keys[k].second, b.keys[k].second, "keys");
  }
  for (const auto& [x, y] : {std::pair{a.handAlternation, b.handAlternation},
                             {a.sameKey, b.sameKey},
                             {a.equivalenceFull, b.equivalenceFull},
                             {a.equivalenceBest, b.equivalenceBest},
                             {a.fingering.sameHand, b.fingering.sameHand},
                             {a.fingering.differentHands, b.fingering.differentHands},
                             {a.fingering.sameFinger, b.fingering.sameFinger},
                             {a.fingering.bigJump, b.fingering.bigJump},
                             {a.fingering.smallJump, b.fingering.smallJump},
                             {a.fingering.pinky, b.fingering.pinky},
                             {a.fingering.awkward, b.fingering.awkward},
                             {a.fingering.triple, b.fingering.triple},
                             {a.fingering.sameKey, b.fingering.sameKey},
                             {a.leftHand, b.leftHand},
                             {a.rightHand, b.rightHand},
                             {a.handBias, b.handBias},
                             {a.thumb, b.thumb},
                             {a.keyLoadDeviation, b.keyLoadDeviation},
                             {a.typedKeysPerCharacter, b.typedKeysPerCharacter},
                             {a.fullFirst, b.fullFirst},
                             {a.fullNotFirst, b.fullNotFirst},
                             {a.fullSelectionTableOrder, b.fullSelectionTableOrder},
                             {a.fullSelectionFrequencyOrder, b.fullSelectionFrequencyOrder}}) {
    ExpectSame(x, y, "a weighted figure");
  }
  for (std::size_t k = 0; k < a.lengthShares.size(); ++k) SAME_FLOAT(lengthShares[k]);
  for (std::size_t k = 0; k < a.efficiency.size(); ++k) SAME_FLOAT(efficiency[k]);
}

void ExpectSame(const TableStatistics& a, const TableStatistics& b) {
  SAME(entries);
  SAME(characters);
  SAME(phrases);
  SAME(codes);
  SAME(codeLengths);
  SAME(phraseDuplicates);
  SAME(phraseGroups);
  SAME_FLOAT(phraseSelectionRate);
  SAME(withFrequencies);
  SAME(frequencyCharacters);
  SAME(lackingCharacters);
  ASSERT_EQ(a.charsets.size(), b.charsets.size());
  for (std::size_t k = 0; k < a.charsets.size(); ++k) {
    SCOPED_TRACE(a.charsets[k].name);
    const CharsetFigures& x = a.charsets[k];
    const CharsetFigures& y = b.charsets[k];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.size, y.size);
    EXPECT_EQ(x.covered, y.covered);
    EXPECT_EQ(x.missingCharacters, y.missingCharacters);
    EXPECT_EQ(x.duplicates, y.duplicates);
    EXPECT_EQ(x.groups, y.groups);
    EXPECT_EQ(x.notFirst, y.notFirst);
    EXPECT_EQ(x.notFirstAtBest, y.notFirstAtBest);
    EXPECT_EQ(x.largestGroup, y.largestGroup);
    EXPECT_EQ(x.largestGroupCodes, y.largestGroupCodes);
    ASSERT_EQ(x.duplicateGroups.size(), y.duplicateGroups.size());
    for (std::size_t g = 0; g < x.duplicateGroups.size(); ++g) {
      EXPECT_EQ(x.duplicateGroups[g].code, y.duplicateGroups[g].code);
      EXPECT_EQ(x.duplicateGroups[g].characters, y.duplicateGroups[g].characters);
    }
    ASSERT_EQ(x.notFirstCharacters.size(), y.notFirstCharacters.size());
    for (std::size_t c = 0; c < x.notFirstCharacters.size(); ++c) {
      const NotFirstCharacter& p = x.notFirstCharacters[c];
      const NotFirstCharacter& q = y.notFirstCharacters[c];
      EXPECT_EQ(std::tie(p.character, p.fullCode, p.bestCode, p.fullPosition, p.bestPosition),
                std::tie(q.character, q.fullCode, q.bestCode, q.fullPosition, q.bestPosition));
    }
    ASSERT_EQ(x.frequency.has_value(), y.frequency.has_value());
    if (x.frequency) ExpectSame(*x.frequency, *y.frequency);
  }
}

#undef SAME
#undef SAME_FLOAT

// A table whose characters and phrases come back at many codes across the whole file
// (ties of length at every code, first places early and late, characters never first),
// mostly at crowded codes of one or two keys, some at codes of nine units, which are no
// key of their own and are compared as text.
std::u16string CrowdedSource(std::uint32_t seed, std::size_t count) {
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  std::u16string text =
      test::SourceText({u"Name=挤", u"MaxCodes=9", u"MaxElement=1", u"UsedCodes=abcde",
                        u"WildChar=z", u"NumRules=0", u"[Text]"});
  const std::u16string keys = u"abcde";
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string word(1, static_cast<char16_t>(u'一' + pick(300)));
    if (pick(3) == 0) word += static_cast<char16_t>(u'一' + pick(6));  // a phrase
    if (pick(50) == 0) word = u"\U00020000";                           // two units
    std::u16string code;
    const std::size_t length = pick(40) == 0 ? 9 : (pick(4) == 0 ? 3 + pick(2) : 1 + pick(2));
    for (std::size_t k = 0; k < length; ++k) code += keys[pick(keys.size())];
    text += word + code + u"\r\n";
  }
  return text;
}

// Counts for the characters and the phrases of CrowdedSource, some far above 2^53 so
// that a sum in another order would round otherwise.
Frequencies CrowdedCounts() {
  std::string list;
  for (char16_t c = u'一'; c < u'一' + 310; ++c) {
    const std::uint64_t n = (c % 7 == 0) ? (std::uint64_t{1} << 57) + c : (c * 37u) % 101;
    list += Utf8FromUtf16(std::u16string(1, c)) + "\t" + std::to_string(n) + "\n";
    for (char16_t d = u'一'; d < u'一' + 6; ++d) {
      list += Utf8FromUtf16(std::u16string{c, d}) + "\t" + std::to_string((c + d) % 13) + "\n";
    }
  }
  list += "\xF0\xA0\x80\x80\t5\n";
  return FrequenciesFromList(list, FrequencyCounts::kSingle);
}

std::vector<Charset> CrowdedSets() {
  Charset all{"all", {}}, some{"some", {}};
  for (char32_t c = U'一'; c < U'一' + 305; ++c) all.characters.push_back(c);
  all.characters.push_back(U'\U00020000');
  for (char32_t c = U'一'; c < U'一' + 300; c += 3) some.characters.push_back(c);
  return {all, some};
}

TableStatistics Figures(const AnalysedTable& table, const std::vector<Charset>& sets,
                        const Frequencies* counts, CommitRule rule, std::size_t threads) {
  return ComputeStatistics(table, sets, counts, rule, test::ThreadsForEveryUnit(threads));
}

TEST(StatisticsThreads, EveryFigureIsThatOfOneThread) {
  const Frequencies counts = CrowdedCounts();
  const std::vector<Charset> sets = CrowdedSets();
  const std::vector<std::pair<std::string, std::u16string>> sources = {
      {"the hand-worked fixture", test::kStatsSource},
      {"crowded, 3,000 entries", CrowdedSource(7, 3000)},
      {"crowded, 40 entries", CrowdedSource(8, 40)}};
  for (const auto& [name, source] : sources) {
    for (const bool sorted : {false, true}) {
      const AnalysedTable table = AnalysedTableFromSource(source, "t.txt", sorted);
      for (const CommitRule rule : {CommitRule::kMaxLength, CommitRule::kUnique}) {
        for (const Frequencies* weights : {static_cast<const Frequencies*>(nullptr), &counts}) {
          SCOPED_TRACE(name + (sorted ? ", sorted, " : ", ") + CommitRuleName(rule) +
                       (weights ? ", weighted" : ""));
          const TableStatistics one = Figures(table, sets, weights, rule, 1);
          for (const std::size_t threads : {2, 3, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ExpectSame(one, Figures(table, sets, weights, rule, threads));
          }
        }
      }
    }
  }
}

// The figures the weights change are there: a test of equal figures must not pass on
// figures that are all empty.
TEST(StatisticsThreads, TheCrowdedTableHasEveryKindOfFigure) {
  const Frequencies counts = CrowdedCounts();
  const AnalysedTable table = AnalysedTableFromSource(CrowdedSource(7, 3000), "t.txt", false);
  const TableStatistics s = Figures(table, CrowdedSets(), &counts, CommitRule::kUnique, 8);
  EXPECT_GT(s.phraseDuplicates, 0u);
  ASSERT_TRUE(s.phraseSelectionRate);
  EXPECT_GT(*s.phraseSelectionRate, 0);
  const CharsetFigures& all = s.charsets[0];
  EXPECT_GT(all.covered, 290u);  // most of 300 characters, and U+20000 of two units
  EXPECT_EQ(std::count(all.missingCharacters.begin(), all.missingCharacters.end(), U'\U00020000'),
            0);
  EXPECT_GT(all.notFirst, 0u);
  EXPECT_GT(all.notFirstAtBest, 0u);
  EXPECT_GT(all.groups, 0u);
  ASSERT_TRUE(all.frequency);
  EXPECT_GT(all.frequency->typed, std::uint64_t{1} << 60);
  ASSERT_TRUE(all.frequency->selectionRate);
  EXPECT_GT(*all.frequency->selectionRate, 0);
}

// Positions and counts of every code, on any number of threads, against one thread's; the
// codes of nine units are compared as text.
TEST(StatisticsThreads, CodePositionsAreThoseOfOneThread) {
  const AnalysedTable table = AnalysedTableFromSource(CrowdedSource(9, 5000), "t.txt", false);
  const ContentEntries& entries = table.content.entries;
  const auto positionsOn = [&](std::size_t threads) {
    return CodePositionsOf(
        entries.size(), [&](std::size_t i) -> std::u16string_view { return entries[i].code; },
        [&](std::size_t i) { return entries[i].word.size() > 1; }, [](std::size_t) {},
        test::ThreadsForEveryUnit(threads));
  };
  // Codes that are no key of their own are there.
  const auto unpacked = [&](std::size_t length, char16_t unit) {
    return std::any_of(entries.begin(), entries.end(), [&](const ContentEntry& e) {
      return e.code.size() >= length && e.code.find(unit) != std::u16string::npos;
    });
  };
  EXPECT_TRUE(unpacked(9, u'a'));
  const CodePositions one = positionsOn(1);
  ASSERT_EQ(one.shares.size(), 1u);
  for (const std::size_t threads : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const CodePositions many = positionsOn(threads);
    EXPECT_EQ(many.shares.size(), threads);
    EXPECT_EQ(many.codes(), one.codes());
    EXPECT_TRUE(std::equal(one.position.begin(), one.position.end(), many.position.begin(),
                           many.position.end()));
    std::size_t marked = 0, markedOnOne = 0;
    for (const auto& share : many.shares)
      for (const std::uint32_t n : share.markedAt) marked += n;
    for (const std::uint32_t n : one.shares[0].markedAt) markedOnOne += n;
    EXPECT_EQ(marked, markedOnOne);
    for (const ContentEntry& e : entries) {
      ASSERT_EQ(many.entriesAt(e.code), one.entriesAt(e.code)) << Utf8FromUtf16(e.code);
    }
    EXPECT_EQ(many.entriesAt(u"eeeeeeeeee"), 0u);
  }
}

// Debian's wubi86 and cangjie5 (rime's dictionaries, read as import reads them) weighted
// by rime's essay, on 1, 2, 3 and 8 threads.
TEST(StatisticsThreads, InstalledTablesGiveTheFiguresOfOneThread) {
  const std::string essay = "/usr/share/rime-data/essay.txt";
  std::vector<std::string> present;
  for (const char* t :
       {"/usr/share/rime-data/wubi86.dict.yaml", "/usr/share/rime-data/cangjie5.dict.yaml"}) {
    if (std::filesystem::exists(t)) present.push_back(t);
  }
  if (present.empty() || !std::filesystem::exists(essay)) {
    GTEST_SKIP() << "no rime-data wubi86, cangjie5 and essay (./dev setup installs them)";
  }
  const Frequencies counts = FrequenciesFromList(test::ReadFile(essay), FrequencyCounts::kSplit);
  std::vector<Charset> sets;
  for (const char* name : {"gb2312", "gbk"}) sets.push_back(*BuiltinCharset(name));
  for (const std::string& path : present) {
    const AnalysedTable table = LoadAnalysedTable(path, false);
    for (const CommitRule rule : {CommitRule::kMaxLength, CommitRule::kUnique}) {
      SCOPED_TRACE(path + ", " + CommitRuleName(rule));
      const TableStatistics one = Figures(table, sets, &counts, rule, 1);
      EXPECT_GT(one.charsets[0].covered, 6000u);
      for (const std::size_t threads : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ExpectSame(one, Figures(table, sets, &counts, rule, threads));
      }
    }
  }
}

}  // namespace
}  // namespace mbgen
