#include "analysis/AnalysedTable.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/InputFile.h"
#include "base/SourceUnits.h"
#include "format/BucketOfCode.h"
#include "format/CompareSortKeys.h"
#include "interop/BinaryInput.h"
#include "interop/SourceFromForeignTable.h"
#include "source/ReadDescription.h"
#include "table/CodeTableReader.h"
#include "table/VerifyCodeTable.h"

namespace mbgen {

const char* InputKindName(const AnalysedTable& table) {
  switch (table.kind) {
    case InputKind::Source:
      return "source";
    case InputKind::CodeTable:
      return "table";
    case InputKind::Foreign:
      return table.format != nullptr ? table.format->name : "table";
  }
  return "source";
}

UnsoundTable::UnsoundTable(std::size_t problems)
    : Error("the file is not sound (" + Counted(problems, "problem", "problems") + ")"),
      problems_(problems) {}

bool ComesBefore(const AnalysedTable& table, std::size_t a, std::size_t b) {
  if (table.bucketOf.empty() || a == b) return a < b;
  return ComesBefore(table.bucketOf, table.orderedByCode, a, table.content.entries.code(a), b,
                     table.content.entries.code(b));
}

bool ComesBefore(const std::vector<std::uint32_t>& bucketOf, bool orderedByCode, std::size_t a,
                 std::u16string_view codeOfA, std::size_t b, std::u16string_view codeOfB) {
  if (bucketOf.empty() || a == b) return a < b;
  if (bucketOf[a] != bucketOf[b]) return bucketOf[a] < bucketOf[b];
  if (!orderedByCode) return a < b;
  // Entry numbers count from 1 in file order.
  const int order = CompareSortKeys(codeOfA, static_cast<std::uint32_t>(a + 1), codeOfB,
                                    static_cast<std::uint32_t>(b + 1));
  return order != 0 ? order < 0 : a < b;
}

namespace {

// What AnalysedTableFromSource makes; `release` lets the units go once the entries are
// made of them, before the rest is added (a source of millions of lines is not held twice).
template <typename Release>
AnalysedTable MeasuredSource(std::u16string_view units, const std::string& path, bool sorted,
                             const Jobs& jobs, Release release) {
  AnalysedTable table;
  table.path = path;
  table.read = {path};
  table.kind = InputKind::Source;
  const Description d = ReadDescriptionFromUnits(units, path);
  table.content = ContentFromSource(units, path, EntriesKept::All, jobs);
  release();
  // Below 10^8 entries a compile keeps the entries of one code in file order, which the
  // figures rely on; no table of an input method comes near.
  if (table.content.entries.size() >= 100'000'000) {
    throw Error("the source holds 100,000,000 entries or more, too many to measure");
  }
  table.orderedByCode = !sorted;
  table.bucketOf.reserve(table.content.entries.size());
  for (const ContentEntry& e : table.content.entries) {
    const layout::CodeBucket bucket =
        layout::BucketOfCode(d.settings.KeyIndexMap, d.settings.KeyCount, e.code);
    table.bucketOf.push_back(bucket.first * 256 + bucket.second);
  }
  return table;
}

}  // namespace

AnalysedTable AnalysedTableFromSource(std::u16string_view units, const std::string& path,
                                      bool sorted, const Jobs& jobs) {
  return MeasuredSource(units, path, sorted, jobs, [] {});
}

namespace {

AnalysedTable FromCodeTable(const std::string& path, std::string&& bytes, bool whole) {
  // The reader holds the file as its units: the bytes are let go at once, not held beside
  // them and the entries.
  const CodeTableReader reader = CodeTableReader::FromBytes(bytes);
  std::string().swap(bytes);
  const CodeTableVerification check = VerifyCodeTable(reader);
  if (!check.sound()) {
    throw UnsoundTable(check.problems.size() + check.unlisted);
  }
  AnalysedTable table;
  table.path = path;
  table.read = {path};
  table.kind = InputKind::CodeTable;
  table.content = ContentFromCodeTable(reader, whole);
  return table;
}

AnalysedTable FromForeign(const std::string& path, const Format& format, std::string&& bytes,
                          bool whole, const Jobs& jobs) {
  ImportReport report;
  if (whole) report.keepEveryLoss();
  std::vector<std::string> read;
  // The foreign table (its file's bytes among it) is let go once the source is made: a
  // table of millions of records is not held three times over.
  ImportedSource source = [&] {
    const ForeignTable foreign = format.read(path, std::move(bytes), {}, report, read);
    SourceOptions options;
    options.fallbackName = NameOfFile(path);
    return SourceFromForeignTable(foreign, options, report);
  }();
  // The imported source stands in the order a compile gives it, sorted or not.
  AnalysedTable table =
      MeasuredSource(source.units, path, true, jobs, [&] { std::u16string().swap(source.units); });
  table.kind = InputKind::Foreign;
  table.format = &format;
  table.report = std::move(report);
  table.read = std::move(read);
  return table;
}

}  // namespace

AnalysedTable LoadAnalysedTable(const std::string& path, bool sorted, bool whole,
                                const Jobs& jobs) {
  std::string bytes;
  SourceUnits units;
  try {
    InputFile file = InputFile::Open(path);
    // A source in a regular file is read as its units alone, never held twice over; a
    // stream, which can be read only once, is read as bytes and told apart from them.
    if (file.regular() && LoadSourceHead(file, 1).units == SourceUnits{0xFEFF}) {
      units = LoadSourceUnits(file, jobs.threads);
    } else {
      if (file.regular() && ::lseek(file.fd(), 0, SEEK_SET) != 0) {
        throw Error(Reason("read failed", errno));
      }
      bytes = file.readAll();
    }
  } catch (const Error& e) {
    throw UnreadableInput(e.what());
  }
  if (!units.empty()) {
    return MeasuredSource(std::u16string_view(units.data(), units.size()), path, sorted, jobs,
                          [&] { SourceUnits().swap(units); });
  }
  return AnalysedTableFromBytes(path, std::move(bytes), sorted, whole, jobs);
}

AnalysedTable AnalysedTableFromBytes(const std::string& path, std::string&& bytes, bool sorted,
                                     bool whole, const Jobs& jobs) {
  // What the kind is told by: the units of a source's head, which leave out an odd last
  // byte.
  const std::string_view head = std::string_view(bytes).substr(
      0, std::min<std::size_t>(bytes.size() & ~std::size_t{1}, 65536));
  if (KindOfHead(head) == FileKind::Source) {
    SourceUnits units = UnitsFromBytes(bytes.data(), bytes.size());
    std::string().swap(bytes);
    return MeasuredSource(std::u16string_view(units.data(), units.size()), path, sorted, jobs,
                          [&] { SourceUnits().swap(units); });
  }
  if (const Format* format = RecogniseFormat(head, path)) {
    return FromForeign(path, *format, std::move(bytes), whole, jobs);
  }
  return FromCodeTable(path, std::move(bytes), whole);
}

}  // namespace mbgen
