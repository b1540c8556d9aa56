#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "analysis/TableStatistics.h"

namespace mbgen::cli {

// The document of mbgen stats: {"tables": [...]}, one object per input in the order given,
// each figure under its JSON name of Figures() (analysis/Figures.h), as
// docs/json/stats.schema.json describes them. With `list` the missing
// characters of each set and the characters of the frequency list the table lacks are
// named as well.
nlohmann::ordered_json StatsDocument(const std::vector<AnalysedTable>& tables,
                                     const std::vector<TableStatistics>& figures, bool list);

}  // namespace mbgen::cli
