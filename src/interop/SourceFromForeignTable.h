#pragma once

#include <optional>
#include <string>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

struct SourceOptions {
  std::optional<char16_t> wildcard;  // --wildcard; otherwise one that no code uses
  std::string fallbackName;          // the name when the table gives none (the file's)
  std::optional<std::string> name;   // --name: instead of the table's own (UTF-8)
};

struct ImportedSource {
  std::u16string units;  // the byte-order mark, then lines ending in CR LF
  std::size_t entries = 0;
};

// Writes the source of a table of another framework: Name=, MaxCodes= (the longest code
// kept), UsedCodes= (the keys the kept codes use), WildChar=, NumRules= and the rule
// lines, [Text], then the entries. Every record that a source cannot carry is reported
// and left out. The entries stand in the order a compile gives with and without
// --sorted: by code, and within one code by weight (when the table orders so), then in
// file order. A single character with a phrase-building code carries it as second code
// on each of its lines. Throws Error when no entry can be kept or no wildcard key is free.
ImportedSource SourceFromForeignTable(const ForeignTable& table, const SourceOptions& options,
                                      ImportReport& report);

// The file name without its folder and its last extensions (".dict.yaml", ".main.dict",
// ".db", ".txt"): the name of a table that gives none.
std::string NameOfFile(const std::string& path);

}  // namespace mbgen
