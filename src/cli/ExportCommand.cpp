#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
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
#include "interop/Formats.h"

namespace mbgen::cli {
namespace {

struct ExportCommandOptions {
  std::string to;  // rime, ibus, libime
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
  bool schema = false;       // rime: NAME.schema.yaml beside the output
  bool force = false;        // write over a file beside the output that is there
  std::string settingsFrom;  // the original table whose settings are kept
  bool install = false;      // rime: into the user's rime folder
};

// The rime user folders the frameworks read, in the order --install tries them, below
// the home folder.
struct RimeUserFolder {
  const char* below;
  const char* framework;
};
constexpr RimeUserFolder kRimeUserFolders[] = {{".local/share/fcitx5/rime", "fcitx5-rime"},
                                               {".config/ibus/rime", "ibus-rime"}};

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
  command->add_flag("--schema", options.schema,
                    "also write a schema beside the output that makes it usable (" +
                        ListOfFormats([](const Format& format) { return std::string(format.name); },
                                      kSchemaExport) +
                        ")");
  command
      ->add_option("--settings-from", options.settingsFrom,
                   "keep the settings of the original table ORIGINAL in what is written (" +
                       ListOfFormats([](const Format& format) { return std::string(format.name); },
                                     kSettingsFrom) +
                       ")")
      ->type_name("ORIGINAL");
  command->add_flag("--install", options.install,
                    "rime: write NAME.dict.yaml (NAME the table's name) into the user's rime "
                    "folder, fcitx5-rime's ~/.local/share/fcitx5/rime where it is there, else "
                    "ibus-rime's ~/.config/ibus/rime; -o DIR/NAME.dict.yaml chooses another");
  command->add_flag("--force", options.force,
                    "write over a file that --schema or --install writes when it is there");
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

// The user's rime folder that --install writes into, and the framework that reads it;
// empty with the reason in `why` when there is none.
std::pair<std::filesystem::path, std::string> RimeUserFolderToInstall(std::string& why) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    why = "--install needs HOME, the home folder, which is not set";
    return {};
  }
  std::string tried;
  for (const RimeUserFolder& folder : kRimeUserFolders) {
    const std::filesystem::path path = std::filesystem::path(home) / folder.below;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return {path, folder.framework};
    tried += (tried.empty() ? "" : " nor ") + PrintableLine(path.string());
  }
  why = "--install finds no rime user folder: neither " + tried +
        " is there (start fcitx5-rime or ibus-rime once, or give -o DIR/NAME.dict.yaml)";
  return {};
}

int RunExport(const ExportCommandOptions& given) {
  ExportCommandOptions options = given;
  if (options.install && (options.to != "rime" || !options.output.empty())) {
    Report(options.input, options.to != "rime"
                              ? "error: --install is for --to rime; nothing was written"
                              : "error: --install chooses the output: give it or -o, not both; "
                                "nothing was written");
    return kUsage;
  }
  std::string installedFor;
  if (options.install) {
    std::string why;
    const auto [folder, framework] = RimeUserFolderToInstall(why);
    if (folder.empty()) {
      Report(options.input, "error: " + why + "; nothing was written");
      return kUsage;
    }
    installedFor = framework;
    options.output = (folder / "NAME.dict.yaml").string();  // named once the table is read
  }
  const bool toStandardOutput = options.output.empty() || IsStandardStream(options.output);
  if (!options.output.empty() && !IsStandardStream(options.output)) {
    if (auto refusal = OutputIsAnInput(options.output, {options.input})) {
      Report(options.input, "error: " + *refusal);
      return kUsage;
    }
  }
  const Format& format = *FindFormat(options.to);
  if (options.schema && (format.options & kSchemaExport) == 0) {
    Report(options.input,
           "error: --schema is for --to " +
               ListOfFormats([](const Format& f) { return std::string(f.name); }, kSchemaExport) +
               "; nothing was written");
    return kUsage;
  }
  if (!options.settingsFrom.empty() && (format.options & kSettingsFrom) == 0) {
    Report(options.input,
           "error: --settings-from is for --to " +
               ListOfFormats([](const Format& f) { return std::string(f.name); }, kSettingsFrom) +
               "; nothing was written");
    return kUsage;
  }
  if (options.schema && toStandardOutput) {
    Report(options.input,
           "error: --schema writes a file beside the output: give -o FILE; nothing was written");
    return kUsage;
  }
  int status = kOk;
  const std::optional<LoadedContent> loaded = LoadContent(options.input, status);
  if (!loaded) return status;
  if (options.install) {
    // rime finds the dictionary by the table's name.
    if (const std::optional<ExportFault> fault = format.refuseOutput(loaded->content, "")) {
      Report(options.input, "error: " + fault->text + ": give -o " + fault->outputToName +
                                "; nothing was written");
      return kUsage;
    }
    options.output = (std::filesystem::path(options.output).parent_path() /
                      (Utf8FromUtf16(loaded->content.name) + ".dict.yaml"))
                         .string();
    std::error_code error;
    if (!options.force &&
        std::filesystem::exists(std::filesystem::symlink_status(options.output, error))) {
      Report(options.input, "error: " + PrintableLine(options.output) +
                                " is there: --force writes over it; nothing was written");
      return kUsage;
    }
  }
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
  const ExportedText exported = format.write(
      loaded->content, ExportOptions{options.input, options.schema, options.settingsFrom}, output,
      report);
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  for (const ExportedFile& file : exported.beside) {
    const std::filesystem::path path = folder / file.name;
    std::error_code error;
    if (!options.force && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
      PrintNotes(report, options.input);
      Report(options.input, "error: " + PrintableLine(path.string()) +
                                " is there: --force writes over it; nothing was written");
      return kUsage;
    }
  }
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
  std::string besideShown;
  for (const ExportedFile& file : exported.beside) {
    const std::string path = (folder / file.name).string();
    if (!WriteWholeFile(path, file.text, options.input)) return kIoFailure;
    besideShown += ", " + path;
  }
  if (!options.quiet) {
    Report(options.input,
           summary + " -> " + options.output + besideShown +
               (installedFor.empty() ? "" : " (the user folder of " + installedFor + ")"));
  }
  return kOk;
}

}  // namespace
}  // namespace mbgen::cli
