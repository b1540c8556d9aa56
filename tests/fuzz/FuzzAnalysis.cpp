// Fuzz target: what stats, diff and stats --html do with two inputs of any kind mbgen
// reads (a source, a code-table file, a rime dictionary, an ibus-table database or text,
// a libime text), a set of one's own and a frequency list. The first byte names the two
// files (and so what their names tell: NAME.dict.yaml, .db, .mb, .txt) and the options;
// the rest is the first input, then the second, then the set, then the frequency list,
// split at "\n=====\n". Every input that is read must keep the promises the figures make
// of one another, compare as the same with itself, and give a page of valid UTF-8 with
// no control character in it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "analysis/AnalysedTable.h"
#include "analysis/Charsets.h"
#include "analysis/Frequencies.h"
#include "analysis/ReportPage.h"
#include "analysis/TableDiff.h"
#include "analysis/TableStatistics.h"
#include "base/Error.h"
#include "base/Utf16.h"

namespace {

constexpr const char* kNames[] = {"a.txt", "a.dict.yaml", "a.mb", "a.db"};
constexpr std::string_view kSplit = "\n=====\n";

std::vector<std::string_view> Parts(std::string_view rest) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const std::size_t at = rest.find(kSplit);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kSplit.size());
  }
  parts.push_back(rest);
  return parts;
}

std::optional<mbgen::AnalysedTable> Read(const char* name, std::string_view bytes, bool sorted) {
  try {
    return mbgen::AnalysedTableFromBytes(name, std::string(bytes), sorted);
  } catch (const mbgen::Error&) {
    return std::nullopt;  // an input mbgen refuses, with a message: that is all it owes
  }
}

void CheckFigures(const mbgen::AnalysedTable& table, const mbgen::TableStatistics& figures) {
  FUZZ_CHECK(figures.entries == table.content.entries.size());
  std::size_t byLength = 0;
  for (const auto& [length, entries] : figures.codeLengths) byLength += entries;
  FUZZ_CHECK(byLength == figures.entries);
  FUZZ_CHECK(figures.codes <= figures.entries);
  for (const mbgen::CharsetFigures& set : figures.charsets) {
    FUZZ_CHECK(set.covered + set.missing == set.size);
    FUZZ_CHECK(set.missingCharacters.size() == set.missing);
    FUZZ_CHECK(set.duplicates <= set.covered);
    FUZZ_CHECK(set.notFirst <= set.covered);
    FUZZ_CHECK(set.notFirstAtBest <= set.covered);
    if (set.frequency && set.frequency->selectionRate) {
      FUZZ_CHECK(*set.frequency->selectionRate >= 0 && *set.frequency->selectionRate <= 1);
    }
  }
}

void CheckPage(const std::string& page) {
  FUZZ_CHECK(mbgen::IsValidUtf8(page));
  for (const char c : page) {
    const auto u = static_cast<unsigned char>(c);
    FUZZ_CHECK(u >= 0x20 || u == '\n');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1 << 16)) return 0;
  const unsigned options = data[0];
  const std::vector<std::string_view> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const bool sorted = (options & 0x10) != 0;
  const std::optional<mbgen::AnalysedTable> older = Read(kNames[options & 3], parts[0], sorted);
  if (!older) return 0;

  static const mbgen::Charset gb2312 = *mbgen::BuiltinCharset("gb2312");
  std::vector<mbgen::Charset> sets{gb2312};
  if (parts.size() > 2) {
    try {
      sets.push_back(mbgen::CharsetFromText(parts[2], "own.txt"));
    } catch (const mbgen::Error&) {
    }
  }
  std::optional<mbgen::Frequencies> frequencies;
  if (parts.size() > 3) {
    try {
      frequencies = (options & 0x20) != 0
                        ? mbgen::FrequenciesFromCorpus(parts[3])
                        : mbgen::FrequenciesFromList(
                              parts[3], (options & 0x40) != 0 ? mbgen::FrequencyCounts::kSingle
                                                              : mbgen::FrequencyCounts::kSplit);
    } catch (const mbgen::Error&) {
    }
  }
  const mbgen::Frequencies* weights = frequencies ? &*frequencies : nullptr;

  const mbgen::TableStatistics olderFigures = mbgen::ComputeStatistics(*older, sets, weights);
  CheckFigures(*older, olderFigures);
  const mbgen::DiffInput olderInput(*older);
  FUZZ_CHECK(mbgen::DiffTables(olderInput, olderInput).same());
  std::vector<mbgen::ReportInput> inputs{{older->path, "older", &olderFigures}};

  std::optional<mbgen::AnalysedTable> newer;
  if (parts.size() > 1) newer = Read(kNames[(options >> 2) & 3], parts[1], sorted);
  std::optional<mbgen::TableStatistics> newerFigures;
  if (newer) {
    newerFigures = mbgen::ComputeStatistics(*newer, sets, weights);
    CheckFigures(*newer, *newerFigures);
    const mbgen::DiffInput newerInput(*newer);
    const mbgen::TableDiff forth = mbgen::DiffTables(olderInput, newerInput);
    const mbgen::TableDiff back = mbgen::DiffTables(newerInput, olderInput);
    FUZZ_CHECK(forth.added.size() == back.removed.size());
    FUZZ_CHECK(forth.removed.size() == back.added.size());
    FUZZ_CHECK(forth.changed.size() == back.changed.size());
    FUZZ_CHECK(forth.same() == back.same());
    inputs.push_back({newer->path, "newer", &*newerFigures});
  }
  CheckPage(mbgen::ReportPage(inputs, {"mbgen stats", "--freq or --corpus", "mbgen stats --help"}));
  return 0;
}
