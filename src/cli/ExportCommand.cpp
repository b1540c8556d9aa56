#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/Counted.h"
#include "base/Printable.h"
#include "base/SameFile.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/ContentFile.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportNotes.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"
#include "cli/WriteWholeFile.h"
#include "interop/ibus/IbusExport.h"
#include "interop/libime/LibimeExport.h"
#include "interop/rime/RimeExport.h"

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
  CLI::App* command = app.add_subcommand(
      "export", "Write TABLE.mb or SOURCE.txt as a table of rime, ibus-table or fcitx5 (libime).");
  command->add_option("--to", options.to, "rime, ibus or libime")
      ->required()
      ->type_name("FORMAT")
      ->check(OneOf({"rime", "ibus", "libime"}));
  command->add_option("INPUT", options.input, "a code-table file or a source")->required();
  command
      ->add_option("-o,--output", options.output,
                   "write the table here (UTF-8); without -o it goes to standard output")
      ->type_name("FILE");
  command->add_flag("-q,--quiet", options.quiet, "print nothing but problems");
  command->footer(
      "rime: a NAME.dict.yaml with sort: original, the columns text, code (and stem, the\n"
      "phrase-building codes), the encoder rules of the rule lines. Its name: is NAME, as\n"
      "rime finds it (-o must end in .dict.yaml); to standard output, the table's name.\n"
      "ibus: the source text that ibus-table-createdb compiles (ibus-table-createdb -n\n"
      "NAME.db -s OUT); frequencies fall in the table's order, so each code lists its words\n"
      "as the table does.\n"
      "libime: the text that libime_tabledict compiles (libime_tabledict OUT NAME.main.dict);\n"
      "KeyCode= and Length= cover every code and rule, since libime drops, without a word,\n"
      "the entries outside them.\n"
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
  ImportReport report;
  const ExportOptions exportOptions{options.input};
  ExportedText exported;
  if (options.to == "rime") {
    // rime finds a dictionary by its name as NAME.dict.yaml: the name is the file's.
    std::string name;
    std::string fault;
    if (toStandardOutput) {
      name = Utf8FromUtf16(loaded->content.name);
      if (std::string why = RimeNameFault(name); !why.empty()) {
        fault = "the table's name " + Quoted(loaded->content.name) +
                " cannot name a rime dictionary (" + why + "): give -o DIR/NAME.dict.yaml";
      }
    } else {
      const auto named = RimeNameOfFile(std::filesystem::path(options.output).filename().string());
      if (named.index() == 0) {
        name = std::get<0>(named);
      } else {
        fault = std::get<1>(named);
      }
    }
    if (!fault.empty()) {
      Report(options.input, "error: " + fault + "; nothing was written");
      return kUsage;
    }
    exported = ExportRime(loaded->content, exportOptions, report, name);
  } else if (options.to == "ibus") {
    exported = ExportIbus(loaded->content, exportOptions, report);
  } else {
    exported = ExportLibime(loaded->content, exportOptions, report);
  }
  PrintNotes(report, options.input);
  const std::size_t all = loaded->content.entries.size();
  const std::string summary = options.to + ", " + std::to_string(exported.entries) + " of " +
                              Counted(all, "entry", "entries") + " written";
  if (options.output.empty() || IsStandardStream(options.output)) {
    WriteToStandardOutput(exported.text);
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
