/*
 * Converts one source into a table file and turns whatever happens into messages and an exit
 * status. RegisterCompile binds the command line to a shared CompileOptions, which the runner it
 * returns reads once parsing has filled it in. RunCompile then passes a row of gates:
 * contradictory options, the verdict on the description, an output that is the source itself. Only
 * after them does RunConversion start. One termination flag, held by the interrupt handler and the
 * terminal host alike, carries Ctrl-C into the running conversion.
 */
#include <unistd.h>

#include <memory>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/SameFile.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"
#include "cli/TerminalHost.h"
#include "cli/UsageError.h"
#include "cli/WrongKindOfFile.h"
#include "conversion/RunConversion.h"
#include "source/ReadDescription.h"

namespace mbgen::cli {
namespace {

struct CompileOptions {
  std::string source;
  std::string output;  // empty: the output path of the description
  bool sorted = false;
  bool quiet = false;    // not even the result line
  bool verbose = false;  // the description first, as check shows it
  std::size_t jobs = 0;  // 0: every core the process may use
};

// Each refusal returns before RunConversion, the one call here that writes the table. A key error
// is the one outcome that leaves a file behind and still returns something other than kOk.
int RunCompile(const CompileOptions& options) {
  // Ctrl-C from the start: a request during the description read cancels the run before
  // it writes anything.
  auto flag = std::make_shared<TerminationFlag>(false);
  InterruptToFlag interrupt(flag);
  if (options.quiet && options.verbose) {
    return UsageError("compile", "-q prints less and -v more: give one of them");
  }
  // Both checks on standard streams come before ReadDescription, so that a command that cannot
  // succeed ends without waiting for standard input.
  if (IsStandardStream(options.output)) {
    return UsageError("compile",
                      "a table is written to a file, not to standard output: give -o FILE");
  }
  // Two names for one source: messages begin with this shown name, while options.source goes along
  // with the notes so that a command they propose repeats the argument as it was typed.
  const std::string source = ShownName(options.source);
  if (IsStandardStream(options.source) && options.output.empty()) {
    return UsageError("compile",
                      "a source read from standard input has no folder to put "
                      "its table beside: give -o FILE");
  }
  Description d = ReadDescription(PathToRead(options.source));
  ExplainWrongKindOfSource(d, options.source);
  // The summary names the file that is written.
  if (!options.output.empty() && d.descriptionRead) d.outputPath = options.output;
  // Stands before the verdict is tested, so that -v shows the description of a rejected source
  // too, provided it could be read.
  if (d.descriptionRead && options.verbose) PrintDescription(d);
  if (!d.convertible()) {
    ReportRejection(d, options.source);
    return RejectionStatus(d);
  }
  // -q prints nothing but errors: the warnings go too.
  if (!options.quiet) ReportNotes(source, d.notes, "warning", options.source);
  // Gives d away: it is not to be read below this line, which is why its notes are reported above
  // and the paths are taken from `inputs` from here on.
  ConversionInputs inputs = InputsFromDescription(std::move(d), options.sorted);
  // `compile a.txt -o a.txt` ends here, with kUsage because the command is at fault and not the
  // source. This must precede RunConversion, which would write over its own input.
  if (auto refusal = OutputIsAnInput(inputs.outputPath, {inputs.sourcePath})) {
    Report(source, "error: " + *refusal);
    return kUsage;
  }
  inputs.jobs.threads = options.jobs;

  // Progress is drawn only when standard error is a terminal, so a log that it is redirected to
  // holds just the messages.
  TerminalHost host(flag, !options.quiet && ::isatty(STDERR_FILENO) == 1);
  ResetProgress(host);
  ConversionResult result;
  try {
    result = RunConversion(inputs, host);
  } catch (const LineError& e) {
    // Progress and messages share standard error, so host.finish() comes before the first Report
    // here, in the other handler and after a normal return.
    host.finish();
    Report(source + ":" + std::to_string(e.line()),
           "error: " + e.reason() + "; nothing was written");
    return kRejected;
  } catch (const Error& e) {
    host.finish();
    Report(source, std::string("error: ") + e.what() + "; nothing was written");
    return kIoFailure;
  }
  host.finish();

  // Cancelling arrives as an outcome, not as an exception, and is handled before the summary,
  // which would name a file that was not written.
  if (result.outcome == ConversionResult::Outcome::Cancelled) {
    Report(source, "interrupted; nothing was written");
    return kInterrupted;
  }
  // The window's words end with " OK!"; so does the one line a run prints.
  const std::string summary = inputs.outputPath + ": " +
                              Counted(result.entryCount, "entry", "entries") + ", " +
                              Counted(result.entrySectionSize, "byte", "bytes") + " of entries OK!";
  if (!options.quiet) ReportNotes(source, result.notes, "warning", options.source);
  if (result.outcome == ConversionResult::Outcome::KeyError) {
    Report(source + ":" + std::to_string(result.keyErrorLine),
           "error: " + Utf8FromUtf16(result.keyErrorMessage) + ": " + result.keyErrorSentence);
    Report(source, "the file was written from the " +
                       Counted(result.entryCount, "entry", "entries") + " before that line");
    if (!options.quiet) WriteToStandardOutput(summary + "\n");
    return kPartly;
  }
  if (!options.quiet) WriteToStandardOutput(summary + "\n");
  return kOk;
}

}  // namespace

Command RegisterCompile(CLI::App& app) {
  // Shared because the options outlive this function: CLI11 writes into these fields when it
  // parses, after the return, and the runner's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<CompileOptions>();
  CLI::App* command = app.add_subcommand(
      "compile",
      "Compile SOURCE into a code-table file (by default beside it: NAME.txt gives NAME.mb).");
  command->add_option("SOURCE", options->source, "the code-table source; - reads standard input")
      ->required();
  command->add_option("-o,--output", options->output, "write the code-table file here")
      ->type_name("FILE");
  command->add_flag("--sorted", options->sorted,
                    "the entries are already sorted: keep their order within each bucket");
  command->add_flag("-q,--quiet", options->quiet, "print nothing but errors");
  command->add_flag("-v,--verbose", options->verbose, "print the description first, as check does");
  AddJobsOption(*command, options->jobs, "the file is");
  command->footer(
      "Prints one line when done: the file written, its entries and the bytes of its entry\n"
      "section, then OK!. On a terminal, standard error shows the progress meanwhile.\n"
      "Ctrl-C stops the conversion; nothing is written and an earlier file stays as it was.\n" +
      ExitStatusFooter({{kOk, "done"},
                        {kRejected,
                         "the source is rejected, or a line of it no table can hold (nothing is "
                         "written)"},
                        {kPartly, "a key error: the file holds the entries before it"},
                        {kIoFailure,
                         "the source cannot be read or the table cannot be written (nothing is "
                         "written, an earlier table stays as it was)"},
                        {kUsage, "usage, or the output is the source itself"},
                        {kInterrupted, "interrupted (nothing is written)"}}));
  return {command, [options] { return RunCompile(*options); }};
}

}  // namespace mbgen::cli
