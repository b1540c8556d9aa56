#include <cstdio>
#include <memory>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "compiler/LintTextBlock.h"

namespace mbgen::cli {
namespace {

struct CheckOptions {
  std::string source;
  bool quiet = false;
  bool lines = false;  // lint the text block too
};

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

}  // namespace

Command RegisterCheck(CLI::App& app) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = app.add_subcommand(
      "check", "Read and check the description of SOURCE, as Browse in the window does.");
  command->add_option("SOURCE", options->source, "the code-table source")->required();
  command->add_flag("-q,--quiet", options->quiet, "print nothing but errors");
  command->add_flag("--lines", options->lines,
                    "then read the text block as compile does and report, line by line, "
                    "what becomes of the lines that are not simply filed");
  command->footer(
      "With --lines, standard error gets SOURCE:LINE: warning: ... for lines that are dropped\n"
      "(no word, no code, a space before the code), codes longer than MaxCodes, codes whose\n"
      "second unit is not a key, words cut at 15 units, second codes that are not stored,\n"
      "entries repeated word for word and line feeds that do not end a line; and\n"
      "SOURCE:LINE: error: ... for key errors (compile stops at the first). Lines count from\n"
      "the first line of the file.\n"
      "Exit status: 0 convertible (and, with --lines, no error in the text block);\n"
      "1 rejected or unreadable; 2 the text block has errors.");
  return {command, [options] { return RunCheck(*options); }};
}

}  // namespace mbgen::cli
