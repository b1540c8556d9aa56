#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/Jobs.h"
#include "interop/Formats.h"
#include "interop/ImportReport.h"
#include "table/TableContent.h"

namespace mbgen {

// The kinds of input that stats and diff read: a table of another framework is read in
// one of the formats of interop/Formats.h.
enum class InputKind { Source, CodeTable, Foreign };

// One input read into memory: the description's values and every entry, as
// TableContent holds them, and what is needed to know the table's order.
struct AnalysedTable {
  std::string path;
  InputKind kind = InputKind::Source;
  const Format* format = nullptr;  // a Foreign table's
  TableContent content;
  // The entries stand in file order. The table a compile makes of a source puts them
  // bucket by bucket (by their first two keys), within a bucket in file order when the
  // source is marked sorted, else by code with a-z folded to A-Z and equal codes in file
  // order. bucketOf holds each entry's bucket (row * 256 + column) for a source.
  std::vector<std::uint32_t> bucketOf;
  bool orderedByCode = false;  // a source not marked sorted
  ImportReport report;         // what reading another framework's table left out
  // Every file the reading read: `path` first, then those the input pulls in (the tables
  // of a rime dictionary's import_tables, its preset vocabulary). An output of the run
  // may be none of them.
  std::vector<std::string> read;
};

// The name a user gives the kind of a table ("source", "table", or the format's: "rime").
const char* InputKindName(const AnalysedTable& table);

// Whether entry a comes before entry b in the table's order (the order an engine lists).
bool ComesBefore(const AnalysedTable& table, std::size_t a, std::size_t b);

// The same from what the order is made of: each entry's bucket (AnalysedTable::bucketOf;
// none for a table, whose order is its file's), whether a bucket is ordered by code, and
// the codes of the two entries.
bool ComesBefore(const std::vector<std::uint32_t>& bucketOf, bool orderedByCode, std::size_t a,
                 std::u16string_view codeOfA, std::size_t b, std::u16string_view codeOfB);

// An input that cannot be read at all (it cannot be opened, is a folder or a device, a
// read fails, it is too large): what() says why. Any other Error of the functions here is
// about what the file holds.
class UnreadableInput : public Error {
 public:
  using Error::Error;
};

// A code-table file that does not verify, with the number of its problems. what() says
// "the file is not sound (N problems)"; a face adds how to list them.
class UnsoundTable : public Error {
 public:
  explicit UnsoundTable(std::size_t problems);
  std::size_t problems() const { return problems_; }

 private:
  std::size_t problems_;
};

// Reads any input once, as every command reads its inputs (base/InputFile: a regular file,
// or a pipe or FIFO read to its end): a source (it begins with the byte-order mark FF FE;
// `sorted` says it is marked sorted), a code-table file (one that verifies), or a table
// of another framework in a format that RecogniseFormat knows (a rime dictionary
// NAME.dict.yaml, an ibus-table database or source text, a libime text table). Another
// framework's table is read as `import --from` reads it; its entries then stand in the
// order the imported source compiles to. Throws UnreadableInput when the file cannot be
// read, else Error (LineError for a line of a source a compile stops at) with a message a
// user can read.
//
// `whole` keeps what only a comparison needs: a code-table file's phrase-building codes
// (its stems), and every record another framework's table leaves out, listed in
// `report.dropped()` with its word and code. A source is loaded and read on up to `jobs`
// threads (the same table on any number).
AnalysedTable LoadAnalysedTable(const std::string& path, bool sorted, bool whole = false,
                                const Jobs& jobs = {});

// The same from the bytes of the file at `path`, read already.
AnalysedTable AnalysedTableFromBytes(const std::string& path, std::string&& bytes, bool sorted,
                                     bool whole = false, const Jobs& jobs = {});

// A source's units as a table to measure: what LoadAnalysedTable makes of a source, and of
// the source imported from another framework's table.
AnalysedTable AnalysedTableFromSource(std::u16string_view units, const std::string& path,
                                      bool sorted, const Jobs& jobs = {});

}  // namespace mbgen
