#include <cstdio>

#include "base/Error.h"
#include "base/SameFile.h"
#include "base/SourceUnits.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportForeign.h"
#include "cli/ImportNotes.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/WriteWholeFile.h"
#include "interop/IbusDatabase.h"
#include "interop/IbusText.h"
#include "interop/LibimeText.h"
#include "interop/RimeDictionary.h"
#include "interop/SourceFromForeignTable.h"

namespace mbgen::cli {
namespace {

// The file name without its folder and its last extensions (".dict.yaml", ".db", ".txt").
std::string NameOfFile(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (const char* suffix : {".dict.yaml", ".main.dict", ".db", ".txt"}) {
    if (name.size() > std::string(suffix).size() && name.ends_with(suffix)) {
      name.resize(name.size() - std::string(suffix).size());
      break;
    }
  }
  return name;
}

ForeignTable ReadForeign(const ForeignImportOptions& options, const std::string& bytes,
                         ImportReport& report, std::vector<std::string>& inputs) {
  if (options.from == "rime") return ReadRimeDictionary(options.input, bytes, report, &inputs);
  inputs.push_back(options.input);
  if (options.from == "ibus") {
    if (LooksLikeSqlite(bytes.substr(0, 16))) return ReadIbusDatabase(options.input, bytes, report);
    return ParseIbusText(bytes, options.input, report);
  }
  return ParseLibimeText(bytes, options.input, report);
}

}  // namespace

int RunImportForeign(const ForeignImportOptions& options) {
  const bool toStandardOutput = options.output.empty() || IsStandardStream(options.output);
  if (IsStandardStream(options.input)) {
    return UsageError("import", "--from " + options.from +
                                    " reads a file (its folder, a database): give its path");
  }
  if (toStandardOutput && RefuseTerminalOutput(options.input, "the source (UTF-16 text)")) {
    return kUsage;
  }
  SourceOptions sourceOptions;
  if (!options.wildcard.empty()) {
    if (options.wildcard.size() != 1 || static_cast<unsigned char>(options.wildcard[0]) <= 0x20 ||
        static_cast<unsigned char>(options.wildcard[0]) >= 0x7F) {
      return UsageError("import", "--wildcard takes one printable ASCII character");
    }
    sourceOptions.wildcard = static_cast<char16_t>(options.wildcard[0]);
  }
  sourceOptions.fallbackName = NameOfFile(options.input);
  if (!options.name.empty()) sourceOptions.name = options.name;

  std::string bytes;
  try {
    bytes = ReadFileBytes(options.input);
  } catch (const Error& e) {
    Report(options.input, std::string("error: ") + e.what());
    return kUnreadable;
  }
  ImportReport report;
  std::vector<std::string> inputs;
  ImportedSource source;
  try {
    const ForeignTable table = ReadForeign(options, bytes, report, inputs);
    source = SourceFromForeignTable(table, sourceOptions, report);
  } catch (const Error& e) {
    PrintNotes(report, options.input);
    ReportFileError(options.input, e);
    return kInvalidInput;
  }
  PrintNotes(report, options.input);
  const std::string summary =
      options.input + ": " + options.from + ", " + report.summary(source.entries);
  if (toStandardOutput) {
    if (!options.quiet) std::fprintf(stderr, "mbgen: %s\n", summary.c_str());
    return WriteFileToStandardOutput(BytesOfUnits(source.units), options.input);
  }
  if (auto refusal = OutputIsAnInput(options.output, inputs)) {
    Report(options.input, "error: " + *refusal);
    return kOutputIsInput;
  }
  if (!WriteWholeFile(options.output, BytesOfUnits(source.units), options.input)) {
    return kUnreadable;
  }
  if (!options.quiet) std::printf("%s -> %s\n", summary.c_str(), options.output.c_str());
  return kOk;
}

}  // namespace mbgen::cli
