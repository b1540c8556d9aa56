#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/TableStatistics.h"

namespace mbgen {

// One line of the table of figures: its label and the value of each input, as text.
struct FigureRow {
  std::string label;
  std::string
      key;  // where --json holds it: "entries", "codeLengths.4", "charsets.gb2312.notFirst"...
  std::vector<std::string> values;
  bool heading = false;  // a character set's name, before its figures
};

// The figures of several inputs side by side, in the order the README defines them; the
// key shares are left to the keyboard of the report and to --json. Counts are whole
// numbers, rates and shares fractions with four decimals.
std::vector<FigureRow> FigureRows(const std::vector<TableStatistics>& tables);

// A fraction with four decimals ("0.1250"), "-" when there is none.
std::string FractionText(const std::optional<double>& value);

}  // namespace mbgen
