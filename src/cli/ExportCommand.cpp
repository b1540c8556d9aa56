#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "base/Counted.h"
#include "base/SameFile.h"
#include "cli/Commands.h"
#include "cli/ContentFile.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportNotes.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"
#include "cli/WriteWholeFile.h"
#include "interop/Formats.h"

namespace mbgen::cli {
namespace {

struct ExportCommandOptions {
  std::string to;  // rime, ibus, libime
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
};

int RunExport(const ExportCommandOptions& options);

}  // namespace

Command RegisterExport(CLI::App& app) {
  auto shared = std::make_shared<ExportCommandOptions>();
  ExportCommandOptions& options = *shared;
  std::vector<std::string> names;
  std::string notes;  // a paragraph for each format
  for (const Format& format : Formats()) {
    names.emplace_back(format.name);
    notes += std::string(format.name) + ": " + format.exportNotes;
  }
  CLI::App* command = app.add_subcommand(
      "export",
      "Write TABLE.mb or SOURCE.txt as a table of " +
          ListOfFormats([](const Format& format) { return std::string(format.framework); }) + ".");
  command
      ->add_option("--to", options.to,
                   ListOfFormats([](const Format& format) { return std::string(format.name); }))
      ->required()
      ->type_name("FORMAT")
      ->check(OneOf(names));
  command->add_option("INPUT", options.input, "a code-table file or a source")->required();
  command
      ->add_option("-o,--output", options.output,
                   "write the table here (UTF-8); without -o it goes to standard output")
      ->type_name("FILE");
  command->add_flag("-q,--quiet", options.quiet, "print nothing but problems");
  command->footer(
      notes +
      "Every entry is written in the table's order within one code; what the other framework\n"
      "cannot take is reported (INPUT:LINE: warning: ...) and left out. Standard error ends\n"
      "with what was written.\n" +
      ExitStatusFooter(
          {{kOk, "written"},
           {kRejected, "INPUT is a source that is rejected or a table that is not sound"},
           {kUsage, "usage, or the output is INPUT"}}));
  return {command, [shared] { return RunExport(*shared); }};
}

namespace {

int RunExport(const ExportCommandOptions& options) {
  const bool toStandardOutput = options.output.empty() || IsStandardStream(options.output);
  if (!options.output.empty() && !IsStandardStream(options.output)) {
    if (auto refusal = OutputIsAnInput(options.output, {options.input})) {
      Report(options.input, "error: " + *refusal);
      return kUsage;
    }
  }
  int status = kOk;
  const std::optional<LoadedContent> loaded = LoadContent(options.input, status);
  if (!loaded) return status;
  const Format& format = *FindFormat(options.to);
  const std::string output = toStandardOutput ? std::string() : options.output;
  if (format.refuseOutput != nullptr) {
    if (const std::optional<ExportFault> fault = format.refuseOutput(loaded->content, output)) {
      Report(options.input,
             "error: " + fault->text +
                 (fault->outputToName.empty() ? "" : ": give -o " + fault->outputToName) +
                 "; nothing was written");
      return kUsage;
    }
  }
  ImportReport report;
  const ExportedText exported =
      format.write(loaded->content, ExportOptions{options.input}, output, report);
  PrintNotes(report, options.input);
  const std::size_t all = loaded->content.entries.size();
  const std::string summary = options.to + ", " + std::to_string(exported.entries) + " of " +
                              Counted(all, "entry", "entries") + " written";
  if (options.output.empty() || IsStandardStream(options.output)) {
    WriteTextToStandardOutput(exported.text);
    if (!FlushStandardOutput()) return kIoFailure;
    if (!options.quiet) Report(options.input, summary);
    return kOk;
  }
  if (!WriteWholeFile(options.output, exported.text, options.input)) return kIoFailure;
  if (!options.quiet) Report(options.input, summary + " -> " + options.output);
  return kOk;
}

}  // namespace
}  // namespace mbgen::cli
