#pragma once

#include <string>
#include <vector>

#include "analysis/FigureRows.h"
#include "analysis/TableDiff.h"

namespace mbgen::cli {

// Writes the document of mbgen diff (docs/json/diff.schema.json) to standard output as it
// goes, a record at a time, never held whole; with `countsOnly` only "same" and the counts
// (and the figures, when given). `figures` are the rows of both tables' figures (with
// frequencies), empty without. A field that only some differences have ("formation",
// "charsets", "uncompared", "figures", a record's "leftOut") stands only where it applies.
// Returns false when standard output cannot be written.
bool WriteDiffJson(const std::string& oldPath, const std::string& newPath, const TableDiff& diff,
                   bool countsOnly, const std::vector<FigureRow>& figures);

}  // namespace mbgen::cli
