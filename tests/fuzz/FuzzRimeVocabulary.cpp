// Fuzz target: a rime preset vocabulary (essay.txt), read and used by a small dictionary
// of each kind: coded by rules (also rules counting code units from the end, with a tail
// anchor), or by joining its characters' codes with blanks, with and without joining the
// syllables for a source. The first byte picks the dictionary, the rest is the
// vocabulary.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzInterop.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/rime/RimeDictionary.h"
#include "interop/rime/RimeVocabulary.h"

namespace {

constexpr std::string_view kByRules =
    "---\nname: rules\nuse_preset_vocabulary: true\nmax_phrase_length: 4\nmin_phrase_weight: 2\n"
    "columns: [text, code, weight, stem]\n"
    "encoder:\n  exclude_patterns: ['^z.*$']\n  rules:\n"
    "    - length_equal: 2\n      formula: \"AaAzBaBbBz\"\n"
    "    - length_in_range: [3, 10]\n      formula: \"AaBzCaYzZz\"\n  tail_anchor: \"'\"\n...\n"
    "甲\tab\t10\n甲\tabc\t1%\n乙\tb'c\t\n乙\tzz\t5\n丙\tcd\t50%\tcx\n丁\td\n戊\tef\tx\n";

constexpr std::string_view kByJoining =
    "---\nname: pinyin\nuse_preset_vocabulary: true\n...\n"
    "甲\tjia\t90%\n甲\tga\t10%\n乙\tyi\n丙\tbing\n丁\tding\t3\n丁\tzheng\n甲乙\tjia yi\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view vocabularyText(reinterpret_cast<const char*>(data) + 1, size - 1);
  const mbgen::RimeVocabulary vocabulary = mbgen::RimeVocabulary::Parse(vocabularyText);
  const auto& entries = vocabulary.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FUZZ_CHECK(!entries[i].phrase.empty());
    FUZZ_CHECK(mbgen::IsValidUtf8(entries[i].phrase));
    FUZZ_CHECK(entries[i].phrase.find('\t') == std::string::npos);
    FUZZ_CHECK(i == 0 || entries[i - 1].phrase < entries[i].phrase);
    FUZZ_CHECK(vocabulary.weightOf(entries[i].phrase) == &entries[i].weight);
  }

  const unsigned choice = data[0] % 3;
  const std::string_view dictionary = choice == 0 ? kByRules : kByJoining;
  mbgen::RimeImportOptions options;
  options.joinSyllables = choice == 2;
  options.vocabularyPhrases = (data[0] & 0x80) == 0;
  mbgen::RimeReadHooks hooks;
  hooks.loadVocabulary = [&](const std::string&) {
    return mbgen::RimeFile{"essay.txt", std::string(vocabularyText)};
  };
  const mbgen::RimeTableLoader none = [](const std::string& name) -> mbgen::RimeFile {
    throw mbgen::Error("no table " + name);
  };
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  try {
    table = mbgen::ParseRimeDictionary(dictionary, "fuzz.dict.yaml", none, report, options, hooks);
  } catch (const mbgen::Error&) {
    FUZZ_CHECK(false);  // the dictionaries are sound, whatever the vocabulary holds
  }
  FUZZ_CHECK(table.weights.size() <= table.entries.size());
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    FUZZ_CHECK(std::isfinite(table.weight(i)));
    if (options.joinSyllables) {
      FUZZ_CHECK(table.code(table.entries[i]).find(' ') == std::string_view::npos);
    }
  }
  CheckImport(table, report);
  return 0;
}
