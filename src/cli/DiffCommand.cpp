#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "analysis/TableDiff.h"
#include "base/Counted.h"
#include "base/Printable.h"
#include "cli/Commands.h"
#include "cli/DiffJson.h"
#include "cli/ExitStatus.h"
#include "cli/JsonOutput.h"
#include "cli/MeasuredInputs.h"
#include "cli/StandardStreams.h"
#include "interop/Formats.h"

namespace mbgen::cli {
namespace {

// Inside, diff speaks the statuses every command shares (the tables differ: kPartly); it
// tells them as diff(1) does, so that scripts and tools that call a diff read it alike.
enum DiffStatus : int { kSame = 0, kDifferent = 1, kTrouble = 2 };

int ToldAsDiff(int status) {
  if (status == kOk) return kSame;
  if (status == kPartly) return kDifferent;
  if (status == kInterrupted) return kInterrupted;
  return kTrouble;
}

struct DiffOptions {
  std::string oldInput;
  std::string newInput;
  bool json = false;
  bool stat = false;
  bool sorted = false;
  bool quiet = false;
};

// A word or a code as a line shows it: control characters escaped, long texts cut.
std::string Shown(std::u16string_view text) {
  return Printable(text, 60);
}

std::string List(const std::vector<std::u16string>& texts) {
  std::string out;
  for (const std::u16string& t : texts) out += (out.empty() ? "" : " ") + Shown(t);
  return out;
}

std::string Summary(const TableDiff& diff) {
  return Counted(diff.added.size(), "word added", "words added") + ", " +
         Counted(diff.removed.size(), "word removed", "words removed") + ", " +
         Counted(diff.changed.size(), "word with other codes", "words with other codes") + ", " +
         Counted(diff.reordered.size(), "code reordered", "codes reordered") + ", " +
         Counted(diff.description.size(), "description value changed",
                 "description values changed");
}

void PrintDiff(const TableDiff& diff) {
  std::string out;
  for (const WordCodes& w : diff.added) out += "+ " + Shown(w.word) + "\t" + List(w.codes) + "\n";
  for (const WordCodes& w : diff.removed) out += "- " + Shown(w.word) + "\t" + List(w.codes) + "\n";
  for (const CodeChange& c : diff.changed) {
    out += "~ " + Shown(c.word) + "\t" + List(c.oldCodes) + " -> " + List(c.newCodes) + "\n";
  }
  for (const Reordering& r : diff.reordered) {
    out += "^ " + Shown(r.code) + "\t" + List(r.oldOrder) + " -> " + List(r.newOrder) + "\n";
  }
  for (const DescriptionChange& d : diff.description) {
    if (d.field != "rules") {
      out += "! " + d.field + "\t" + List(d.oldValue) + " -> " + List(d.newValue) + "\n";
      continue;
    }
    for (const std::u16string& line : d.oldValue) out += "! rule -\t" + Shown(line) + "\n";
    for (const std::u16string& line : d.newValue) out += "! rule +\t" + Shown(line) + "\n";
  }
  WriteToStandardOutput(out);
}

int RunDiff(const DiffOptions& options) {
  int status = kOk;
  const std::optional<AnalysedTable> older =
      ReadMeasuredInput(options.oldInput, options.sorted, options.quiet || options.json, status);
  if (!older) return status;
  const std::optional<AnalysedTable> newer =
      ReadMeasuredInput(options.newInput, options.sorted, options.quiet || options.json, status);
  if (!newer) return status;
  if (OutputWouldReplaceARead("", true, FilesRead({&*older, &*newer}))) return kUsage;
  const TableDiff diff = DiffTables(*older, *newer);
  const int result = diff.same() ? kOk : kPartly;
  if (options.json) {
    return PrintJson(DiffDocument(options.oldInput, options.newInput, diff, options.stat))
               ? result
               : kIoFailure;
  }
  if (!options.stat) PrintDiff(diff);
  if (options.stat) WriteToStandardOutput(Summary(diff) + "\n");
  if (!FlushStandardOutput()) return kIoFailure;
  if (!options.stat && !options.quiet) std::fprintf(stderr, "%s\n", Summary(diff).c_str());
  return result;
}

}  // namespace

Command RegisterDiff(CLI::App& app) {
  auto options = std::make_shared<DiffOptions>();
  CLI::App* command =
      app.add_subcommand("diff", "Show what changed between two tables, of any kinds mbgen reads.");
  command
      ->add_option("OLD", options->oldInput,
                   "a source, a code-table file, or a " + ListOfFormats(TableOf) + " table")
      ->required();
  command->add_option("NEW", options->newInput, "the same, of any kind")->required();
  command->add_flag("--json", options->json, "print one JSON document on standard output");
  command->add_flag("--stat", options->stat, "print only the counts");
  command->add_flag("--sorted", options->sorted,
                    "the sources are marked sorted: a table keeps their order as it stands");
  command->add_flag("-q,--quiet", options->quiet, "no summary line on standard error");
  command->footer(
      "One line a change, in this order:\n"
      "  + WORD<TAB>CODES            a word only NEW has, with its codes\n"
      "  - WORD<TAB>CODES            a word only OLD has\n"
      "  ~ WORD<TAB>OLD -> NEW       a word whose codes changed\n"
      "  ^ CODE<TAB>OLD -> NEW       a code whose words stand in another order (only where\n"
      "                              the words both tables list there moved)\n"
      "  ! FIELD<TAB>OLD -> NEW      the name, keys, maxCodes or wildcard changed\n"
      "  ! rule -<TAB>LINE, ! rule +<TAB>LINE   the rule lines, when they changed\n"
      "Codes and orders are the table's (for a source not marked sorted, the order its table\n"
      "will have). A summary line follows on standard error; --stat prints only it.\n"
      "Exit status, as diff's: 0 the same; 1 different; 2 trouble (an input is rejected or\n"
      "cannot be read, standard output cannot be written or is one of the files read, or\n"
      "usage).\n");
  return {command, [options] { return RunDiff(*options); }, ToldAsDiff};
}

}  // namespace mbgen::cli
