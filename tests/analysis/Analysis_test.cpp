// The pieces of a measure that the command line reaches only in part: the numbering of
// codes (short codes as their own keys, long ones by hash), the frequency list's lines
// and a set of one's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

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

// Thousands of words, some given twice, many sharing a prefix and one a word of another:
// every count is summed to its own word through the growth of the slots, and a word not
// listed (a part of one, one longer, a single character) is not held.
TEST(Frequencies, PhrasesKeepEachWordsCountThroughGrowth) {
  PhraseCounts phrases;
  std::vector<std::u32string> words;
  for (char32_t k = 0; k < 5000; ++k)
    words.push_back(std::u32string(U"中") + static_cast<char32_t>(U'一' + k));
  words.push_back(U"中一国");
  for (std::size_t k = 0; k < words.size(); ++k) phrases[words[k]] += k + 1;
  for (std::size_t k = 0; k < words.size(); k += 2) phrases[words[k]] += 10;
  ASSERT_EQ(phrases.size(), words.size());
  for (std::size_t k = 0; k < words.size(); ++k) {
    EXPECT_EQ(phrases.at(words[k]), k + 1 + (k % 2 == 0 ? 10 : 0)) << k;
  }
  for (const std::u32string_view absent : {U"中", U"中一国家", U"一中", U"国"}) {
    EXPECT_FALSE(phrases.contains(absent));
    EXPECT_THROW(phrases.at(absent), std::out_of_range);
  }
  EXPECT_TRUE(PhraseCounts().empty());
  EXPECT_FALSE(PhraseCounts().contains(U"中国"));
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
  // Ascending by code point across the planes, the last one there is among them, each once.
  EXPECT_EQ(CharsetFromText("\xF4\x8F\xBF\xBF𠀀二\x01𠀀\xF4\x8F\xBF\xBF", "a").characters,
            (std::vector<char32_t>{1, U'二', 0x20000, 0x10FFFF}));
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

// The lists of data/charsets against the encodings, which iconv gives independently of
// them: the levels nest, level 1 of the 通用规范汉字表 is in GB 2312 but for 啰 and 瞭 (added
// in 2013), the 常用國字標準字體表 is in Big5 but for 彞 (Big5 has 彝); and the blocks end
// where Unicode fills them, the cumulative sets in the order of the letters.
TEST(Charsets, TheListsAndBlocksHoldWhatTheirSourcesSay) {
  auto set = [](std::string_view name) {
    const std::vector<char32_t> c = BuiltinCharset(name)->characters;
    return std::set<char32_t>(c.begin(), c.end());
  };
  auto outside = [](const std::set<char32_t>& part, const std::set<char32_t>& whole) {
    std::vector<char32_t> out;
    for (const char32_t c : part) {
      if (!whole.contains(c)) out.push_back(c);
    }
    return out;
  };
  const std::set<char32_t> tonggui = set("tonggui"), tonggui1 = set("tonggui1"),
                           tonggui2 = set("tonggui2");
  EXPECT_TRUE(outside(tonggui1, tonggui2).empty());
  EXPECT_TRUE(outside(tonggui2, tonggui).empty());
  EXPECT_TRUE(tonggui1.contains(U'矗') && !tonggui1.contains(U'乂') && tonggui2.contains(U'乂'));
  EXPECT_TRUE(tonggui2.contains(U'齉') && !tonggui2.contains(U'亍') && tonggui.contains(U'亍'));
  EXPECT_TRUE(tonggui.contains(0x2C613)) << "a character beyond the BMP";
  EXPECT_EQ(outside(tonggui1, set("gb2312")), (std::vector<char32_t>{U'啰', U'瞭'}));
  EXPECT_EQ(outside(set("guozi"), set("big5")), (std::vector<char32_t>{U'彞'}));

  const std::set<char32_t> d = set("cjk-d"), toG = set("cjk-to-g"), toI = set("cjk-to-i");
  EXPECT_TRUE(d.contains(0x2B81E) && !d.contains(0x2B81F));
  EXPECT_FALSE(toG.contains(0x2EBF0)) << "extension I lies between F and G but comes after H";
  EXPECT_TRUE(toG.contains(0x2EBE0) && toG.contains(0x3134A) && !toG.contains(0x31350));
  EXPECT_TRUE(toI.contains(0x2EBF0) && toI.contains(0x323AF) && !toI.contains(0x323B0));
  EXPECT_EQ(set("cjk-to-a").size(), set("cjk").size() + set("cjk-a").size());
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

// The keyboard as keyboards are, on one scale for every input: the rows of Q, A and Z stand
// 1.5, 1.75 and 2.25 key widths (of 44 units, 2 of margin) in from the number row's edge,
// the space bar 3.75; 5, T, G and B are the left index finger's, 6, Y, H and N the right
// one's; a share of 0.75, the largest of any input, is the darkest blue, and 0.5 is one
// colour wherever it stands. Rates stand in per cent, and the page names what made it.
TEST(ReportPage, TheKeyboardIsOneScaleForEveryInputAndTheRowsAreStaggered) {
  auto figuresWith = [](double shareOfA) {
    TableStatistics t;
    t.withFrequencies = true;
    t.entries = 4;
    t.codeLengths = {{1, 1}, {4, 3}};
    CharsetFigures set;
    set.name = "own";
    set.size = 4;
    set.covered = 4;
    FrequencyFigures f;
    f.keys = {{u'a', shareOfA}, {u'q', 1 - shareOfA}};
    f.selectionRate = 0.125;
    set.frequency = f;
    t.charsets = {set};
    return t;
  };
  const TableStatistics first = figuresWith(0.5), second = figuresWith(0.25);
  const std::string page = ReportPage(
      {{"one.txt", "", &first}, {"two.txt", "", &second}},
      {"T", "F", "D", "maker 1.0", "2027-01-04 20:00 UTC", "--freq essay.txt", "the longest code"});
  auto keyAt = [&page](const std::string& title) {
    const std::size_t at = page.find("<title>" + title);
    if (at == std::string::npos) return std::string("none");
    const std::size_t x = page.find("x=\"", at) + 3;
    return page.substr(x, page.find('"', x) - x);
  };
  EXPECT_EQ(keyAt("1:"), "46.0");
  EXPECT_EQ(keyAt("Q:"), "68.0");
  EXPECT_EQ(keyAt("A:"), "79.0");
  EXPECT_EQ(keyAt("Z:"), "101.0");
  EXPECT_EQ(keyAt("space:"), "167.0");
  for (const char* title :
       {"5: no key of the table, left index finger", "T: no key of the table, left index finger",
        "B: no key of the table, left index finger", "6: no key of the table, right index finger",
        "N: no key of the table, right index finger",
        "Q: 75.0\u202F% of the keystrokes, left "
        "little finger",
        "P: no key of the table, right little finger", "space: no key of the table, thumb"}) {
    EXPECT_NE(page.find(std::string("<title>") + title + "</title>"), std::string::npos) << title;
  }
  // A is 0.5 and 0.25 of the first and second input, Q 0.5 and 0.75: one scale, to 0.75.
  auto fillOf = [&page](const std::string& title, std::size_t nth) {
    std::size_t at = 0;
    for (std::size_t k = 0; k <= nth; ++k) at = page.find("<title>" + title, at + 1);
    const std::size_t fill = page.find("fill=\"", at) + 6;
    return page.substr(fill, 7);
  };
  EXPECT_EQ(fillOf("Q:", 1), "#08306b");
  EXPECT_EQ(fillOf("A:", 0), fillOf("Q:", 0));
  EXPECT_NE(fillOf("A:", 0), fillOf("A:", 1));
  for (const char* shown :
       {"12.5\u202F%", "Frequencies: --freq essay.txt.", "Commit rule: the longest code.",
        "Made by maker 1.0 on 2027-01-04 20:00 UTC.", "viewBox=\"0 0 660 ",
        "<meta name=\"viewport\""}) {
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
}

// Each table's fingering and hands stand side by side, in its own colour and number; the
// bias, which may be below 0, is said in the hands' caption, not drawn; the Chinese of a
// label, and only it, is marked as Chinese.
TEST(ReportPage, EachTableHasItsFingeringAndItsHandsSideBySide) {
  auto figuresWith = [](double left) {
    TableStatistics t;
    t.withFrequencies = true;
    t.entries = 1;
    CharsetFigures set;
    set.name = "own";
    FrequencyFigures f;
    f.fingering.sameHand = 0.4;
    f.leftHand = left;
    f.rightHand = 1 - left;
    f.handBias = 2 * left - 1;
    f.thumb = 0.25;
    set.frequency = f;
    t.charsets = {set};
    return t;
  };
  const TableStatistics first = figuresWith(0.6), second = figuresWith(0.3);
  const std::string page =
      ReportPage({{"a.txt", "", &first}, {"b.txt", "", &second}}, {"T", "F", "D"});
  std::vector<std::string> pairs;
  for (std::size_t at = page.find("<div class=\"pair\">"); at != std::string::npos;
       at = page.find("<div class=\"pair\">", at + 1)) {
    pairs.push_back(page.substr(at, page.find("</div>", at) - at));
  }
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_NE(pairs[0].find("1. a.txt (own): <span lang=\"zh\">指法</span> fingering"),
            std::string::npos);
  EXPECT_NE(pairs[0].find("bias 20.0\u202F%"), std::string::npos);
  EXPECT_NE(pairs[1].find("2. b.txt (own): <span lang=\"zh\">手</span> hands, bias -40.0\u202F%"),
            std::string::npos);
  EXPECT_NE(pairs[1].find("<tspan lang=\"zh\">左手</tspan> left"), std::string::npos);
  EXPECT_NE(pairs[1].find(">30.0\u202F%<"), std::string::npos);
  EXPECT_EQ(pairs[1].find("偏倚率"), std::string::npos);
  EXPECT_EQ(pairs[1].find("#1f5fa8"), std::string::npos) << "the first input's colour";
  EXPECT_NE(pairs[1].find("#c0501a"), std::string::npos) << "the second input's colour";
}

TEST(ReportPage, TheDateIsSourceDateEpochWhereItIsSet) {
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "86400", 1), 0);
  EXPECT_EQ(ReportDateNow(), "1970-01-02 00:00 UTC");
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "soon", 1), 0);
  EXPECT_EQ(ReportDateNow().size(), std::string("2027-01-04 20:00 UTC").size());
  ASSERT_EQ(unsetenv("SOURCE_DATE_EPOCH"), 0);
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
