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
// where every figure is defined ("mbgen stats --help"); and what the page was made from
// and by, each left off the page when empty: the program and its version ("mbgen
// 0.1.0"), the date ("2027-01-04 19:49 UTC"), the frequencies ("--freq essay.txt") and
// the commit rule in words.
struct ReportTexts {
  std::string title;
  std::string frequenciesFrom;
  std::string definitionsIn;
  std::string madeBy = {};
  std::string date = {};
  std::string frequencies = {};
  std::string commitRule = {};
};

// The date for ReportTexts, "2027-01-04 19:49 UTC": now, or the time SOURCE_DATE_EPOCH
// gives in seconds where it is set (so that a page can be made again byte for byte).
std::string ReportDateNow();

// One self-contained HTML page of the figures of several inputs: per input (with
// frequencies) a keyboard laid out as keyboards are, each key shaded by its share of the
// keystrokes on one scale for every input, and the shares in a table; the code lengths;
// per character set the covered characters, the duplicates and those not first; the
// typing figures (with frequencies); and the table of figures. Every chart is an SVG with
// a viewBox that scales to a phone's width, with an axis and its unit, rates in per cent;
// every text is at least 12 px and at least 4.5:1 against what it stands on, and text that
// holds hanzi is marked lang="zh". Inline SVG and one style element; nothing is fetched
// and no script runs. Each cell of the table of figures carries data-key (FigureRow::key)
// and data-input (the input's index) for a reader.
std::string ReportPage(const std::vector<ReportInput>& inputs, const ReportTexts& texts);

}  // namespace mbgen
