// Fuzz target: mbgen encode. The bytes before "\n=====\n" are a source (UTF-16LE), the
// rest a list of phrases (UTF-8). The phrases are coded by the source's rules from the
// source and from the table a compile makes of it, which must give the same codes when
// the compile kept every entry (no key error, no line dropped or cut) and no phrase
// reached PhraseCoder::kMaxCandidates codes; every phrase gets at most that many, and the
// lines and the entries say the same. (The candidates of a character with several
// longest codes come in the order the input lists them, file order for a source, the
// table's for a table, so the two are compared as sets of codes.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "interop/ForeignText.h"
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
  // The entries are kept only for a source (with its MaxCodes).
  FUZZ_CHECK(encoded.entries.empty());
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

// The codes two coders give each phrase of the list must be the same, as sets: a
// character's candidates come in the order its input lists them, so only where neither
// reached the cap (where which codes were kept may depend on that order).
void CheckSameCodes(std::string_view list, const PhraseCoder& a, const PhraseCoder& b) {
  ForEachLine(WithoutByteOrderMark(list), 1, [&](std::string_view line, std::size_t) {
    const std::string_view phrase = TrimBlanks(line.substr(0, line.find('\t')));
    if (phrase.empty() || !IsValidUtf8(phrase)) return true;
    const std::u16string units = Utf16FromUtf8(phrase);
    auto fromA = a.encode(units);
    auto fromB = b.encode(units);
    FUZZ_CHECK(fromA.index() == fromB.index());
    auto* codesA = std::get_if<std::vector<std::u16string>>(&fromA);
    auto* codesB = std::get_if<std::vector<std::u16string>>(&fromB);
    if (codesA == nullptr || codesA->size() >= PhraseCoder::kMaxCandidates ||
        codesB->size() >= PhraseCoder::kMaxCandidates) {
      return true;
    }
    std::sort(codesA->begin(), codesA->end());
    std::sort(codesB->begin(), codesB->end());
    FUZZ_CHECK(*codesA == *codesB);
    return true;
  });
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
  // The coder reads only the single characters' entries: a content of only those codes
  // every phrase the same, in the same order.
  const PhraseCoder fromSingle(ContentFromSource(source, "t.txt", EntriesKept::SingleCharacters));
  FUZZ_CHECK(EncodePhrases(list, fromSingle).text == bySource.text);
  const EncodedPhrases forSource = EncodePhrases(list, fromSource, content->maxCodes);
  FUZZ_CHECK(forSource.entries.size() == forSource.codes);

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
  CheckSameCodes(list, fromSource, fromTable);
  return 0;
}
