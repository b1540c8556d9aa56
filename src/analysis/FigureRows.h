#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/Figures.h"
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

// The figures of several inputs side by side, in the order of Figures(), each labelled
// by its row there; the figures without a label (the key shares among them) are left to
// --json and the keyboard of the report. Counts are whole numbers, rates and shares
// fractions with four decimals.
std::vector<FigureRow> FigureRows(const std::vector<TableStatistics>& tables);

// A character set's name as the table of figures and the lists of missing characters
// show it: escaped and cut as a field of a file (a set read from a file is named after
// it, and a file's name can hold anything).
std::string SetNameText(const std::string& name);

// A fraction with four decimals ("0.1250"), "-" when there is none.
std::string FractionText(const std::optional<double>& value);

// A share as a percentage with two decimals ("12.50%"), "-" when there is none.
std::string PercentageText(const std::optional<double>& value);

// A figure's value as the table of figures shows it: a count in decimal, a fraction as
// FractionText gives it, a percentage as PercentageText does.
std::string FigureText(const FigureValue& value);

// The codes of a set's largest group as its row shows them: the first few, escaped, and
// how many more; "-" for none.
inline constexpr std::size_t kLargestGroupCodesShown = 4;
std::string LargestGroupCodesText(const CharsetFigures& set);

}  // namespace mbgen
