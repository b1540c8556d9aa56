#pragma once

#include <string>
#include <vector>

#include "analysis/TableStatistics.h"

namespace mbgen {

struct ReportInput {
  std::string path;  // as given (UTF-8)
  std::string name;  // the table's name (UTF-8)
  const TableStatistics* figures = nullptr;
};

// The words of the page that name what the face offers, each given by the face that makes
// the page: the title ("mbgen stats"), how frequencies are given ("--freq or --corpus"),
// and where every figure is defined ("mbgen stats --help").
struct ReportTexts {
  std::string title;
  std::string frequenciesFrom;
  std::string definitionsIn;
};

// One self-contained HTML page of the figures of several inputs: a keyboard of key shares
// per input (with frequencies), the code-length histogram, per character set the
// covered, duplicate and not-first bars of every input, the selection rate and keys per
// character (with frequencies), and the table of figures. Inline SVG and one style
// element; nothing is fetched and no script runs. Each cell of the table of figures
// carries data-key (FigureRow::key) and data-input (the input's index) for a reader.
std::string ReportPage(const std::vector<ReportInput>& inputs, const ReportTexts& texts);

}  // namespace mbgen
