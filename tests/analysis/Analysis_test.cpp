// The pieces of a measure that the command line reaches only in part: the numbering of
// codes (short codes as their own keys, long ones by hash), the frequency list's lines
// and a set of one's own.
#include <gtest/gtest.h>

#include <set>

#include "analysis/Charsets.h"
#include "analysis/CodePositions.h"
#include "analysis/FigureRows.h"
#include "analysis/Figures.h"
#include "analysis/Frequencies.h"
#include "analysis/ReportPage.h"
#include "analysis/Typing.h"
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
      "\xEF\xBB\xBF一\t3\r\n# a comment\n\n一\t2\n中国\t5\tmore\n\xF0\xA0\x80\x80\t1",
      FrequencyCounts::kSingle);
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
      // The figures of a set sum the counts of its characters: so do those of the list.
      {"一\t9999999999999999999\n中国\t1\n丁\t9999999999999999999\n", 3},
      {"一\t9999999999999999999\n丁\t8446744073709551617\n", 2},
      {"一\t1\n\xC0\xAF\t1\n", 2},  // an overlong form
  };
  for (const Case& c : faults) {
    try {
      FrequenciesFromList(c.text, FrequencyCounts::kSingle);
      ADD_FAILURE() << c.text;
    } catch (const LineError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
    }
  }
  // Counting single characters alone, the counts of phrases are summed by no figure; those
  // of characters up to 2^64 - 1.
  EXPECT_NO_THROW(FrequenciesFromList("中国\t9999999999999999999\n中华\t9999999999999999999\n",
                                      FrequencyCounts::kSingle));
  EXPECT_EQ(FrequenciesFromList("一\t9999999999999999999\n丁\t8446744073709551616\n",
                                FrequencyCounts::kSingle)
                .characters.at(U'丁'),
            8446744073709551616u);
}

// Split, a word's count counts for each character it holds, once per occurrence; the
// words stay words for the phrase figures, and the characters' sum is bounded as before.
TEST(Frequencies, SplitCountsTheCharactersOfWords) {
  const Frequencies f = FrequenciesFromList("一\t3\n一一\t2\n中国\t5\n\xF0\xA0\x80\x80国\t1\n",
                                            FrequencyCounts::kSplit);
  EXPECT_EQ(f.characters.at(U'一'), 7u);  // 3 + 2 twice
  EXPECT_EQ(f.characters.at(U'中'), 5u);
  EXPECT_EQ(f.characters.at(U'国'), 6u);
  EXPECT_EQ(f.characters.at(U'\U00020000'), 1u);
  EXPECT_EQ(f.characters.size(), 4u);
  EXPECT_EQ(f.phrases.size(), 3u);
  EXPECT_EQ(f.phrases.at(U"一一"), 2u);
  try {
    FrequenciesFromList("中国\t9999999999999999999\n", FrequencyCounts::kSplit);
    ADD_FAILURE() << "twice 9999999999999999999 summed";
  } catch (const LineError& e) {
    EXPECT_EQ(e.line(), 1u);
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

// Each set built in is named once, the defaults are among them, and a set whose words in
// the help give its size ("(6,763)") has that many characters.
TEST(Charsets, TheSetsBuiltInAreWhatTheirWordsSay) {
  std::set<std::string_view> names;
  for (const BuiltinSet& set : BuiltinCharsets()) {
    EXPECT_TRUE(names.insert(set.name).second) << set.name;
    const std::optional<Charset> built = BuiltinCharset(set.name);
    ASSERT_TRUE(built) << set.name;
    EXPECT_EQ(built->name, set.name);
    EXPECT_TRUE(std::is_sorted(built->characters.begin(), built->characters.end()));
    // A size in the words is the last thing in them, in parentheses, with commas.
    if (set.holds.ends_with(')')) {
      const std::string_view inside =
          set.holds.substr(set.holds.rfind('(') + 1, std::string_view::npos);
      std::string digits(inside.substr(0, inside.size() - 1));
      std::erase(digits, ',');
      EXPECT_EQ(std::to_string(built->characters.size()), digits) << set.name;
    }
  }
  ASSERT_FALSE(DefaultCharsets().empty());
  for (const std::string_view name : DefaultCharsets()) EXPECT_TRUE(names.contains(name)) << name;
}

// The rows of the figures: a name once in its group, a value to read for each figure of one
// value and none for the others, a label for every figure the table of figures shows.
TEST(Figures, EachFigureIsOneWellFormedRow) {
  std::set<std::pair<FigureGroup, std::string_view>> names;
  std::set<std::string_view> labels;
  for (const Figure& figure : Figures()) {
    EXPECT_TRUE(names.emplace(figure.group, figure.json).second) << figure.json;
    EXPECT_FALSE(figure.definition.empty()) << figure.json;
    const bool oneValue = figure.kind == FigureKind::kCount ||
                          figure.kind == FigureKind::kFraction ||
                          figure.kind == FigureKind::kPercentage;
    EXPECT_EQ(figure.value != nullptr, oneValue) << figure.json;
    EXPECT_EQ(!figure.parts.empty(), figure.kind == FigureKind::kParts) << figure.json;
    std::set<std::string_view> parts;
    for (const FigurePart& part : figure.parts) {
      EXPECT_TRUE(parts.insert(part.json).second) << figure.json << "." << part.json;
      EXPECT_TRUE(part.value != nullptr) << figure.json << "." << part.json;
      EXPECT_FALSE(part.label.empty() || part.definition.empty()) << figure.json;
      EXPECT_TRUE(part.kind == FigureKind::kCount || part.kind == FigureKind::kFraction ||
                  part.kind == FigureKind::kPercentage)
          << figure.json << "." << part.json;
    }
    if (!figure.label.empty()) {
      EXPECT_TRUE(labels.insert(figure.label).second) << figure.label;
    }
    if (figure.group == FigureGroup::kFrequency) {
      EXPECT_TRUE(figure.withFrequencies) << figure.json;
    }
    EXPECT_EQ(&FigureNamed(figure.json), &figure);
  }
  EXPECT_THROW(FigureNamed("noSuchFigure"), std::logic_error);
}

// Rows for two inputs: every code length either has (0 where one lacks it), the weighted
// rows only with frequencies, each value read from its own input.
TEST(Figures, RowsStandSideBySide) {
  TableStatistics a, b;
  a.entries = 3;
  a.codeLengths = {{1, 2}, {3, 1}};
  b.entries = 5;
  b.codeLengths = {{2, 5}};
  CharsetFigures set;
  set.name = "own";
  set.size = 9;
  a.charsets = {set};
  set.size = 7;
  b.charsets = {set};
  std::vector<FigureRow> rows = FigureRows({a, b});
  auto row = [&rows](const std::string& key) -> const FigureRow* {
    for (const FigureRow& r : rows) {
      if (r.key == key) return &r;
    }
    return nullptr;
  };
  ASSERT_TRUE(row("entries"));
  EXPECT_EQ(row("entries")->values, (std::vector<std::string>{"3", "5"}));
  for (const auto& [key, values] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"codeLengths.1", {"2", "0"}},
           {"codeLengths.2", {"0", "5"}},
           {"codeLengths.3", {"1", "0"}},
           {"charsets.own.size", {"9", "7"}}}) {
    ASSERT_TRUE(row(key)) << key;
    EXPECT_EQ(row(key)->values, values) << key;
  }
  EXPECT_EQ(row("codeLengths.2")->label, "code length 2");
  EXPECT_FALSE(row("charsets.own.frequency.selectionRate"));
  EXPECT_FALSE(row("phraseSelectionRate"));

  for (TableStatistics* t : {&a, &b}) {
    t->withFrequencies = true;
    t->charsets[0].frequency = FrequencyFigures{};
  }
  a.charsets[0].frequency->selectionRate = 0.125;
  rows = FigureRows({a, b});
  ASSERT_TRUE(row("charsets.own.frequency.selectionRate"));
  EXPECT_EQ(row("charsets.own.frequency.selectionRate")->values,
            (std::vector<std::string>{"0.1250", "-"}));
  ASSERT_TRUE(row("phraseSelectionRate"));
  EXPECT_FALSE(row("charsets.own.frequency.typed"));  // --json alone holds it
}

