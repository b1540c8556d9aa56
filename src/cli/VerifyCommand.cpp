/*
 * Registers the verify subcommand and carries it out: the table is loaded, checked, and reported
 * either as one JSON document or as a line per problem with a summary for a sound table. The
 * outcome travels as the exit status, with failure to load kept apart from a table that fails the
 * check. The parser fills an options object shared with the returned function, so that function
 * must run after parsing.
 */
#include <memory>
#include <string>

#include "base/Counted.h"
#include "base/Error.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/JsonOutput.h"
#include "cli/StandardStreams.h"
#include "cli/VerifyJson.h"
#include "cli/WrongKindOfFile.h"
#include "table/VerifyCodeTable.h"

namespace mbgen::cli {
namespace {

struct VerifyOptions {
  std::string table;
  bool quiet = false;
  bool json = false;
};

int RunVerify(const VerifyOptions& options) {
  // An optional lets the table be made inside the try block and still be used after it.
  std::optional<CodeTableReader> table;
  try {
    table.emplace(CodeTableReader::Load(options.table));
  } catch (const Error& e) {
    if (options.json) {
      PrintJson(TableErrorDocument(options.table, e.what()));
      // The status is the same whether or not the document could be printed.
      return kIoFailure;
    }
    Report(options.table, std::string("error: ") + e.what());
    return kIoFailure;
  }
  const CodeTableVerification check = VerifyCodeTable(*table);
  const int status = check.sound() ? kOk : kRejected;
  // Output that cannot be printed outranks the verdict: even a sound table then gives kIoFailure.
  // Returning here also keeps the JSON form clear of the reports below.
  if (options.json)
    return PrintJson(VerifyDocument(options.table, *table, check)) ? status : kIoFailure;
  for (const CodeTableProblem& problem : check.problems) {
    Report(options.table, "byte " + std::to_string(problem.offset) + ": error: " + problem.message);
  }
  // With 103 problems found and 100 listed, `unlisted` is 3.
  if (check.unlisted != 0) {
    Report(options.table, "and " + Counted(check.unlisted, "more problem", "more problems"));
  }
  if (!check.sound()) {
    // The hint follows the problems and leaves the status alone. False says that this command
    // takes no source, so a source file gets the advice to compile it.
    if (const std::optional<std::string> hint = NotATableHint(options.table, false)) {
      Report(options.table, "note: " + *hint);
    }
    return status;
  }
  if (!options.quiet) {
    // The head is dereferenced only here, after an unsound table has returned.
    const CodeTableHead& h = *table->head();
    WriteToStandardOutput(options.table + ": sound: " + Counted(h.EntryCount, "entry", "entries") +
                          ", " + Counted(h.KeyCount, "key", "keys") + ", MaxCodes " +
                          std::to_string(static_cast<unsigned>(h.MaxCodes)) + ", " +
                          Counted(h.RuleCount, "rule", "rules") + ", " +
                          (h.smallLayout() ? "small" : "large") + " layout\n");
  }
  return kOk;
}

}  // namespace

Command RegisterVerify(CLI::App& app) {
  // The parser keeps references to these members and writes them after this function has returned;
  // the lambda's copy of the pointer keeps them alive until the run.
  auto options = std::make_shared<VerifyOptions>();
  CLI::App* command = app.add_subcommand(
      "verify", "Check that TABLE.mb keeps every promise of the code-table layout.");
  command->add_option("TABLE", options->table, "the code-table file")->required();
  command->add_flag("-q,--quiet", options->quiet, "print nothing but problems");
  command->add_flag("--json", options->json,
                    "print one JSON document on standard output with the same facts, and "
                    "nothing on standard error");
  command->footer(
      "Checks the signature, SectionCount, each descriptor (Id, Sum = Id + Offset + Size,\n"
      "sections back to back from byte 140), the file size, LayoutFlags against sections 4\n"
      "and 5, the keys and KeyMap, the rule records, the character range table, and the index\n"
      "against the entries: rows and buckets where RowOffsets puts them, BucketCounts,\n"
      "MaxRowSize, every entry's first and second key, EntryCount. Each problem is one line\n"
      "on standard error, with its byte offset.\n"
      "With --json: table, sound, problems (offset, message), unlisted (problems found\n"
      "beyond the 100 listed), entries, keys, maxCodes, rules and layout (null unless sound);\n"
      "for a file that cannot be read, table and error.\n" +
      ExitStatusFooter(
          {{kOk, "sound"}, {kRejected, "not sound"}, {kIoFailure, "TABLE cannot be read"}}));
  return {command, [options] { return RunVerify(*options); }};
}

}  // namespace mbgen::cli
