#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// The bytes of the dictionary a name of import_tables stands for, and the path they
// come from (for messages). Throws Error when there is none.
struct RimeFile {
  std::string path;
  std::string bytes;
};
using RimeTableLoader = std::function<RimeFile(const std::string& tableName)>;

// A rime dictionary NAME.dict.yaml: the YAML head up to the line "...", then the entries.
// The head gives the name, the order, the columns and the encoder rules; the tables of
// import_tables are read through `load`, after the dictionary's own entries and in the
// order named (each with its own columns; their own imports too, each table once).
// Throws Error when the head is unreadable or a table to import is missing.
ForeignTable ParseRimeDictionary(std::string_view bytes, const std::string& path,
                                 const RimeTableLoader& load, ImportReport& report);

// The same for the file at `path` whose bytes are given; the tables to import are
// NAME.dict.yaml in its folder. `read` gets the path of every file read, `path` first.
ForeignTable ReadRimeDictionary(const std::string& path, std::string_view bytes,
                                ImportReport& report, std::vector<std::string>* read = nullptr);

// Whether a name of import_tables names a file of the same folder: not empty, no slash,
// not beginning with a dot.
bool IsPlainTableName(std::string_view name);

}  // namespace mbgen
