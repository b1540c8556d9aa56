#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "analysis/TableDiff.h"
#include "analysis/TableStatistics.h"

namespace mbgen::cli {

// The document of mbgen stats: {"tables": [...]}, one object per input in the order given,
// each figure under the name docs/json/stats.schema.json gives it. With `list` the missing
// characters of each set and the characters of the frequency list the table lacks are
// named as well.
nlohmann::ordered_json StatsDocument(const std::vector<AnalysedTable>& tables,
                                     const std::vector<TableStatistics>& figures, bool list);

// The document of mbgen diff (docs/json/diff.schema.json); with `countsOnly` only "same"
// and the counts.
nlohmann::ordered_json DiffDocument(const std::string& oldPath, const std::string& newPath,
                                    const TableDiff& diff, bool countsOnly);

// A text of characters as UTF-8.
std::string Utf8OfCharacters(const std::vector<char32_t>& characters);

}  // namespace mbgen::cli
