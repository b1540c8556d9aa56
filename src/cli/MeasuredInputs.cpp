#include "cli/MeasuredInputs.h"

#include "base/Counted.h"
#include "base/Error.h"
#include "base/SameFile.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportNotes.h"
#include "cli/OpenSoundTable.h"
#include "cli/StandardStreams.h"
#include "cli/WrongKindOfFile.h"

namespace mbgen::cli {

void ReportInputError(const std::string& path, const std::exception& error) {
  if (const auto* line = dynamic_cast<const LineError*>(&error)) {
    Report(path + ":" + std::to_string(line->line()), "error: " + line->reason());
    return;
  }
  if (const auto* unsound = dynamic_cast<const UnsoundTable*>(&error)) {
    // A file that is plainly no code table (a UTF-8 text, an archive) is told what it is
    // and what takes it, as compile and verify tell it.
    const std::optional<std::string> hint = NotATableHint(path, true);
    Report(path, "error: " + hint.value_or(NotSoundText(unsound->problems())));
    return;
  }
  Report(path, "error: " + ImportErrorText(error));
}

std::string TableOf(const Format& format) {
  return format.tableOf;
}

std::optional<AnalysedTable> ReadMeasuredInput(const std::string& path, bool sorted, bool quiet,
                                               int& status) {
  try {
    AnalysedTable table = LoadAnalysedTable(path, sorted);
    if (!quiet && table.report.leftOut() != 0) {
      Report(path, "note: " + Counted(table.report.leftOut(), "record", "records") + " of the " +
                       InputKindName(table) +
                       " table cannot stand in a source and are not measured (mbgen import "
                       "names them)");
    }
    return table;
  } catch (const UnreadableInput& e) {
    Report(path, std::string("error: ") + e.what());
    status = kIoFailure;
  } catch (const Error& e) {
    ReportInputError(path, e);
    status = kRejected;
  }
  return std::nullopt;
}

std::vector<std::string> FilesRead(const std::vector<const AnalysedTable*>& tables) {
  std::vector<std::string> read;
  for (const AnalysedTable* table : tables) {
    read.insert(read.end(), table->read.begin(), table->read.end());
  }
  return read;
}

bool OutputWouldReplaceARead(const std::string& output, bool toStandardOutput,
                             const std::vector<std::string>& read) {
  if (!output.empty() && !IsStandardStream(output)) {
    if (auto refusal = OutputIsAnInput(output, read)) {
      Report(output, "error: " + *refusal);
      return true;
    }
  }
  if (toStandardOutput || IsStandardStream(output)) {
    if (auto refusal = StandardOutputIsAnInput(read)) {
      Report("<stdout>", "error: " + *refusal);
      return true;
    }
  }
  return false;
}

}  // namespace mbgen::cli
