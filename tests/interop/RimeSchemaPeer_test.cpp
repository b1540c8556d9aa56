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
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "interop/RimeEngine.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/rime/RimeSchema.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kData = "/usr/share/rime-data/";
constexpr std::size_t kSampledCodes = 3000;

std::string Path(const std::string& schema) {
  return std::string(kData) + schema + ".schema.yaml";
}

// A text as YAML writes it between double quotes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

class RimeSchemaPeer : public ::testing::TestWithParam<const char*> {};

#ifdef MBGEN_HAVE_LIBRIME

TEST_P(RimeSchemaPeer, CodesTypeTheirWordsInLibrimesOrder) {
  const std::string name = GetParam();
  if (!fs::exists(Path(name))) GTEST_SKIP() << Path(name) << " is not installed (./dev setup)";
  ImportReport report;
  const RimeSchema schema = ParseRimeSchema(
      ReadFileBytes(Path(name)),
      [](const std::string& file) { return ReadFileBytes(std::string(kData) + file + ".yaml"); },
      report);
  const ForeignTable table = ReadRimeSchemaTable(Path(name), ReadFileBytes(Path(name)), report,
                                                 nullptr, {});
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, "probe.txt");
  std::map<std::u16string, std::vector<std::string>> words;
  for (const ContentEntry& e : content.entries) words[e.code].push_back(Utf8FromUtf16(e.word));
  std::vector<std::pair<std::string, std::vector<std::string>>> several;
  for (auto& [code, list] : words) {
    const bool letters =
        std::all_of(code.begin(), code.end(), [](char16_t u) { return u >= u'a' && u <= u'z'; });
    if (list.size() >= 2 && letters) several.emplace_back(Utf8FromUtf16(code), std::move(list));
  }
  ASSERT_GT(several.size(), 1000u);

  const std::string id = "mbgen_schema_probe_" + name;
  std::string text = "schema:\n  schema_id: " + id + "\n  name: " + id +
                     "\n  version: \"1\"\n"
                     "engine:\n  processors: [speller, selector, express_editor]\n"
                     "  segmentors: [abc_segmentor]\n  translators: [script_translator]\n"
                     "speller:\n  alphabet: " +
                     Quoted(schema.alphabet) + "\n  delimiter: \" '\"\n  algebra:\n";
  for (const std::string& rule : schema.algebra) text += "    - " + Quoted(rule) + "\n";
  text += "menu:\n  page_size: 10\ntranslator:\n  dictionary: " + schema.dictionary +
          "\n  prism: " + id +
          "\n  enable_completion: false\n  enable_sentence: false\n  enable_user_dict: false\n"
          "  enable_encoder: false\n  enable_charset_filter: false\n";
  RimeEngine& engine = RimeEngine::instance();
  ASSERT_TRUE(engine.deploy(id, text, {schema.dictionary + ".dict.yaml"}));
  engine.start();
  RimeApi* api = engine.api();
  const RimeSessionId session = api->create_session();
  ASSERT_NE(session, 0u);
  ASSERT_TRUE(api->select_schema(session, id.c_str()));

  const std::size_t step = std::max<std::size_t>(1, several.size() / kSampledCodes);
  std::size_t typed = 0;
  std::size_t same = 0;
  std::vector<std::string> differing;
  for (std::size_t i = 0; i < several.size(); i += step) {
    const auto& [code, list] = several[i];
    ++typed;
    const std::set<std::string> ours(list.begin(), list.end());
    std::vector<std::string> theirs;
    std::set<std::string> seen;
    for (const std::string& t : engine.candidates(session, code, list.size() * 4 + 40)) {
      if (ours.contains(t) && seen.insert(t).second) theirs.push_back(t);
    }
    if (theirs == list) {
      ++same;
    } else if (differing.size() < 10) {
      std::string shown = code + ": ours";
      for (const std::string& w : list) shown += " " + w;
      shown += "; librime's";
      for (const std::string& w : theirs) shown += " " + w;
      differing.push_back(shown);
    }
  }
  api->destroy_session(session);
  std::printf("%s: %zu of %zu codes typed (of %zu with several candidates) as librime types them\n",
              name.c_str(), same, typed, several.size());
  std::string shown;
  for (const std::string& d : differing) shown += "\n  " + d;
  EXPECT_GE(static_cast<double>(same) / static_cast<double>(typed), 0.99)
      << same << " of " << typed << " codes alike; for example:" << shown;
}

#else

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

}  // namespace
}  // namespace mbgen
