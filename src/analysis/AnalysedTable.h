#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interop/ImportReport.h"
#include "table/TableContent.h"

namespace mbgen {

// The kinds of input that stats and diff read.
enum class InputKind { Source, CodeTable, Rime, Ibus, Libime };

// The name a user gives a kind ("source", "table", "rime", "ibus", "libime").
const char* InputKindName(InputKind kind);

// One input read into memory: the description's values and every entry, as
// TableContent holds them, and what is needed to know the table's order.
struct AnalysedTable {
  std::string path;
  InputKind kind = InputKind::Source;
  TableContent content;
  // The entries stand in file order. The table a compile makes of a source puts them
  // bucket by bucket (by their first two keys), within a bucket in file order when the
  // source is marked sorted, else by code with a-z folded to A-Z and equal codes in file
  // order. bucketOf holds each entry's bucket (row * 256 + column) for a source.
  std::vector<std::uint32_t> bucketOf;
  bool orderedByCode = false;  // a source not marked sorted
  ImportReport report;         // what reading another framework's table left out
};

// Whether entry a comes before entry b in the table's order (the order an engine lists).
bool ComesBefore(const AnalysedTable& table, std::size_t a, std::size_t b);

// Reads any input: a source (it begins with the byte-order mark FF FE; `sorted` says it
// is marked sorted), a code-table file (one that verifies), a rime dictionary
// (NAME.dict.yaml), an ibus-table database or source text, or a libime text table.
// Another framework's table is read as `mbgen import` reads it; its entries then stand in
// the order the imported source compiles to. Throws Error (LineError for a line of a
// source a compile stops at) with a message a user can read.
AnalysedTable LoadAnalysedTable(const std::string& path, bool sorted);

// The same from a source's units already in memory (the window's source, tests).
AnalysedTable AnalysedTableFromSource(std::u16string_view units, const std::string& path,
                                      bool sorted);

// Throws Error unless `path` names a regular file (after links): what a measure reads
// must end, and a FIFO or a device need not.
void RequireRegularFile(const std::string& path);

// The bytes of a regular file (RequireRegularFile, then ReadFileBytes).
std::string ReadRegularFile(const std::string& path);

// Which kind the bytes of a file are, by their start and the file's name.
InputKind DetectInputKind(const std::string& path, std::string_view head);

}  // namespace mbgen
