// A schema's codes, compared with librime's own engine: each double-pinyin schema Debian
// installs is imported (its dictionary spelled by its speller's algebra), and librime,
// given a schema of our own with the same speller and dictionary that only looks words up
// (no completion, no sentences, no user dictionary), types a deterministic sample of the
// codes that have several candidates. The words of a code must be there, in the order
// the import gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "interop/Formats.h"
#include "interop/RimeEngine.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/rime/RimeSchema.h"
#include "support/Fixtures.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kData = "/usr/share/rime-data/";
// Upper bound handed to CompareOrder by both tests, so a schema with far more codes of several
// words still costs a limited number of typed codes.
constexpr std::size_t kSampledCodes = 3000;

std::string Path(const std::string& schema) {
  return std::string(kData) + schema + ".schema.yaml";
}

// A text as YAML writes it between double quotes.
std::string Quoted(const std::string& text) {
  // Inside double quotes YAML reads a backslash as the start of an escape, so a rule holding \1
  // has to be written \\1 to reach librime unchanged. Only the backslash and the quote are
  // escaped; a line break or control character would pass through as it is.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The codes of letters with several words, each with its words in the content's order.
std::vector<std::pair<std::string, std::vector<std::string>>> CodesWithSeveralWords(
    const TableContent& content) {
  // The map sorts the codes, so the result has the same order on each run, while the words of one
  // code stay in the order of the entries.
  std::map<std::u16string, std::vector<std::string>> words;
  for (const ContentEntry& e : content.entries) {
    words[std::u16string(e.code)].push_back(Utf8FromUtf16(e.word));
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> several;
  for (auto& [code, list] : words) {
    // A code with any other key, such as a semicolon or a digit, is left out of the comparison.
    const bool letters =
        std::all_of(code.begin(), code.end(), [](char16_t u) { return u >= u'a' && u <= u'z'; });
    // A single word has no order to compare, hence at least two. The list is moved out, which is
    // fine because the map is local and not read again.
    if (list.size() >= 2 && letters) several.emplace_back(Utf8FromUtf16(code), std::move(list));
  }
  return several;
}

// The parameter is a bare schema id such as double_pinyin; Path adds the folder and the extension.
class RimeSchemaPeer : public ::testing::TestWithParam<const char*> {};
// Here the parameter is a whole file name, since the input may be a dictionary or a schema.
class RimeExportedSchema : public ::testing::TestWithParam<const char*> {};

#ifdef MBGEN_HAVE_LIBRIME

TEST_P(RimeSchemaPeer, CodesTypeTheirWordsInLibrimesOrder) {
  const std::string name = GetParam();
  if (!fs::exists(Path(name))) GTEST_SKIP() << Path(name) << " is not installed (./dev setup)";
  ImportReport report;
  // Parsed on its own for the alphabet, algebra and dictionary name that the probe schema repeats;
  // the words to compare come from the separate table import below. The callback receives names
  // without .yaml.
  const RimeSchema schema = ParseRimeSchema(
      ReadFileBytes(Path(name)),
      [](const std::string& file) { return ReadFileBytes(std::string(kData) + file + ".yaml"); },
      report);
  const ForeignTable table =
      ReadRimeSchemaTable(Path(name), ReadFileBytes(Path(name)), report, nullptr, {});
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, "probe.txt");
  const auto several = CodesWithSeveralWords(content);
  // Guards against a hollow pass: an import that lost most of its entries could still agree on the
  // few codes left.
  ASSERT_GT(several.size(), 1000u);

  // The prefix keeps the probe apart from the installed schema of the same name. The id also names
  // the prism, so the spellings built from this algebra do not share a file with another schema's.
  const std::string id = "mbgen_schema_probe_" + name;
  std::string text = "schema:\n  schema_id: " + id + "\n  name: " + id +
                     "\n  version: \"1\"\n"
                     "engine:\n  processors: [speller, selector, express_editor]\n"
                     "  segmentors: [abc_segmentor]\n  translators: [script_translator]\n"
                     "speller:\n  alphabet: " +
                     Quoted(schema.alphabet) + "\n  delimiter: \" '\"\n  algebra:\n";
  for (const std::string& rule : schema.algebra) text += "    - " + Quoted(rule) + "\n";
  // Each of these switches would add or reorder candidates beyond the plain lookup: completion
  // brings words of longer codes, sentences are composed, and a user dictionary ranks by earlier
  // typing.
  text += "menu:\n  page_size: 10\ntranslator:\n  dictionary: " + schema.dictionary +
          "\n  prism: " + id +
          "\n  enable_completion: false\n  enable_sentence: false\n  enable_user_dict: false\n"
          "  enable_encoder: false\n  enable_charset_filter: false\n";
  // One engine serves both tests, so each deploys under an id of its own. Deployment comes before
  // start, and the session selects the schema only after both.
  RimeEngine& engine = RimeEngine::instance();
  ASSERT_TRUE(engine.deploy(id, text, {schema.dictionary + ".dict.yaml"}));
  engine.start();
  RimeApi* api = engine.api();
  const RimeSessionId session = api->create_session();
  ASSERT_NE(session, 0u);
  ASSERT_TRUE(api->select_schema(session, id.c_str()));

  const OrderComparison compared = CompareOrder(engine, session, several, kSampledCodes);
  api->destroy_session(session);
  std::printf("%s: %zu of %zu codes typed (of %zu with several candidates) as librime types them\n",
              name.c_str(), compared.same, compared.typed, several.size());
  std::string shown;
  for (const std::string& d : compared.differing) shown += "\n  " + d;
  // Allows a few differences: with 3000 codes typed, 2970 alike are just enough.
  EXPECT_GE(compared.share(), 0.99)
      << compared.same << " of " << compared.typed << " codes alike; for example:" << shown;
}

// What export --schema writes, as rime uses it: librime deploys the schema beside the
// dictionary as it is, and each sampled code lists its words in the table's order.
TEST_P(RimeExportedSchema, TypesEachCodesWordsInTheTablesOrder) {
  const std::string input = std::string(kData) + GetParam();
  if (!fs::exists(input)) GTEST_SKIP() << input << " is not installed (./dev setup)";
  ImportReport report;
  const Format& rime = *FindFormat("rime");
  std::vector<std::string> read;
  const ForeignTable table = rime.read(input, ReadFileBytes(input), {}, report, read);
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, "exported.txt");
  test::TempDir work;
  const std::string file = fs::path(input).filename().string();
  // The name is cut at the first dot, so wubi86.dict.yaml gives mbgen_exported_wubi86. Dictionary
  // file, schema file and schema id all build on it.
  const std::string name = "mbgen_exported_" + file.substr(0, file.find('.'));
  const std::string dictionary = (work / (name + ".dict.yaml")).string();
  // The true asks for a schema beside the dictionary; it comes back as text in beside and is not
  // read from disk here.
  const ExportedText exported = rime.write(content, {"exported.txt", true}, dictionary, report);
  ASSERT_EQ(exported.beside.size(), 1u);
  EXPECT_EQ(exported.beside[0].name, name + ".schema.yaml");
  // The temporary stream closes at the end of this statement, so the dictionary is complete on
  // disk before deploy is given its path.
  std::ofstream(dictionary, std::ios::binary) << exported.text;
  RimeEngine& engine = RimeEngine::instance();
  ASSERT_TRUE(engine.deploy(name, exported.beside[0].text, {dictionary}));
  engine.start();
  RimeApi* api = engine.api();
  const RimeSessionId session = api->create_session();
  ASSERT_NE(session, 0u);
  ASSERT_TRUE(api->select_schema(session, name.c_str()));
  const auto several = CodesWithSeveralWords(content);
  ASSERT_GT(several.size(), 1000u);
  const OrderComparison compared = CompareOrder(engine, session, several, kSampledCodes);
  api->destroy_session(session);
  std::printf("%s: %zu of %zu codes typed in the table's order\n", GetParam(), compared.same,
              compared.typed);
  std::string shown;
  for (const std::string& d : compared.differing) shown += "\n  " + d;
  // Stricter than the import's comparison, because the exported table states its own order: of
  // 3000 codes typed, at most 3 may differ.
  EXPECT_GE(compared.share(), 0.999)
      << compared.same << " of " << compared.typed << " codes alike; for example:" << shown;
}

#else

// Without librime the same test names still exist and skip, so the instantiations below have tests
// to run and the gap shows in the results.
TEST_P(RimeExportedSchema, TypesEachCodesWordsInTheTablesOrder) {
  GTEST_SKIP() << "librime's development files (librime-dev) were not found when this was "
                  "built; ./dev setup installs them";
}

TEST_P(RimeSchemaPeer, CodesTypeTheirWordsInLibrimesOrder) {
  GTEST_SKIP() << "librime's development files (librime-dev) were not found when this was "
                  "built; ./dev setup installs them";
}

#endif

INSTANTIATE_TEST_SUITE_P(Installed, RimeSchemaPeer,
                         ::testing::Values("double_pinyin", "double_pinyin_flypy",
                                           "double_pinyin_mspy", "double_pinyin_abc",
                                           "double_pinyin_pyjj"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param);
                         });

INSTANTIATE_TEST_SUITE_P(Installed, RimeExportedSchema,
                         ::testing::Values("wubi86.dict.yaml", "double_pinyin.schema.yaml"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string name = p.param;
                           // GoogleTest allows no dots in a test name, so
                           // double_pinyin.schema.yaml becomes double_pinyin.
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace mbgen
