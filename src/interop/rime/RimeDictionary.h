#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/rime/RimeImportOptions.h"

namespace mbgen {

// The bytes of the dictionary a name of import_tables stands for, and the path they
// come from (for messages). Throws Error when there is none.
struct RimeFile {
  std::string path;
  std::string bytes;
};
using RimeTableLoader = std::function<RimeFile(const std::string& tableName)>;

// How the reader finds the preset vocabulary and tells when it is done with the bytes.
struct RimeReadHooks {
  // The vocabulary NAME.txt of a dictionary that uses one (NAME is essay by default);
  // throws Error when there is none. Unset: the dictionary is read without it.
  std::function<RimeFile(const std::string& name)> loadVocabulary;
  // Called once the rows are collected: the dictionary's bytes are no longer read.
  std::function<void()> rowsCollected;
};

// A rime dictionary NAME.dict.yaml: the YAML head up to the line "...", then the entries.
// The head gives the name, the order, the columns, the encoder and the use of the preset
// vocabulary; the tables of import_tables are read through `load`, after the
// dictionary's own entries and in the order named (each with its own columns; their own
// imports too, each table once). The entries are those rime's dictionary compiler makes,
// in rime's order (see CollectRimeEntries). A vocabulary that cannot be loaded is
// reported and the dictionary read without it. Throws Error when the head is unreadable
// or a table to import is missing.
ForeignTable ParseRimeDictionary(std::string_view bytes, const std::string& path,
                                 const RimeTableLoader& load, ImportReport& report,
                                 const RimeImportOptions& options = {},
                                 const RimeReadHooks& hooks = {});

// The same for the file at `path` whose bytes are given; the tables to import are
// NAME.dict.yaml in its folder, the vocabulary NAME.txt there too unless the options name
// a file (which then must be readable). `read` gets the path of every file read, `path`
// first.
ForeignTable ReadRimeDictionary(const std::string& path, std::string_view bytes,
                                ImportReport& report, std::vector<std::string>* read = nullptr,
                                const RimeImportOptions& options = {});
// The same with the bytes handed over: they are freed, with those of the tables imported,
// once their rows are collected.
ForeignTable ReadRimeDictionary(const std::string& path, std::string&& bytes, ImportReport& report,
                                std::vector<std::string>* read = nullptr,
                                const RimeImportOptions& options = {});

// Whether a name of import_tables names a file of the same folder: not empty, no slash,
// not beginning with a dot.
bool IsPlainTableName(std::string_view name);

}  // namespace mbgen
