// The tables Debian installs for the other frameworks, read where they stand: each
// imports into a source the description reader accepts, with the table's name, its
// rules and its candidate order; and the rules code the table's own phrases.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>

#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/ibus/IbusDatabase.h"
#include "interop/phrases/PhraseCoder.h"
#include "interop/rime/RimeDictionary.h"
#include "source/Description.h"
#include "source/ReadDescription.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

constexpr const char* kRime = "/usr/share/rime-data/";
constexpr const char* kIbus = "/usr/share/ibus-table/tables/";

#define REQUIRE_FILE(path)                      \
  if (!std::filesystem::exists(path))           \
  GTEST_SKIP() << path << " is not installed (" \
               << "./dev setup installs it)"

struct Imported {
  Description description;
  TableContent content;
  ImportReport report;
};

void Finish(const ForeignTable& table, Imported& result) {
  const ImportedSource source = SourceFromForeignTable(table, {}, result.report);
  result.description = ReadDescriptionFromUnits(source.units, "t.txt");
  result.content = ContentFromSource(source.units, "t.txt");
}

Imported ImportRime(const std::string& name) {
  Imported result;
  const std::string path = std::string(kRime) + name + ".dict.yaml";
  const std::string bytes = ReadFileBytes(path);
  Finish(ReadRimeDictionary(path, bytes, result.report), result);
  return result;
}

Imported ImportIbus(const std::string& name) {
  Imported result;
  Finish(ReadIbusDatabase(std::string(kIbus) + name + ".db", result.report), result);
  return result;
}

// The words of a code, in the order of the source.
std::vector<std::u16string> WordsOf(const TableContent& content, std::u16string_view code) {
  std::vector<std::u16string> words;
  for (const ContentEntry& e : content.entries) {
    if (e.code == code) words.emplace_back(e.word);
  }
  return words;
}

struct RealTable {
  const char* format;  // rime or ibus
  const char* name;
  const char16_t* sourceName;
  std::vector<std::u16string> rules;
  std::size_t minimumEntries;
  const char16_t* code;  // a code and its words in the framework's order
  std::vector<std::u16string> words;
};

void PrintTo(const RealTable& table, std::ostream* out) {
  *out << table.format << " " << table.name;
}

class RealTables : public ::testing::TestWithParam<RealTable> {};

TEST_P(RealTables, ImportWithTheirNameRulesAndCandidateOrder) {
  const RealTable& t = GetParam();
  const std::string path = std::string(t.format == std::string("rime") ? kRime : kIbus) + t.name +
                           (t.format == std::string("rime") ? ".dict.yaml" : ".db");
  REQUIRE_FILE(path);
  const Imported imported =
      t.format == std::string("rime") ? ImportRime(t.name) : ImportIbus(t.name);
  const Description& d = imported.description;
  ASSERT_TRUE(d.convertible()) << d.message;
  EXPECT_EQ(d.name, t.sourceName);
  EXPECT_EQ(d.ruleLines, t.rules);
  EXPECT_GE(imported.content.entries.size(), t.minimumEntries);
  EXPECT_EQ(WordsOf(imported.content, t.code), t.words);
}

INSTANTIATE_TEST_SUITE_P(
    Installed, RealTables,
    ::testing::Values(
        RealTable{"rime",
                  "wubi86",
                  u"wubi86",
                  {u"ce2=p11+p12+p21+p22", u"ce3=p11+p21+p31+p32", u"ca4=p11+p21+p31+n11"},
                  136000,
                  u"aaaa",
                  {u"工", u"恭恭敬敬", u"㠭"}},
        // cangjie5's rules all count code units from the end: none can be said.
        RealTable{"rime", "cangjie5", u"Cangjie5", {}, 79000, u"a", {u"日", u"曰"}},
        // stroke gives no weights: each character has its weight in essay.txt, and one
        // that has none (U+200CD) comes last.
        RealTable{
            "rime", "stroke", u"stroke", {}, 40000, u"hs", {u"十", u"丁", u"丅", u"\U000200CD"}},
        RealTable{"ibus",
                  "wubi-jidian86",
                  u"WuBi-Jidian-86-JiShuag-6.0",
                  {u"ce2=p11+p12+p21+p22", u"ce3=p11+p21+p31+p32", u"ca4=p11+p21+p31+n11"},
                  136000,
                  u"aaaa",
                  {u"工", u"恭恭敬敬", u"㠭"}},
        // Frequency first: 恭恭敬敬 before 工; "⼯." holds a code unit and is left out.
        RealTable{"ibus",
                  "wubi-haifeng86",
                  u"WuBiHaifeng86",
                  {u"ce2=p11+p12+p21+p22", u"ce3=p11+p21+p31+p32", u"ca4=p11+p21+p31+n11"},
                  100000,
                  u"aaaa",
                  {u"恭恭敬敬", u"工", u"㠭"}},
        RealTable{"ibus", "cangjie5", u"CangJie5", {}, 68000, u"a", {u"日", u"曰"}}),
    [](const ::testing::TestParamInfo<RealTable>& table) {
      std::string name = std::string(table.param.format) + "_" + table.param.name;
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      return name;
    });

TEST(RealTables, CangjieStemsHoldAKeyOfNoCodeAndAreLeftOut) {
  REQUIRE_FILE(std::string(kRime) + "cangjie5.dict.yaml");
  const Imported imported = ImportRime("cangjie5");
  EXPECT_GT(imported.report.count(Loss::StemNotKey), 100u);
  bool named = false;
  for (const ImportNote& note : imported.report.notes()) {
    named = named || note.text.find("'ab'gr'") != std::string::npos;
  }
  EXPECT_TRUE(named);
  for (const auto& [character, stem] : imported.content.stems) {
    EXPECT_EQ(stem.find(u'\''), std::u16string::npos);
  }
}

TEST(RealTables, StrokeCodesOver12AreCountedAndLeftOut) {
  REQUIRE_FILE(std::string(kRime) + "stroke.dict.yaml");
  const Imported imported = ImportRime("stroke");
  EXPECT_GT(imported.report.count(Loss::CodeTooLong), 70000u);
  EXPECT_EQ(imported.content.maxCodes, 12u);
}

// The rules of wubi86 give the table's own code for nearly every phrase of two or more
// characters. The few that differ are phrases whose characters the table codes by
// another decomposition (蹒跚 kakm, where the characters' codes give khkh).
TEST(RealTables, Wubi86RulesCodeTheTablesOwnPhrases) {
  REQUIRE_FILE(std::string(kRime) + "wubi86.dict.yaml");
  const Imported imported = ImportRime("wubi86");
  const PhraseCoder coder(imported.content);
  std::size_t phrases = 0;
  std::size_t same = 0;
  for (const ContentEntry& e : imported.content.entries) {
    if (CharactersOf(e.word).size() < 2) continue;
    ++phrases;
    const auto codes = coder.encode(e.word);
    if (const auto* found = std::get_if<std::vector<std::u16string>>(&codes)) {
      if (std::find(found->begin(), found->end(), e.code) != found->end()) ++same;
    }
  }
  ASSERT_GT(phrases, 60000u);
  const double share = static_cast<double>(same) / static_cast<double>(phrases);
  EXPECT_GT(share, 0.998) << same << " of " << phrases;
  RecordProperty("phrases", static_cast<int>(phrases));
  RecordProperty("same_code", static_cast<int>(same));
}

}  // namespace
}  // namespace mbgen
