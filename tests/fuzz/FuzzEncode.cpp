// Fuzz target: mbgen encode. The bytes before "\n=====\n" are a source (UTF-16LE), the
// rest a list of phrases (UTF-8). The phrases are coded by the source's rules from the
// source and from the table a compile makes of it, which must give the same codes when
// the compile kept every entry (no key error, no line dropped or cut) and no phrase
// reached PhraseCoder::kMaxCandidates codes; every phrase gets at most that many, and the
// lines and the entries say the same. (The candidates of a character with several
// longest codes come in the order the input lists them, file order for a source, the
// table's for a table, so the two are compared as sets of lines.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "interop/phrases/EncodePhrases.h"
#include "interop/phrases/PhraseCoder.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"
#include "table/CodeTableReader.h"
#include "table/TableContent.h"
#include "table/VerifyCodeTable.h"
#include "writer/ByteSink.h"
#include "writer/WriteCodeTable.h"

namespace {

using namespace mbgen;

constexpr std::string_view kSplit = "\n=====\n";

void CheckEncoded(const EncodedPhrases& encoded, std::string_view list) {
  FUZZ_CHECK(encoded.entries.size() == encoded.codes);
  FUZZ_CHECK(IsValidUtf8(encoded.text));
  std::size_t lines = 0;
  for (const char c : encoded.text) lines += c == '\n' ? 1 : 0;
  FUZZ_CHECK(lines == encoded.codes);
  FUZZ_CHECK(encoded.codes <= encoded.coded * PhraseCoder::kMaxCandidates);
  FUZZ_CHECK(encoded.skipped.size() <= encoded.skippedCount);
  std::size_t listLines = 1;
  for (const char c : list) listLines += c == '\n' ? 1 : 0;
  // A skip is a phrase or one of its codes: a coded phrase may have codes skipped too.
  FUZZ_CHECK(encoded.coded <= listLines);
  for (const SkippedPhrase& skipped : encoded.skipped) {
    FUZZ_CHECK(skipped.line >= 1 && skipped.line <= listLines);
  }
}

// The lines of the text in order, or none when a phrase has as many codes as the cap, so
// that which of its codes were kept may depend on their order.
std::optional<std::vector<std::string_view>> SortedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::map<std::string_view, std::size_t> perPhrase;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (++perPhrase[line.substr(0, line.find('\t'))] >= PhraseCoder::kMaxCandidates) {
      return std::nullopt;
    }
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The table a compile makes of the source, when it kept every entry of its lines.
std::optional<CodeTableReader> CompiledWhole(std::u16string_view units) {
  const Description d = ReadDescriptionFromUnits(units, "t.txt");
  if (!d.convertible()) return std::nullopt;
  TSourceSettings settings = d.settings;
  Tmbstruct model;
  InitModel(model, settings, d.name, d.wildcardText, false);
  test::RecordingHost host;
  const ScanResult scan = ScanTextBlock(units, settings, model, host);
  if (scan.end != ScanResult::End::EndOfData || scan.droppedLines != 0 || scan.cutLines != 0) {
    return std::nullopt;
  }
  MemorySink sink;
  if (!WriteCodeTable(model, sink, host)) return std::nullopt;
  CodeTableReader table = CodeTableReader::FromBytes(
      std::string_view(reinterpret_cast<const char*>(sink.bytes.data()), sink.bytes.size()));
  FUZZ_CHECK(VerifyCodeTable(table).sound());
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find(kSplit);
  if (split == std::string_view::npos) return 0;
  const std::string_view list = bytes.substr(split + kSplit.size());
  const SourceUnits units = UnitsFromBytes(bytes.data(), split);
  const std::u16string_view source(units.data(), units.size());

  std::optional<TableContent> content;
  try {
    content = ContentFromSource(source, "t.txt");
  } catch (const Error&) {
    return 0;  // a source encode refuses, with a message
  }
  const PhraseCoder fromSource(*content);
  const EncodedPhrases bySource = EncodePhrases(list, fromSource);
  CheckEncoded(bySource, list);

  std::optional<CodeTableReader> table;
  try {
    table = CompiledWhole(source);
  } catch (const Error&) {
    return 0;  // an entry too long for the file
  }
  if (!table) return 0;
  const TableContent compiled = ContentFromCodeTable(*table);
  const PhraseCoder fromTable(compiled);
  const EncodedPhrases byTable = EncodePhrases(list, fromTable);
  CheckEncoded(byTable, list);
  const auto tableLines = SortedLines(byTable.text);
  const auto sourceLines = SortedLines(bySource.text);
  if (tableLines && sourceLines) FUZZ_CHECK(*tableLines == *sourceLines);
  return 0;
}
