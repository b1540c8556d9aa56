#include <memory>
#include <optional>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/MessageLimit.h"
#include "base/SourceUnits.h"
#include "cli/CheckJson.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/JsonOutput.h"
#include "cli/StandardStreams.h"
#include "cli/WrongKindOfFile.h"
#include "compiler/LintTextBlock.h"
#include "source/ReadDescription.h"

namespace mbgen::cli {
namespace {

struct CheckOptions {
  std::string source;  // "-": standard input
  bool quiet = false;
  bool lines = false;  // lint the text block too
  bool json = false;
};

// A source read for check: the description, and the units when they had to be read whole
// (a stream can be read only once).
struct CheckedSource {
  Description description;
  std::shared_ptr<const SourceUnits> units;
};

CheckedSource ReadSource(const std::string& source) {
  CheckedSource read;
  Description& d = read.description;
  if (!IsStandardStream(source)) {
    d = ReadDescription(source);
    ExplainWrongKindOfSource(d, source);
    read.units = d.streamUnits;
    return read;
  }
  try {
    read.units = std::make_shared<const SourceUnits>(LoadSourceUnits(PathToRead(source)));
    // Read as "-", the name a command line gives it, so that a note that proposes a
    // command names it so; the messages call it by its shown name.
    d = ReadDescriptionFromUnits(std::u16string_view(read.units->data(), read.units->size()),
                                 source);
    d.sourcePath = ShownName(source);  // the messages call it so
    d.outputPath.clear();              // standard input has no path to put a table beside
  } catch (const Error& e) {
    d.sourcePath = ShownName(source);
    d.verdict = Verdict::IoError;
    d.message = e.what();
  }
  return read;
}

// The text block's diagnostics; none, with the reason in `error`, when the source cannot
// be read whole.
std::optional<std::vector<LineDiagnostic>> Lint(CheckedSource& read, std::string& error) {
  const Description& d = read.description;
  if (!read.units) {
    try {
      read.units = std::make_shared<const SourceUnits>(LoadSourceUnits(d.sourcePath));
    } catch (const Error& e) {
      error = e.what();
      return std::nullopt;
    }
  }
  return LintTextBlock(std::u16string_view(read.units->data(), read.units->size()), d.settings);
}

std::size_t ErrorCount(const std::vector<LineDiagnostic>& diagnostics) {
  std::size_t errors = 0;
  for (const LineDiagnostic& diagnostic : diagnostics) {
    errors += diagnostic.severity == LineDiagnostic::Severity::Error ? 1 : 0;
  }
  return errors;
}

// The text block line by line, in compiler style on standard error.
int LintLines(const CheckOptions& options, CheckedSource& read) {
  const std::string& source = read.description.sourcePath;
  std::string error;
  const std::optional<std::vector<LineDiagnostic>> diagnostics = Lint(read, error);
  if (!diagnostics) {
    Report(source, "error: " + error);
    return kIoFailure;
  }
  // The first five of each kind are named, the rest counted in one line a kind: a source
  // may have a fault on every one of its million lines.
  MessageLimit warningLimit;
  MessageLimit errorLimit;
  for (const LineDiagnostic& diagnostic : *diagnostics) {
    const bool isError = diagnostic.severity == LineDiagnostic::Severity::Error;
    if (!(isError ? errorLimit : warningLimit).count(diagnostic.kind, diagnostic.message)) continue;
    Report(source + ":" + std::to_string(diagnostic.line),
           std::string(isError ? "error: " : "warning: ") +
               WithFix(diagnostic.message, diagnostic.fix));
  }
  for (const std::string& line : warningLimit.unnamed()) Report(source, "warning: " + line);
  for (const std::string& line : errorLimit.unnamed("error", "errors")) {
    Report(source, "error: " + line);
  }
  const std::size_t errors = ErrorCount(*diagnostics);
  if (!options.quiet) {
    PrintField("text block", Counted(diagnostics->size() - errors, "warning", "warnings") + ", " +
                                 Counted(errors, "error", "errors"));
  }
  return errors == 0 ? kOk : kPartly;
}

// The same facts as one JSON document on standard output, and nothing on standard error.
int CheckAsJson(const CheckOptions& options, CheckedSource& read) {
  const Description& d = read.description;
  nlohmann::ordered_json document = CheckDocument(d, options.source);
  int status = d.convertible() ? kOk : RejectionStatus(d);
  if (d.convertible() && options.lines) {
    std::string error;
    const std::optional<std::vector<LineDiagnostic>> diagnostics = Lint(read, error);
    if (diagnostics) {
      AddLineDiagnostics(document, *diagnostics);
      status = ErrorCount(*diagnostics) == 0 ? kOk : kPartly;
    } else {
      document["textBlock"] =
          nlohmann::ordered_json{{"warnings", nullptr},
                                 {"errors", nullptr},
                                 {"diagnostics", nlohmann::ordered_json::array()},
                                 {"error", error}};
      status = kIoFailure;
    }
  }
  return PrintJson(document) ? status : kIoFailure;
}

int RunCheck(const CheckOptions& options) {
  CheckedSource read = ReadSource(options.source);
  if (options.json) return CheckAsJson(options, read);
  const Description& d = read.description;
  if (d.descriptionRead && !options.quiet) PrintDescription(d);
  if (!d.convertible()) {
    ReportRejection(d, options.source);
    return RejectionStatus(d);
  }
  if (!options.quiet) PrintField("verdict", "convertible");
  FlushStandardOutput();
  ReportNotes(options.source, d.notes, "warning", options.source);
  if (options.lines) return LintLines(options, read);
  return kOk;
}

}  // namespace

Command RegisterCheck(CLI::App& app) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = app.add_subcommand(
      "check", "Read and check the description of SOURCE, as Browse in the window does.");
  command->add_option("SOURCE", options->source, "the code-table source; - reads standard input")
      ->required();
  command->add_flag("-q,--quiet", options->quiet, "print nothing but errors");
  command->add_flag("--json", options->json,
                    "print one JSON document on standard output with the same facts, and "
                    "nothing on standard error");
  command->add_flag("--lines", options->lines,
                    "then read the text block as compile does and report, line by line, "
                    "what becomes of the lines that are not simply filed");
  command->footer(
      "With --lines, standard error gets SOURCE:LINE: warning: ... for lines that are dropped\n"
      "(no word, no code, a space before the code), codes longer than MaxCodes, codes whose\n"
      "second unit is not a key, words cut at 15 units, second codes that are not stored,\n"
      "entries repeated word for word and line feeds that do not end a line; and\n"
      "SOURCE:LINE: error: ... for key errors (compile stops at the first). Lines count from\n"
      "the first line of the file. Of each kind the first five are named, and one line counts\n"
      "the rest; --json lists them all.\n"
      "With --json: source, description (null when it could not be read: name, maxCodes,\n"
      "keys, wildcard, maxElement, numRules, ruleLines, textStart, textLineFound,\n"
      "sourceUnits, layout, output), verdict (convertible, format-error, some-error,\n"
      "invalid-number, unreadable), convertible, message, failedChecks (check, message,\n"
      "ruleLine, element, character), notes (line or null, message: what explains the\n"
      "verdict, or a warning for a convertible source) and textBlock (null without --lines or\n"
      "for a rejected source: warnings, errors, diagnostics: line, severity, message, and\n"
      "error). Every field is there, null where there is nothing; docs/json has the schema.\n" +
      ExitStatusFooter({{kOk, "convertible (and, with --lines, no error in the text block)"},
                        {kRejected, "rejected"},
                        {kPartly, "convertible, but the text block has errors (--lines)"},
                        {kIoFailure, "SOURCE cannot be read"}}));
  return {command, [options] { return RunCheck(*options); }};
}

}  // namespace mbgen::cli
