#include <cstdio>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "compiler/LintTextBlock.h"

namespace mbgen::cli {
namespace {

// The text block line by line, in compiler style on standard error.
int LintLines(const CheckOptions& options, const Description& d) {
  SourceUnits units;
  try {
    units = LoadSourceUnits(options.source);
  } catch (const Error& e) {
    Report(options.source, std::string("error: ") + e.what());
    return kSourceRejected;
  }
  const std::vector<LineDiagnostic> diagnostics =
      LintTextBlock(std::u16string_view(units.data(), units.size()), d.settings);
  std::size_t errors = 0;
  for (const LineDiagnostic& diagnostic : diagnostics) {
    const bool error = diagnostic.severity == LineDiagnostic::Severity::Error;
    errors += error ? 1 : 0;
    Report(options.source + ":" + std::to_string(diagnostic.line),
           std::string(error ? "error: " : "warning: ") + diagnostic.message);
  }
  if (!options.quiet) {
    std::printf("%-12s %zu warnings, %zu errors\n", "text block", diagnostics.size() - errors,
                errors);
  }
  return errors == 0 ? kOk : kLineErrors;
}

}  // namespace

int RunCheck(const CheckOptions& options) {
  const Description d = ReadDescription(options.source);
  if (d.descriptionRead && !options.quiet) PrintDescription(d);
  if (!d.convertible()) {
    ReportRejection(d);
    return kSourceRejected;
  }
  if (!options.quiet) std::printf("%-12s %s\n", "verdict", "convertible");
  std::fflush(stdout);
  if (options.lines) return LintLines(options, d);
  return kOk;
}

}  // namespace mbgen::cli
