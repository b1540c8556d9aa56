// A rime schema read for what its user types: its speller's algebra spelled as librime's
// projection spells, its includes and patches resolved, its dictionary's codes spelled.
#include "interop/rime/RimeSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "interop/Formats.h"
#include "interop/InteropSupport.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/rime/RimeAlgebra.h"
#include "interop/rime/RimeHead.h"
#include "support/Fixtures.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

struct Spelling {
  std::vector<std::string> rules;
  std::string syllable;
  std::vector<std::string> spellings;  // as librime's projection leaves them, in our order
};

TEST(RimeAlgebra, SpellsASyllableAsLibrimesProjectionDoes) {
  const Spelling cases[] = {
      // xform puts the result for the spelling; derive keeps both; erase takes it whole.
      {{"xform/^zh/V/"}, "zhong", {"Vong"}},
      {{"derive/^([jqxy])u$/$1v/"}, "ju", {"ju", "jv"}},
      {{"derive/^([jqxy])u$/$1v/"}, "lu", {"lu"}},
      {{"erase/^xx$/"}, "xx", {}},
      {{"erase/^x$/"}, "xx", {"xx"}},  // matched whole only
      // A later rule applies to every spelling the earlier ones left.
      {{"derive/^a/e/", "xform/b$/c/"}, "ab", {"ac", "ec"}},
      {{"derive/^a/e/", "erase/^e.*$/"}, "ab", {"ab"}},
      // Every match is replaced; after an empty match the search goes a character on.
      {{"xform/a/b/"}, "aaa", {"bbb"}},
      {{"xform/x*/-/"}, "ab", {"-a-b-"}},
      // A Perl format: groups, the whole match, a dollar, an escaped character. rime splits
      // at every separator, so none is escaped: the backslash before it stands alone.
      {{"xform/(a)(b)/${2}$1[$&]$$\\n\\//"}, "abc", {"ba[ab]$\n\\c"}},
      {{"xform/(a)/$9/"}, "ab", {"b"}},  // a group the pattern lacks is empty
      // xlit maps characters, also those of several bytes; the separator may be any.
      {{"xlit/abc/xyz/"}, "cab", {"zxy"}},
      {{"xlit|ab|ㄅㄆ|"}, "abc", {"ㄅㄆc"}},
      {{"xlit 1234 -/<\\"}, "zhong1", {"zhong-"}},
      // What is ranked lower, or needs backtracking, is not applied.
      {{"abbrev/^(.).+$/$1/", "fuzz/^z/c/"}, "zhi", {"zhi"}},
      {{"derive/^z/c/abbrev"}, "zhi", {"zhi"}},
      {{"xform/a(?=b)/x/", "xform/b/c/"}, "ab", {"ac"}},
      {{"xform/(a)\\1/x/"}, "aa", {"aa"}},
      // A rule rime cannot read makes it apply none of the algebra.
      {{"xform/a/b/", "frob/a/b/"}, "a", {"a"}},
      {{"xform/a/b/", "xlit/ab/c/"}, "a", {"a"}},
      {{"xform/a/b/", "xform//b/"}, "a", {"a"}},
      {{"xform/a/b/", "nonsense"}, "a", {"a"}},
  };
  for (const Spelling& c : cases) {
    ImportReport report;
    RimeAlgebra algebra(c.rules, "algebra", report);
    EXPECT_EQ(algebra.spell(c.syllable), c.spellings) << c.rules.front() << " on " << c.syllable;
  }
}

