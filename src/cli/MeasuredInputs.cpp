#include "cli/MeasuredInputs.h"

#include "base/Counted.h"
#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "cli/ImportNotes.h"

namespace mbgen::cli {

void ReportInputError(const std::string& path, const std::exception& error) {
  if (const auto* line = dynamic_cast<const LineError*>(&error)) {
    Report(path + ":" + std::to_string(line->line()), "error: " + line->reason());
    return;
  }
  Report(path, "error: " + ImportErrorText(error));
}

std::optional<AnalysedTable> ReadMeasuredInput(const std::string& path, bool sorted, bool quiet,
                                               int unreadable, int rejected, int& status) {
  try {
    RequireRegularFile(path);
  } catch (const Error& e) {
    Report(path, std::string("error: ") + e.what());
    status = unreadable;
    return std::nullopt;
  }
  try {
    AnalysedTable table = LoadAnalysedTable(path, sorted);
    if (!quiet && table.report.leftOut() != 0) {
      Report(path, "note: " + Counted(table.report.leftOut(), "record", "records") + " of the " +
                       InputKindName(table.kind) +
                       " table cannot stand in a source and are not measured (mbgen import "
                       "names them)");
    }
    return table;
  } catch (const Error& e) {
    ReportInputError(path, e);
    status = rejected;
    return std::nullopt;
  }
}

}  // namespace mbgen::cli
