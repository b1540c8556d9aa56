#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "analysis/TableDiff.h"

namespace mbgen::cli {

// The document of mbgen diff (docs/json/diff.schema.json); with `countsOnly` only "same"
// and the counts.
nlohmann::ordered_json DiffDocument(const std::string& oldPath, const std::string& newPath,
                                    const TableDiff& diff, bool countsOnly);

}  // namespace mbgen::cli
