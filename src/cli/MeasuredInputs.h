#pragma once

#include <optional>
#include <string>

#include "analysis/AnalysedTable.h"

namespace mbgen::cli {

// "mbgen: FILE:LINE: error: reason", or "mbgen: FILE: error: reason" for an error of no line.
void ReportInputError(const std::string& path, const std::exception& error);

// "ibus-table": how the help of stats and diff names the tables of a format.
std::string TableOf(const Format& format);

// Reads an input of stats or diff; when it cannot be read or measured, says so on
// standard error ("mbgen: INPUT: error: ..."), sets status by what the error is
// (kIoFailure for a file that cannot be read, kRejected for one that is no table mbgen
// reads) and returns none. What reading another framework's table left out is counted in
// one line, unless `quiet`.
std::optional<AnalysedTable> ReadMeasuredInput(const std::string& path, bool sorted, bool quiet,
                                               int& status);

}  // namespace mbgen::cli
