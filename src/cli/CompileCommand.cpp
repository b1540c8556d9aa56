#include <unistd.h>

#include <cstdio>

#include "base/Error.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/TerminalHost.h"
#include "conversion/RunConversion.h"

namespace mbgen::cli {

int RunCompile(const CompileOptions& options) {
  // Ctrl-C from the start: a request during the description read cancels the run before
  // it writes anything.
  auto flag = std::make_shared<TerminationFlag>(false);
  InterruptToFlag interrupt(flag);
  Description d = ReadDescription(options.source);
  if (d.descriptionRead && !options.quiet) PrintDescription(d);
  if (!d.convertible()) {
    ReportRejection(d);
    return kSourceRejected;
  }
  ConversionInputs inputs = InputsFromDescription(std::move(d), options.sorted);
  if (!options.output.empty()) inputs.outputPath = options.output;

  TerminalHost host(flag, !options.quiet && ::isatty(STDERR_FILENO) == 1);
  ResetProgress(host);
  ConversionResult result;
  try {
    result = RunConversion(inputs, host);
  } catch (const LineError& e) {
    host.finish();
    Report(options.source + ":" + std::to_string(e.line()),
           "error: " + e.reason() + "; nothing was written");
    return kConversionFailed;
  } catch (const Error& e) {
    host.finish();
    Report(options.source, std::string("error: ") + e.what() + "; nothing was written");
    return kConversionFailed;
  }
  host.finish();

  if (result.outcome == ConversionResult::Outcome::Cancelled) {
    Report(options.source, "interrupted; nothing was written");
    return kInterrupted;
  }
  const std::string summary = inputs.outputPath + ": " + std::to_string(result.entryCount) +
                              " entries, " + std::to_string(result.entrySectionSize) + " OK!";
  if (result.outcome == ConversionResult::Outcome::KeyError) {
    Report(options.source + ":" + std::to_string(result.keyErrorLine),
           "error: " + Utf8FromUtf16(result.keyErrorMessage));
    Report(options.source, "the file was written from the " + std::to_string(result.entryCount) +
                               " entries before that line");
    if (!options.quiet) std::printf("%s\n", summary.c_str());
    return kKeyError;
  }
  if (!options.quiet) std::printf("%s\n", summary.c_str());
  return kOk;
}

}  // namespace mbgen::cli