TEST(RimeAlgebra, NamesWhatItDoesNotApplyAndBoundsTheSpellings) {
  ImportReport report;
  RimeAlgebra algebra({"abbrev/^(.).+$/$1/", "xform/a(?=b)/x/", "xform/a/b/"}, "the algebra",
                      report);
  EXPECT_EQ(algebra.lowerRanked(), 1u);
  EXPECT_EQ(algebra.notTaken(), 1u);
  EXPECT_TRUE(test::Named(report, "'abbrev/^(.).+$/$1/'"));
  EXPECT_TRUE(test::Named(report, "'xform/a(?=b)/x/"));
  ImportReport unreadable;
  RimeAlgebra none({"xform/a/b/", "frob/a/b/"}, "the algebra", unreadable);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(test::Named(unreadable, "rime applies none of the algebra"));

  // Seven derivations double the spellings each time: 128, of which 64 are kept.
  std::vector<std::string> doubling;
  for (int i = 0; i < 7; ++i) doubling.push_back("derive/^/" + std::to_string(i) + "/");
  ImportReport quiet;
  RimeAlgebra growing(doubling, "the algebra", quiet);
  EXPECT_EQ(growing.spell("a").size(), RimeAlgebra::kMostSpellings);
  EXPECT_EQ(growing.spellingsDropped(), 128u - RimeAlgebra::kMostSpellings);
  // A spelling is never longer than rime's xlit takes.
  RimeAlgebra longer({"xform/^(.*)$/$1$1$1$1$1$1$1$1/", "xform/^(.*)$/$1$1$1$1$1$1$1$1/"},
                     "the algebra", quiet);
  EXPECT_TRUE(longer.spell("abcdefgh").empty());
}

TEST(RimeAlgebra, DebiansDoublePinyinSpellsTwoKeysASyllable) {
  ImportReport report;
  const std::string path = "/usr/share/rime-data/double_pinyin.schema.yaml";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (./dev setup)";
  const RimeSchema schema = ParseRimeSchema(
      ReadFileBytes(path), [](const std::string&) -> std::string { throw Error("none"); }, report);
  EXPECT_EQ(schema.dictionary, "luna_pinyin");
  EXPECT_EQ(schema.name, "自然碼雙拼");
  RimeAlgebra algebra(schema.algebra, "double_pinyin", report);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"zhong", {"vs"}},    {"shi", {"ui"}},   {"guo", {"go"}}, {"an", {"an", "aj"}},
      {"ju", {"jv", "ju"}}, {"xiang", {"xd"}}, {"xx", {}},      {"e", {"ee"}}};
  for (const auto& [syllable, spellings] : expected) {
    std::vector<std::string> got = algebra.spell(syllable);
    std::vector<std::string> want = spellings;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << syllable;
  }
}

// A folder of files, and the import of a schema in it.
struct SchemaFolder {
  test::TempDir dir;
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  ForeignTable import(const std::string& schema, ImportReport& report,
                      std::vector<std::string>* read = nullptr) {
    const std::string path = (dir / schema).string();
    return ReadRimeSchemaTable(path, ReadFileBytes(path), report, read, {});
  }
};

constexpr const char* kDictionary =
    "---\nname: pinyin\nimport_tables: [extra]\n...\n"
    "中\tzhong\t10\n國\tguo\t5\n中國\tzhong "
    "guo\t8\n鍾\tzhong\t20\n安\tan\t3\n女\tnv\t1\n兒\tr5\t1\n";

TEST(RimeSchema, IncludesPatchesAndSpellsItsDictionary) {
  SchemaFolder folder;
  folder.write("pinyin.dict.yaml", kDictionary);
  folder.write("extra.dict.yaml", "---\nname: extra\n...\n眾\tzhong\t15\n");
  folder.write("base.schema.yaml",
               "schema: {schema_id: base, name: 基礎}\n"
               "translator: {dictionary: pinyin, prism: base}\n"
               "speller: {alphabet: abcdefghijklmnopqrstuvwxyz}\n");
  folder.write("keys.yaml",
               "first:\n  __append:\n    - erase/^r5$/\n    - xform/^zh/V/\n    - xform/ong$/S/\n"
               "second:\n  __append:\n    - derive/^(.)n$/$1j/\n    - xlit/VS/vs/\n");
  // The schema includes another, merges its own keys into it, patches its algebra from
  // a file of patches (one of them optional and missing) and patches itself.
  folder.write("mine.schema.yaml",
               "__include: base.schema:/\n"
               "schema: {schema_id: mine}\n"
               "speller:\n  algebra:\n    __patch:\n      - keys:/first\n      - nothere:/x?\n"
               "      - keys:/second\n      - keys:/third?\n"
               "__patch:\n  - {translator/prism: mine}\n  - mine.custom:/patch?\n");
  ImportReport report;
  std::vector<std::string> read;
  const ForeignTable table = folder.import("mine.schema.yaml", report, &read);
  EXPECT_EQ(table.name, "基礎");  // the schema's name, merged from the one it includes
  std::vector<std::string> texts;
  for (const test::GivenEntry& e : test::EntriesOf(table)) texts.push_back(e.word + " " + e.code);
  // Within a code, the words of different readings by weight, as rime's lookup merges them.
  const std::vector<std::string> expected = {"安 aj", "安 an", "國 guo", "女 nv",
                                             "鍾 vs", "眾 vs", "中 vs",  "中國 vsguo"};
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(test::Named(report, "'r5'"));  // 兒: erased, so no key sequence types it
  EXPECT_EQ(read.front(), (folder.dir / "mine.schema.yaml").string());
  EXPECT_NE(std::find(read.begin(), read.end(), (folder.dir / "keys.yaml").string()), read.end());
  EXPECT_NE(std::find(read.begin(), read.end(), (folder.dir / "pinyin.dict.yaml").string()),
            read.end());
}

