// The order of the candidates of a code, compared with librime's own engine: each
// dictionary Debian installs for rime is deployed by librime into a temporary user
// folder, with a schema of our own that only looks words up (no completion, no
// sentences, no user dictionary), and librime types a deterministic sample of the codes
// that have several candidates. The words of a code must come in the order the import
// gives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "interop/RimeEngine.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/rime/RimeDictionary.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;

// Both sides read from this folder: the import opens the dictionary here, and the engine links the
// same file into its own shared folder. A difference in order can therefore not come from
// different data.
constexpr const char* kRimeData = "/usr/share/rime-data/";

// At most this many codes of one dictionary are typed; the codes with several
// candidates are taken at an even step through the table.
constexpr std::size_t kSampledCodes = 4000;

struct Probe {
  const char* dictionary;
  bool script;          // luna_pinyin: syllables, looked up by rime's script translator
  bool joinSyllables;   // the import joins them, as a source needs
  bool digits = false;  // its syllables end in a tone's digit (terra_pinyin)
};

void PrintTo(const Probe& probe, std::ostream* out) {
  *out << probe.dictionary;
}

// The codes of the import with several words, each with its words in the source's order.
std::vector<std::pair<std::string, std::vector<std::string>>> CodesWithSeveralWords(
    const Probe& probe) {
  const std::string path = std::string(kRimeData) + probe.dictionary + ".dict.yaml";
  ImportReport report;
  RimeImportOptions options;
  options.joinSyllables = probe.joinSyllables;
  const ForeignTable table =
      ReadRimeDictionary(path, ReadFileBytes(path), report, nullptr, options);
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, "probe.txt");
  std::map<std::u16string, std::vector<std::string>> words;
  for (const ContentEntry& e : content.entries) {
    words[std::u16string(e.code)].push_back(Utf8FromUtf16(e.word));
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> several;
  for (auto& [code, list] : words) {
    const bool letters = std::all_of(code.begin(), code.end(), [&](char16_t u) {
      return (u >= u'a' && u <= u'z') || (probe.digits && u >= u'0' && u <= u'9');
    });
    if (list.size() >= 2 && letters) several.emplace_back(Utf8FromUtf16(code), std::move(list));
  }
  return several;
}

class RimePeerOrder : public ::testing::TestWithParam<Probe> {};

#ifdef MBGEN_HAVE_LIBRIME

std::string SchemaText(const Probe& probe) {
  const std::string id = std::string("mbgen_probe_") + probe.dictionary;
  std::string text = "schema:\n  schema_id: " + id + "\n  name: " + id +
                     "\n  version: \"1\"\n"
                     "engine:\n  processors: [speller, selector, express_editor]\n"
                     "  segmentors: [abc_segmentor]\n";
  text +=
      probe.script ? "  translators: [script_translator]\n" : "  translators: [table_translator]\n";
  text += "speller:\n  alphabet: abcdefghijklmnopqrstuvwxyz" +
          std::string(probe.digits ? "0123456789" : "") +
          "\n  delimiter: \" '\"\n"
          "menu:\n  page_size: 10\n"
          "translator:\n  dictionary: " +
          std::string(probe.dictionary) +
          "\n  enable_completion: false\n  enable_sentence: false\n  enable_user_dict: false\n"
          "  enable_encoder: false\n  enable_charset_filter: false\n";
  return text;
}

TEST_P(RimePeerOrder, CandidatesOfACodeComeInLibrimesOrder) {
  const Probe& probe = GetParam();
  const std::string path = std::string(kRimeData) + probe.dictionary + ".dict.yaml";
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed (./dev setup installs it)";
  RimeEngine& engine = RimeEngine::instance();
  // The dictionary, those it imports (jyut6ping3.chars.dict.yaml of jyut6ping3) and the
  // word lists beside essay.txt (jyut6ping3's essay-cantonese.txt).
  std::vector<std::string> files{std::string(probe.dictionary) + ".dict.yaml"};
  for (const auto& f : fs::directory_iterator(kRimeData)) {
    const std::string name = f.path().filename().string();
    if ((name.starts_with(std::string(probe.dictionary) + ".") && name.ends_with(".dict.yaml") &&
         name != files.front()) ||
        name.starts_with("essay-")) {
      files.push_back(name);
    }
  }
  ASSERT_TRUE(
      engine.deploy(std::string("mbgen_probe_") + probe.dictionary, SchemaText(probe), files))
      << "librime does not deploy the schema of " << probe.dictionary;
  engine.start();
  RimeApi* api = engine.api();
  const RimeSessionId session = api->create_session();
  ASSERT_NE(session, 0u);
  ASSERT_TRUE(
      api->select_schema(session, (std::string("mbgen_probe_") + probe.dictionary).c_str()));

  const auto several = CodesWithSeveralWords(probe);
  ASSERT_FALSE(several.empty());
  const OrderComparison compared = CompareOrder(engine, session, several, kSampledCodes);
  const std::size_t typed = compared.typed;
  const std::size_t same = compared.same;
  const std::vector<std::string>& differing = compared.differing;
  api->destroy_session(session);
  const double share = static_cast<double>(same) / static_cast<double>(typed);
  std::printf("%s: %zu of %zu codes typed (of %zu with several candidates) in librime's order\n",
              probe.dictionary, same, typed, several.size());
  RecordProperty("codes_typed", static_cast<int>(typed));
  RecordProperty("same_order", static_cast<int>(same));
  std::string shown;
  for (const std::string& d : differing) shown += "\n  " + d;
  EXPECT_GE(share, 0.999) << same << " of " << typed << " codes (of " << several.size()
                          << " with several candidates) in librime's order; for example:" << shown;
}

#else

// The same test name without librime keeps the instantiation below valid and shows the cases as
// skipped, not absent.
TEST_P(RimePeerOrder, CandidatesOfACodeComeInLibrimesOrder) {
  GTEST_SKIP() << "librime's development files (librime-dev) were not found when this was "
                  "built; ./dev setup installs them";
}

#endif

INSTANTIATE_TEST_SUITE_P(
    Installed, RimePeerOrder,
    ::testing::Values(Probe{"wubi86", false, false}, Probe{"cangjie5", false, false},
                      Probe{"stroke", false, false}, Probe{"luna_pinyin", true, true},
                      Probe{"pinyin_simp", true, true}, Probe{"terra_pinyin", true, true, true},
                      Probe{"wugniu_lopha", true, true}, Probe{"soutzoe", true, true},
                      Probe{"quick5", true, true}, Probe{"jyut6ping3", true, true, true}),
    [](const ::testing::TestParamInfo<Probe>& p) { return std::string(p.param.dictionary); });

}  // namespace
}  // namespace mbgen