// The page names no command of its own: its title and its notes are the face's words.
TEST(ReportPage, TheWordsThatNameTheFaceAreGiven) {
  TableStatistics figures;
  CharsetFigures set;
  set.name = "own";
  figures.charsets = {set};
  const std::string page =
      ReportPage({{"in.txt", "Own", &figures}}, {"Title<", "FREQ-OPTION", "DEFINED-IN"});
  EXPECT_EQ(page.find("mbgen"), std::string::npos);
  for (const char* given : {"<title>Title&lt;</title>", "<h1>Title&lt;</h1>",
                            "With FREQ-OPTION each key", "DEFINED-IN defines every figure"}) {
    EXPECT_NE(page.find(given), std::string::npos) << given;
  }
}

// The data the build puts into the program read whole: every one of the 2,116 ordered
// pairs of the 46 keys of the equivalence table has its value (each at least 1), the
// typed space stands for its `_` and a letter of either case for itself, and the key
// distribution names the same 46 keys.
TEST(Typing, TheDataAreReadWhole) {
  const std::u16string keys = KeyLoadKeys();
  ASSERT_EQ(keys.size(), 46u);
  EXPECT_NE(keys.find(kTypedSpace), std::u16string::npos);
  for (const char16_t a : keys) {
    for (const char16_t b : keys) {
      EXPECT_GE(PairEquivalence(a, b), 1.0) << static_cast<int>(a) << " " << static_cast<int>(b);
    }
  }
  EXPECT_EQ(PairEquivalence(u'a', kTypedSpace), 1.3);
  EXPECT_EQ(PairEquivalence(u'F', u'B'), 1.8);
  EXPECT_EQ(PairEquivalence(u'_', u'a'), 0.0);  // a key `_` of a code is no space
  EXPECT_EQ(PairEquivalence(u'`', u'a'), 0.0);  // a key off the table
  EXPECT_EQ(KeyLoadOf(u'd').ideal, 0.07);
  EXPECT_EQ(KeyLoadOf(kTypedSpace).ideal, 0.05);
  EXPECT_EQ(KeyLoadOf(u'b').above, 3.0);
  EXPECT_EQ(KeyLoadOf(u'`').ideal, 0.0);
}

// The typed string under each position, and the rules by name.
TEST(Typing, TypedStringsAndRules) {
  EXPECT_EQ(TypedString(u"ab", 1, false), u"ab ");
  EXPECT_EQ(TypedString(u"abcd", 1, true), u"abcd");
  EXPECT_EQ(TypedString(u"ab", 2, true), u"ab;");
  EXPECT_EQ(TypedString(u"ab", 3, false), u"ab'");
  EXPECT_EQ(TypedString(u"ab", 4, false), u"ab4");
  EXPECT_EQ(TypedString(u"ab", 10, false), u"ab0");
  EXPECT_EQ(TypedString(u"ab", 13, false), u"ab3");
  for (const char* name : {"maxlen", "unique", "none", "all"}) {
    ASSERT_TRUE(CommitRuleNamed(name)) << name;
    EXPECT_STREQ(CommitRuleName(*CommitRuleNamed(name)), name);
  }
  EXPECT_FALSE(CommitRuleNamed("max"));
}

}  // namespace
}  // namespace mbgen
