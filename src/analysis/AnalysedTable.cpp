#include "analysis/AnalysedTable.h"

#include <filesystem>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/SourceUnits.h"
#include "format/BucketOfCode.h"
#include "format/CompareSortKeys.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/ibus/IbusDatabase.h"
#include "interop/ibus/IbusText.h"
#include "interop/libime/LibimeText.h"
#include "interop/rime/RimeDictionary.h"
#include "source/ReadDescription.h"
#include "table/CodeTableReader.h"
#include "table/VerifyCodeTable.h"

namespace mbgen {

const char* InputKindName(InputKind kind) {
  switch (kind) {
    case InputKind::Source:
      return "source";
    case InputKind::CodeTable:
      return "table";
    case InputKind::Rime:
      return "rime";
    case InputKind::Ibus:
      return "ibus";
    case InputKind::Libime:
      return "libime";
  }
  return "source";
}

bool ComesBefore(const AnalysedTable& table, std::size_t a, std::size_t b) {
  if (table.bucketOf.empty() || a == b) return a < b;
  if (table.bucketOf[a] != table.bucketOf[b]) return table.bucketOf[a] < table.bucketOf[b];
  if (!table.orderedByCode) return a < b;
  const ContentEntry& ea = table.content.entries[a];
  const ContentEntry& eb = table.content.entries[b];
  // Entry numbers count from 1 in file order.
  const int order = CompareSortKeys(ea.code, static_cast<std::uint32_t>(a + 1), eb.code,
                                    static_cast<std::uint32_t>(b + 1));
  return order != 0 ? order < 0 : a < b;
}

AnalysedTable AnalysedTableFromSource(std::u16string_view units, const std::string& path,
                                      bool sorted) {
  AnalysedTable table;
  table.path = path;
  table.kind = InputKind::Source;
  table.content = ContentFromSource(units, path);
  // Below 10^8 entries a compile keeps the entries of one code in file order, which the
  // figures rely on; no table of an input method comes near.
  if (table.content.entries.size() >= 100'000'000) {
    throw Error("the source holds 100,000,000 entries or more, too many to measure");
  }
  const Description d = ReadDescriptionFromUnits(units, path);
  table.orderedByCode = !sorted;
  table.bucketOf.reserve(table.content.entries.size());
  for (const ContentEntry& e : table.content.entries) {
    const layout::CodeBucket bucket =
        layout::BucketOfCode(d.settings.KeyIndexMap, d.settings.KeyCount, e.code);
    table.bucketOf.push_back(bucket.first * 256 + bucket.second);
  }
  return table;
}

InputKind DetectInputKind(const std::string& path, std::string_view head) {
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
      static_cast<unsigned char>(head[1]) == 0xFE) {
    return InputKind::Source;
  }
  if (LooksLikeSqlite(std::string(head.substr(0, 16)))) return InputKind::Ibus;
  if (path.ends_with(".dict.yaml") || path.ends_with(".yaml")) return InputKind::Rime;
  // Text tables of ibus-table and libime are told apart by their heads.
  const std::string_view text = head.substr(0, 65536);
  if (text.find("BEGIN_TABLE") != std::string_view::npos ||
      text.find("BEGIN_DEFINITION") != std::string_view::npos) {
    return InputKind::Ibus;
  }
  if (text.find("KeyCode=") != std::string_view::npos ||
      text.find("[Data]") != std::string_view::npos) {
    return InputKind::Libime;
  }
  return InputKind::CodeTable;
}

namespace {

AnalysedTable FromCodeTable(const std::string& path) {
  const CodeTableReader reader = CodeTableReader::Load(path);
  const CodeTableVerification check = VerifyCodeTable(reader);
  if (!check.sound()) {
    throw Error("the file is not sound (" +
                Counted(check.problems.size() + check.unlisted, "problem", "problems") +
                "; mbgen verify lists them)");
  }
  AnalysedTable table;
  table.path = path;
  table.kind = InputKind::CodeTable;
  table.content = ContentFromCodeTable(reader, false);
  return table;
}

AnalysedTable FromForeign(const std::string& path, InputKind kind, const std::string& bytes) {
  ImportReport report;
  ForeignTable foreign;
  if (kind == InputKind::Rime) {
    foreign = ReadRimeDictionary(path, bytes, report);
  } else if (kind == InputKind::Ibus) {
    foreign = LooksLikeSqlite(bytes.substr(0, 16)) ? ReadIbusDatabase(path, report)
                                                   : ParseIbusText(bytes, path, report);
  } else {
    foreign = ParseLibimeText(bytes, path, report);
  }
  SourceOptions options;
  options.fallbackName = NameOfFile(path);
  const ImportedSource source = SourceFromForeignTable(foreign, options, report);
  // The imported source stands in the order a compile gives it, sorted or not.
  AnalysedTable table = AnalysedTableFromSource(source.units, path, true);
  table.kind = kind;
  table.report = std::move(report);
  return table;
}

}  // namespace

void RequireRegularFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) throw Error("cannot open: " + error.message());
  if (std::filesystem::is_directory(status)) throw Error("is a folder");
  if (!std::filesystem::is_regular_file(status)) {
    throw Error("is no regular file (a FIFO or a device is not read: it need not end)");
  }
}

std::string ReadRegularFile(const std::string& path) {
  RequireRegularFile(path);
  return ReadFileBytes(path);
}

AnalysedTable LoadAnalysedTable(const std::string& path, bool sorted) {
  RequireRegularFile(path);
  const SourceHead head = LoadSourceHead(path, 32768);
  const std::string_view headBytes(reinterpret_cast<const char*>(head.units.data()),
                                   head.units.size() * 2);
  const InputKind kind = DetectInputKind(path, headBytes);
  if (kind == InputKind::Source) {
    const SourceUnits units = LoadSourceUnits(path);
    return AnalysedTableFromSource(std::u16string_view(units.data(), units.size()), path, sorted);
  }
  if (kind == InputKind::CodeTable) return FromCodeTable(path);
  return FromForeign(path, kind, ReadRegularFile(path));
}

}  // namespace mbgen