TEST(RimeSchema, RefusesASchemaThatTypesNoTableOrReferstoNothing) {
  SchemaFolder folder;
  folder.write("pinyin.dict.yaml", kDictionary);
  const std::map<std::string, std::string> faulty = {
      {"schema: {schema_id: x}\n", "names no dictionary"},
      {"translator: {dictionary: ../pinyin}\n", "no dictionary of the schema's folder"},
      {"translator: {dictionary: absent}\n", "absent.dict.yaml"},
      {"__include: /a\na: {__include: /b}\nb: {__include: /a}\n", "deep"},
      {"__include: nothere:/x\n", "nothere.yaml"},
      {"__include: /missing\ntranslator: {dictionary: pinyin}\n", "which is no node"},
      {"translator: [unclosed\n", "no YAML"},
  };
  for (const auto& [text, why] : faulty) {
    folder.write("bad.schema.yaml", text);
    ImportReport report;
    try {
      folder.import("bad.schema.yaml", report);
      ADD_FAILURE() << text << " was read";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << text << ": " << e.what();
    }
  }
}

// Debian's schemas, each read directly: its dictionary spelled as its user types it.
TEST(RimeSchema, ReadsTheSchemasDebianInstalls) {
  const std::string data = "/usr/share/rime-data/";
  struct Probe {
    const char* schema;
    const char* word;
    std::set<std::string> codes;  // some of the codes the word gets
  };
  const Probe probes[] = {
      {"double_pinyin", "中國", {"vsgo"}},
      {"double_pinyin_flypy", "中國", {"vsgo"}},
      {"luna_pinyin_simp", "中國", {"zhongguo"}},  // an include and a merge, no algebra applied
      {"terra_pinyin", "中", {"zhong-", "zhong", "zhong;"}},
      {"bopomofo", "安", {"0 "}},  // the first tone is the space bar
      {"zyenpheng", "中", {"triung"}},
      {"wubi86", "工", {"a", "aaaa"}},
  };
  for (const Probe& p : probes) {
    const std::string path = data + p.schema + ".schema.yaml";
    if (!std::filesystem::exists(path)) {
      GTEST_SKIP() << path << " is not installed (./dev setup)";
    }
    ImportReport report;
    const ForeignTable table = ReadRimeSchemaTable(path, ReadFileBytes(path), report, nullptr, {});
    std::set<std::string> codes;
    for (const ForeignEntry& e : table.entries) {
      if (table.word(e) == p.word) codes.emplace(table.code(e));
    }
    for (const std::string& code : p.codes) {
      EXPECT_TRUE(codes.contains(code)) << p.schema << ": " << p.word << " lacks " << code;
    }
    EXPECT_EQ(table.joinable, 0u) << p.schema;
  }
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

std::string HeadOf(const std::string& text) {
  return text.substr(0, text.find("\n...\n"));
}

// export --settings-from: the original dictionary's settings come back from the export,
// and a schema's name from the schema written beside it.
TEST(RimeRoundTrip, KeepsTheSettingsOfTheOriginalAndTheTablesName) {
  const Format& rime = *FindFormat("rime");
  const std::string data = "/usr/share/rime-data/";
  for (const char* name : {"cangjie5", "wubi86", "stroke", "luna_pinyin", "terra_pinyin"}) {
    const std::string original = data + name + ".dict.yaml";
    if (!std::filesystem::exists(original)) GTEST_SKIP() << original << " is not installed";
    ImportReport report;
    std::vector<std::string> read;
    ForeignReadOptions options;
    options.rime.joinSyllables = true;
    const ForeignTable table = rime.read(original, ReadFileBytes(original), options, report, read);
    const ImportedSource source = SourceFromForeignTable(table, {}, report);
    const TableContent content = ContentFromSource(source.units, "t.txt");
    ExportOptions keep{"t.txt", false, original};
    const ExportedText exported = rime.write(content, keep, "/nowhere/back.dict.yaml", report);
    const std::string head = ReadFileBytes(original);
    const std::string start = head.substr(head.find("\n---") + 4);
    const RimeHead before = ReadRimeHead(HeadOf(start), {original, 1}, report);
    const std::string back = exported.text.substr(exported.text.find("\n---") + 4);
    const RimeHead after = ReadRimeHead(HeadOf(back), {"back", 1}, report);
    EXPECT_EQ(after.name, "back");
    EXPECT_FALSE(after.sortByWeight);  // the lines are in the table's order
    EXPECT_EQ(after.usePresetVocabulary, before.usePresetVocabulary) << name;
    EXPECT_EQ(after.vocabulary, before.vocabulary) << name;
    EXPECT_EQ(after.maxPhraseLength, before.maxPhraseLength) << name;
    EXPECT_EQ(after.minPhraseWeight, before.minPhraseWeight) << name;
    EXPECT_EQ(after.ruleBasedEncoder, before.ruleBasedEncoder) << name;
    ASSERT_EQ(after.encoderRules.size(), before.encoderRules.size()) << name;
    for (std::size_t i = 0; i < before.encoderRules.size(); ++i) {
      EXPECT_EQ(after.encoderRules[i].formula, before.encoderRules[i].formula) << name;
      EXPECT_EQ(after.encoderRules[i].minLength, before.encoderRules[i].minLength) << name;
      EXPECT_EQ(after.encoderRules[i].maxLength, before.encoderRules[i].maxLength) << name;
    }
    EXPECT_EQ(after.excludePatterns, before.excludePatterns) << name;
    EXPECT_EQ(after.tailAnchor, before.tailAnchor) << name;
    // Without the original, none of it is said.
    const ExportedText plain = rime.write(content, {"t.txt"}, "/nowhere/back.dict.yaml", report);
    EXPECT_EQ(plain.text.find("use_preset_vocabulary"), std::string::npos) << name;
  }
  ImportReport report;
  ExportOptions missing{"t.txt", false, "/nowhere/none.dict.yaml"};
  EXPECT_THROW(rime.write(TableContent{}, missing, "/nowhere/back.dict.yaml", report), Error);
}

TEST(RimeRoundTrip, ASchemasNameComesBackFromTheSchemaWrittenBesideTheTable) {
  SchemaFolder folder;
  folder.write("pinyin.dict.yaml", kDictionary);
  folder.write("extra.dict.yaml", "---\nname: extra\n...\n");
  folder.write("mine.schema.yaml",
               "schema: {schema_id: mine, name: 我的方案}\ntranslator: {dictionary: pinyin}\n"
               "speller: {algebra: [xform/^zh/V/, xlit/V/v/]}\n");
  ImportReport report;
  const ForeignTable table = folder.import("mine.schema.yaml", report);
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, "t.txt");
  const Format& rime = *FindFormat("rime");
  const std::string out = (folder.dir / "back.dict.yaml").string();
  const ExportedText exported = rime.write(content, {"t.txt", true}, out, report);
  ASSERT_EQ(exported.beside.size(), 1u);
  std::ofstream(out, std::ios::binary) << exported.text;
  folder.write(exported.beside[0].name, exported.beside[0].text);
  const ForeignTable again = folder.import("back.schema.yaml", report);
  EXPECT_EQ(again.name, "我的方案");
  EXPECT_EQ(test::EntriesOf(again).size(), test::EntriesOf(table).size());
}

}  // namespace
}  // namespace mbgen
