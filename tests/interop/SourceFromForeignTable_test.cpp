// Writing the source of another framework's table: the limits of the format, the name,
// the keys, the wildcard, the order an engine shows.
#include "interop/SourceFromForeignTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Error.h"
#include "interop/InteropSupport.h"
#include "source/Description.h"
#include "source/ReadDescription.h"

namespace mbgen {
namespace {

using test::EntryTexts;
using test::Foreign;

struct Written {
  Description description;
  std::vector<std::string> lines;
  ImportedSource source;
};

Written Write(const ForeignTable& table, ImportReport& report, const SourceOptions& options = {}) {
  Written w;
  w.source = SourceFromForeignTable(table, options, report);
  w.description = ReadDescriptionFromUnits(w.source.units, "t.txt");
  w.lines = EntryTexts(w.source.units, static_cast<std::size_t>(w.description.settings.TextStart));
  return w;
}

TEST(SourceFromForeignTable, LeavesOutWhatASourceCannotCarryAndCountsIt) {
  ForeignTable table = Foreign({{"甲", "ab", 0, {}},
                                {"卡拉OK", "hhhh", 0, {}},  // a capital ends a word
                                {"T恤", "ttnt", 0, {}},
                                {"a b", "ab", 0, {}},  // so does a blank
                                {"一二三四五六七八九十一二三四五六", "abcd", 0, {}},  // 16 units
                                {"乙", "aB", 0, {}},  // a capital is no key
                                {"丙", "a b", 0, {}},
                                {"丁", "abcdefghijklm", 0, {}},  // 13 keys
                                {"戊", "", 0, {}},
                                {"", "ab", 0, {}},
                                {"甲", "ab", 0, {}}});  // again
  ImportReport report(2);
  const Written w = Write(table, report);
  EXPECT_EQ(w.lines, (std::vector<std::string>{"甲 ab"}));
  EXPECT_EQ(w.source.entries, 1u);
  EXPECT_EQ(report.count(Loss::WordBreaks), 3u);
  EXPECT_EQ(report.count(Loss::WordTooLong), 1u);
  EXPECT_EQ(report.count(Loss::CodeNotKey), 2u);
  EXPECT_EQ(report.count(Loss::CodeTooLong), 1u);
  EXPECT_EQ(report.count(Loss::NoCode), 1u);
  EXPECT_EQ(report.count(Loss::NoWord), 1u);
  EXPECT_EQ(report.count(Loss::Repeated), 1u);
  // Only the first two of a kind are named, each with its line.
  EXPECT_TRUE(test::Named(report, "'卡拉OK' holds 'O'"));
  EXPECT_TRUE(test::Named(report, "'T恤' holds 'T'"));
  EXPECT_FALSE(test::Named(report, "the word 'a b'"));
  EXPECT_EQ(report.notes()[0].origin.line, 2u);
  EXPECT_EQ(report.summary(1),
            "1 entry written; left out: 1 record without a word, 1 record without a code, 3 "
            "words holding a unit from ' to { or a blank (the first 2 named), 1 word longer "
            "than 15 units, 2 codes with a character that is no key, 1 code longer than 12, 1 "
            "repeated entry");
}

// A table large enough to be checked and written in ranges on several threads: the
// entries kept in their order, those left out reported in file order, a stem in its
// place wherever its entry falls.
TEST(SourceFromForeignTable, ALargeTableIsCheckedAndWrittenInFileOrder) {
  ForeignTable table;
  table.name = "t";
  const std::uint32_t source = table.sourceOf("t.in");
  std::vector<std::string> expected;
  std::vector<std::size_t> faulty;
  constexpr int kEntries = 300000;
  for (int i = 0; i < kEntries; ++i) {
    std::string code;  // five keys, in the order of i
    for (int k = 4, n = i; k >= 0; --k, n /= 25)
      code.insert(code.begin(), "abcdefghijklmnopqrstuvwxy"[n % 25]);
    std::string word = i % 3 == 0 ? "\xe7\x94\xb2" : "\xe4\xb9\x99\xe4\xb8\x99";  // 甲 or 乙丙
    if (i % 997 == 13) {
      word = i % 2 == 0 ? "a b" : word;  // a blank ends a word
      code = i % 2 == 0 ? code : "aB";   // a capital is no key
      faulty.push_back(static_cast<std::size_t>(i) + 1);
    } else {
      expected.push_back(word + " " + code + (i % 3 == 0 ? " aa" : ""));
    }
    table.add(word, code, 0, table.place(source, i + 1));
  }
  table.stems.push_back({"\xe7\x94\xb2", "aa", {"t.in", 1}});
  ImportReport report(2);
  report.keepEveryLoss();
  const Written w = Write(table, report);
  EXPECT_EQ(w.lines, expected);
  std::vector<std::size_t> dropped;
  for (const DroppedRecord& d : report.dropped()) dropped.push_back(d.origin.line);
  EXPECT_EQ(dropped, faulty);
}

TEST(SourceFromForeignTable, TheDescriptionHoldsTheKeysAndLengthOfTheKeptCodes) {
  ForeignTable table = Foreign({{"甲", "ab;", 0, {}}, {"乙", "c", 0, {}}, {"丙", "ABCDE", 0, {}}});
  table.ruleLines = {"ce2=p11+p12+p21+p22", "ca3=p11+p21+n11"};
  ImportReport report;
  const Written w = Write(table, report);
  const Description& d = w.description;
  ASSERT_TRUE(d.convertible()) << d.message;
  EXPECT_EQ(d.name, u"t");
  EXPECT_EQ(d.settings.MaxCodes, 3);  // the longest kept code, not that of 丙
  EXPECT_EQ(d.keySetText, u";abc");
  EXPECT_EQ(d.wildcardText, u"z");
  EXPECT_EQ(d.ruleLines, (std::vector<std::u16string>{u"ce2=p11+p12+p21+p22", u"ca3=p11+p21+n11"}));
  // Every line of the source ends with CR LF, the first unit is the byte-order mark.
  EXPECT_EQ(w.source.units.front(), u'\xFEFF');
  EXPECT_TRUE(w.source.units.ends_with(u"乙c\r\n"));
}

TEST(SourceFromForeignTable, KeysBeginningWithCeAreNotReadAsARuleLine) {
  // Found by fuzzing: the keys c, e, i written in order made the line UsedCodes=cei, which
  // the description reader takes for the rule line cei.
  ImportReport report;
  const Written w = Write(Foreign({{"甲", "icoey", 0, {}}}), report);
  ASSERT_TRUE(w.description.convertible()) << w.description.message;
  EXPECT_EQ(w.description.keySetText, u"ceioy");
  EXPECT_TRUE(w.description.ruleLines.empty());
}

TEST(SourceFromForeignTable, TheWildcardIsAKeyNoCodeUses) {
  ImportReport report;
  // z is free: z.
  EXPECT_EQ(Write(Foreign({{"甲", "ab", 0, {}}}), report).description.wildcardText, u"z");
  EXPECT_TRUE(report.notes().empty());
  // z is used: the first key no code uses of those no framework gives a meaning, with a
  // note; ' (between pinyin syllables), digits (selection) and page keys come last.
  EXPECT_EQ(Write(Foreign({{"甲", "'z", 0, {}}}), report).description.wildcardText, u"\\");
  EXPECT_TRUE(test::Named(report, "wildcard key is '\\'"));
  const std::vector<ImportNote> notes = report.notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const ImportNote& note) {
    return note.fix == ImportFix::ChooseWildcard && note.text.find("--") == std::string::npos;
  }));
  EXPECT_EQ(Write(Foreign({{"甲", "\\;/`[]z", 0, {}}}), report).description.wildcardText, u",");
  // A joined pinyin table whose codes use no symbol: never ', which stands between its
  // syllables.
  EXPECT_EQ(Write(Foreign({{"西安", "xian", 0, {}}, {"在", "zai", 0, {}}}), report)
                .description.wildcardText,
            u"\\");
  // - would begin an argument as an option does: taken only when no other key is free.
  ForeignTable allButDash;
  for (char16_t c : std::u16string_view(u"',./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz")) {
    allButDash.add("甲", std::string(1, static_cast<char>(c)), 0, {});
  }
  EXPECT_EQ(Write(allButDash, report).description.wildcardText, u"-");
  // Given: taken as it is.
  SourceOptions options;
  options.wildcard = u'?';
  EXPECT_EQ(Write(Foreign({{"甲", "z", 0, {}}}), report, options).description.wildcardText, u"?");
  // Every key used (easy-big's codes): ?, which is no key of a source, and the import
  // goes on.
  ForeignTable all;
  for (char16_t c : std::u16string_view(u"',-./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz")) {
    all.add("甲", std::string(1, static_cast<char>(c)), 0, {});
  }
  EXPECT_EQ(Write(all, report).description.wildcardText, u"?");
  EXPECT_TRUE(test::Named(report, "the wildcard key is '?'"));
}

