/*
 * Reads what the measuring commands work on: tables, character sets and word frequencies. The
 * readers report a failure themselves, set status and return no value or false, so the caller has
 * only to pass the status on; on success they leave status alone. The paths collected by FilesRead
 * go to OutputWouldReplaceARead, which has to be asked before the output is opened, while the
 * inputs are still whole.
 */
#include "cli/MeasuredInputs.h"

#include <filesystem>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/SameFile.h"
#include "base/SourceUnits.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportNotes.h"
#include "cli/OpenSoundTable.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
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
  // ImportErrorText adds the helpful option when the error is a ForeignImportError.
  Report(path, "error: " + ImportErrorText(error));
}

std::string TableOf(const Format& format) {
  return format.tableOf;
}

std::optional<AnalysedTable> ReadMeasuredInput(const std::string& path, bool sorted, bool quiet,
                                               int& status, bool whole, const Jobs& jobs) {
  try {
    AnalysedTable table = LoadAnalysedTable(path, sorted, whole, jobs);
    // Records left out are no failure: the table is still returned and status stays as it was.
    if (!quiet && table.report.leftOut() != 0) {
      Report(path,
             "note: " + Counted(table.report.leftOut(), "record", "records") + " of the " +
                 InputKindName(table) + " table cannot stand in a source and " +
                 (whole ? "are compared as read, marked so, or counted where they cannot be matched"
                        : "are not measured (mbgen import names them)"));
    }
    return table;
  } catch (const UnreadableInput& e) {
    // Caught ahead of Error, so that a file that cannot be read ends in kIoFailure and not in
    // kRejected.
    Report(path, std::string("error: ") + e.what());
    status = kIoFailure;
  } catch (const Error& e) {
    ReportInputError(path, e);
    status = kRejected;
  }
  return std::nullopt;
}

// The pointers must not be null. Paths keep the order of the tables, and a file read for two of
// them stands twice.
std::vector<std::string> FilesRead(const std::vector<const AnalysedTable*>& tables) {
  std::vector<std::string> read;
  for (const AnalysedTable* table : tables) {
    read.insert(read.end(), table->read.begin(), table->read.end());
  }
  return read;
}

bool OutputWouldReplaceARead(const std::string& output, bool toStandardOutput,
                             const std::vector<std::string>& read) {
  // "-" is no path to compare, so it is left to the second check. When a named file and standard
  // output are both written, both are checked, and the first refusal ends the matter.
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

std::string BuiltinCharsetList(const std::string& between) {
  std::string text;
  for (const BuiltinSet& set : BuiltinCharsets()) {
    text += (text.empty() ? "" : between) + std::string(set.name);
  }
  return text;
}

std::optional<std::vector<Charset>> ReadCharsets(const std::string& command,
                                                 const std::vector<std::string>& given,
                                                 int& status) {
  std::vector<Charset> sets;
  std::vector<std::string> names = given;
  // The default names go through the same loop as given ones.
  if (names.empty()) names.assign(DefaultCharsets().begin(), DefaultCharsets().end());
  for (const std::string& name : names) {
    try {
      // A built-in name wins over a file of the same name; a file called gbk has to be given as
      // ./gbk.
      if (std::optional<Charset> builtIn = BuiltinCharset(name)) {
        sets.push_back(std::move(*builtIn));
      } else if (!std::filesystem::exists(name) && name.find('/') == std::string::npos &&
                 name.find('.') == std::string::npos) {
        // A bare word that names no file was meant as a set of ours.
        status = UsageError(command, "--charset " + name + ": no such set (" +
                                         BuiltinCharsetList(", ") + ") and no such file");
        return std::nullopt;
      } else {
        // A missing sets.txt comes here too, since its dot marks it as a path, and its failure is
        // told as that of a file and not as a usage error.
        sets.push_back(CharsetFromFile(name));
      }
    } catch (const LineError& e) {
      // A LineError means the file was read and one of its lines refused, hence kRejected. This
      // handler must stand before the one for Error, which takes the rest as a failure to read.
      ReportInputError(name, e);
      status = kRejected;
      return std::nullopt;
    } catch (const Error& e) {
      ReportInputError(name, e);
      status = kIoFailure;
      return std::nullopt;
    }
  }
  return sets;
}

bool ReadFrequencies(const std::string& freq, const std::string& corpus, FrequencyCounts counts,
                     std::optional<Frequencies>& frequencies, int& status) {
  // With neither file given this succeeds and leaves `frequencies` untouched.
  if (freq.empty() && corpus.empty()) return true;
  const std::string& path = freq.empty() ? corpus : freq;
  std::string bytes;
  // Reading and parsing stand in separate try blocks because both throw Error, and only the place
  // of the throw tells kIoFailure from kRejected.
  try {
    bytes = ReadFileBytes(path);
  } catch (const Error& e) {
    Report(path, std::string("error: ") + e.what());
    status = kIoFailure;
    return false;
  }
  try {
    // `counts` matters for a list alone; a corpus is counted without it.
    frequencies = freq.empty() ? FrequenciesFromCorpus(bytes) : FrequenciesFromList(bytes, counts);
  } catch (const Error& e) {
    ReportInputError(path, e);
    status = kRejected;
    return false;
  }
  return true;
}

}  // namespace mbgen::cli