struct NameCase {
  const char* given;
  const char16_t* written;
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, ReadBackAsTheNameTheWindowShows) {
  ImportReport report;
  ForeignTable table = Foreign({{"甲", "ab", 0, {}}}, GetParam().given);
  const Written w = Write(table, report, {std::nullopt, "file", std::nullopt});
  ASSERT_TRUE(w.description.convertible()) << w.description.message;
  EXPECT_EQ(w.description.name, GetParam().written);
  EXPECT_EQ(w.description.ruleLines.size(), 0u);
  const bool changed = Utf16FromUtf8(GetParam().given) != GetParam().written;
  EXPECT_EQ(report.notes().empty(), !changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Names,
    ::testing::Values(NameCase{"wubi86", u"wubi86"}, NameCase{"cangjie5", u"Cangjie5"},
                      NameCase{"cedict", u"Cedict"}, NameCase{"CangJie5", u"CangJie5"},
                      NameCase{"MaxCodes=4", u"maxCodes=4"}, NameCase{"Name=x", u"name=x"},
                      NameCase{"[Text]", u"[Text] "}, NameCase{"a\r\nb", u"a  b"},
                      NameCase{"", u"file"}, NameCase{"仓颉第五代", u"仓颉第五代"}));

TEST(SourceFromForeignTable, ANameOver128UnitsIsCut) {
  ImportReport report;
  const std::string longName(130 * 3, 'x');
  const Written w = Write(Foreign({{"甲", "ab", 0, {}}}, longName), report);
  EXPECT_EQ(w.description.name, std::u16string(128, u'x'));
  EXPECT_TRUE(test::Named(report, "longer than 128"));
}

TEST(SourceFromForeignTable, KeepsTheCandidateOrderOfTheFramework) {
  // Within one code: higher weight first, then file order; codes in compile order, so
  // that a compile with and without --sorted lists the same.
  ForeignTable table = Foreign({{"乙", "ab", 1, {}},
                                {"甲", "ab", 5, {}},
                                {"丙", "[a", 0, {}},
                                {"丁", "aa", 0, {}},
                                {"戊", "ab", 5, {}},
                                {"己", "a", 0, {}}});
  table.orderByWeight = true;
  ImportReport report;
  EXPECT_EQ(Write(table, report).lines,
            (std::vector<std::string>{"己 a", "丁 aa", "甲 ab", "戊 ab", "乙 ab", "丙 [a"}));
  table.orderByWeight = false;
  EXPECT_EQ(Write(table, report).lines,
            (std::vector<std::string>{"己 a", "丁 aa", "乙 ab", "甲 ab", "戊 ab", "丙 [a"}));
}

TEST(SourceFromForeignTable, AStemIsTheSecondCodeOfEachLineOfItsCharacter) {
  ForeignTable table = Foreign({{"工", "a", 0, {}},
                                {"工", "aaaa", 0, {}},
                                {"工期", "aaad", 0, {}},
                                {"晭", "abgr", 0, {}},
                                {"é", "ab", 0, {}}});
  table.stems = {{"工", "aa", {"t.in", 1}},    {"工", "aa", {"t.in", 2}},
                 {"工", "ab", {"t.in", 3}},     // a second, different one
                 {"晭", "ab'gr", {"t.in", 4}},  // ' is no key of this table's codes
                 {"é", "ab", {"t.in", 5}},      // no slot for formation codes
                 {"工期", "aa", {"t.in", 6}},   // not a single character
                 {"丁", "ab", {"t.in", 7}}};    // no entry to carry it
  ImportReport report;
  EXPECT_EQ(Write(table, report).lines,
            (std::vector<std::string>{"工 a aa", "工 aaaa aa", "工期 aaad", "é ab", "晭 abgr"}));
  EXPECT_EQ(report.count(Loss::StemSecond), 1u);
  EXPECT_EQ(report.count(Loss::StemNotKey), 1u);
  EXPECT_EQ(report.count(Loss::StemNoSlot), 2u);
  EXPECT_EQ(report.count(Loss::StemNoEntry), 1u);
}

TEST(SourceFromForeignTable, KeysTheTableDeclaresButASourceHasNotAreNamed) {
  ForeignTable table = Foreign({{"甲", "ab", 0, {}}, {"乙", "a?", 0, {}}});
  table.declaredKeys = "ab\"<>?{|}";
  ImportReport report;
  EXPECT_EQ(Write(table, report).lines, (std::vector<std::string>{"甲 ab"}));
  EXPECT_TRUE(test::Named(report, "'\"<>?{|}'"));
}

TEST(SourceFromForeignTable, NoEntryToKeepStopsTheImport) {
  ImportReport report;
  EXPECT_THROW(Write(Foreign({{"T恤", "ab", 0, {}}}), report), Error);
}

}  // namespace
}  // namespace mbgen
