#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/InputFile.h"
#include "base/SameFile.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/ContentFile.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportNotes.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/WriteWholeFile.h"
#include "interop/Formats.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/libime/FcitxConf.h"
#include "interop/libime/LibimeDictionary.h"

namespace mbgen::cli {
namespace {

struct ExportCommandOptions {
  std::string to;  // rime, ibus, libime
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
  // fcitx5 (--to libime): the table's .conf beside its dictionary.
  std::string conf;          // --conf FILE: write one naming the dictionary -o writes
  std::string settingsFrom;  // --settings-from ORIGINAL: the settings of the original's .conf
  bool install = false;      // --install: into the user's fcitx5 folders
  bool force = false;        // --force: write over the files --install or --conf would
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
  command
      ->add_option("--conf", options.conf,
                   "libime: also write the table's .conf here, naming the dictionary that -o "
                   "NAME.main.dict writes")
      ->type_name("FILE");
  command
      ->add_option("--settings-from", options.settingsFrom,
                   "libime: the original table's .conf, whose settings the .conf written "
                   "keeps (all but Name= and File=)")
      ->type_name("ORIGINAL");
  command->add_flag("--install", options.install,
                    "libime: write NAME.main.dict and NAME.conf into the user's fcitx5 folders "
                    "($XDG_DATA_HOME/fcitx5/table/ and inputmethod/), NAME the table's name");
  command->add_flag("--force", options.force,
                    "write over the files that --install or --conf would write");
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

// What an export to fcitx5 writes besides the dictionary: its .conf, from the settings
// of the original's. Empty options: nothing.
struct FcitxFiles {
  std::optional<FcitxConf> original;
  std::optional<FcitxInstall> install;
  std::string conf;       // the .conf to write; empty: none
  std::string fileEntry;  // its File=
};

// The files of --conf, --settings-from and --install; none (and `status` set) when they
// cannot be written.
std::optional<FcitxFiles> PlanFcitxFiles(const ExportCommandOptions& options,
                                         const TableContent& content, int& status) {
  FcitxFiles files;
  if (!options.settingsFrom.empty()) {
    ImportReport report;
    try {
      files.original = ParseFcitxConf(InputFile::Open(options.settingsFrom).readAll(1 << 20),
                                      options.settingsFrom, report);
    } catch (const Error& e) {
      Report(options.settingsFrom, std::string("error: ") + e.what() + "; nothing was written");
      status = kRejected;
      return std::nullopt;
    }
    PrintNotes(report, options.settingsFrom);
  }
  if (options.install) {
    std::string name = Utf8FromUtf16(content.name);
    if (!IsFcitxFileName(name)) name = NameOfFile(options.input);
    if (!IsFcitxFileName(name)) {
      Report(options.input,
             "error: neither the table's name nor the file's can name a file of "
             "fcitx5's folders (A-Z, a-z, 0-9, _ - .); export with -o "
             "NAME.main.dict --conf NAME.conf instead; nothing was written");
      status = kUsage;
      return std::nullopt;
    }
    files.install = FcitxInstallFor(name);
    if (!files.install) {
      Report(options.input,
             "error: neither XDG_DATA_HOME nor HOME is set: there is no "
             "folder of the user's to install into; nothing was written");
      status = kUsage;
      return std::nullopt;
    }
    files.conf = files.install->conf;
    files.fileEntry = files.install->fileEntry;
  } else if (!options.conf.empty()) {
    files.conf = options.conf;
    files.fileEntry = std::filesystem::absolute(options.output).lexically_normal().string();
  }
  if (!options.force) {
    std::vector<std::string> written{files.conf};
    if (files.install) written.push_back(files.install->dictionary);
    for (const std::string& path : written) {
      std::error_code error;
      if (!path.empty() && std::filesystem::exists(path, error)) {
        Report(path,
               "error: the file is there already: --force writes over it; nothing was "
               "written");
        status = kUsage;
        return std::nullopt;
      }
    }
  }
  return files;
}

int RunExport(const ExportCommandOptions& options) {
  const bool fcitxFiles = !options.conf.empty() || !options.settingsFrom.empty() || options.install;
  if (fcitxFiles && options.to != "libime") {
    return UsageError("export", "--conf, --settings-from and --install are for --to libime");
  }
  if (options.install && (!options.output.empty() || !options.conf.empty())) {
    return UsageError("export", "--install names its own files: give no -o and no --conf");
  }
  if (!options.install && (!options.conf.empty() || !options.settingsFrom.empty()) &&
      !options.output.ends_with(".main.dict")) {
    return UsageError("export",
                      "--conf and --settings-from need -o NAME.main.dict, the "
                      "dictionary the .conf names (or --install)");
  }
  if (!options.install && !options.settingsFrom.empty() && options.conf.empty()) {
    return UsageError("export", "--settings-from goes into a .conf: give --conf FILE too");
  }
  if (options.install) {
    int status = kOk;
    const std::optional<LoadedContent> loaded = LoadContent(options.input, status);
    if (!loaded) return status;
    const std::optional<FcitxFiles> files = PlanFcitxFiles(options, loaded->content, status);
    if (!files) return status;
    ExportCommandOptions installing = options;
    installing.install = false;
    installing.conf.clear();
    installing.settingsFrom.clear();
    installing.output = files->install->dictionary;
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(files->install->dictionary).parent_path(), error);
    std::filesystem::create_directories(std::filesystem::path(files->install->conf).parent_path(),
                                        error);
    status = RunExport(installing);
    if (status != kOk) return status;
    const std::string conf = WriteFcitxConf(files->original ? &*files->original : nullptr,
                                            Utf8FromUtf16(loaded->content.name), files->fileEntry);
    if (!WriteWholeFile(files->conf, conf, options.input)) return kIoFailure;
    if (!options.quiet) Report(options.input, "fcitx5's input method -> " + files->conf);
    return kOk;
  }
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
  std::string summary = options.to + ", " + std::to_string(exported.entries) + " of " +
                        Counted(all, "entry", "entries") + " written";
  // What the peer itself would drop, counted as an import counts what it leaves out.
  const std::size_t entriesLost = report.count(Loss::NotKeptByPeer);
  const std::size_t stemsLost = report.count(Loss::StemNotKeptByPeer);
  if (entriesLost + stemsLost > 0) {
    summary +=
        "; " + options.to + " would not keep " +
        (entriesLost > 0 ? Counted(entriesLost, "entry", "entries") : "") +
        (entriesLost > 0 && stemsLost > 0 ? " and " : "") +
        (stemsLost > 0 ? Counted(stemsLost, "phrase-building code", "phrase-building codes") : "");
  }
  if (options.output.empty() || IsStandardStream(options.output)) {
    WriteTextToStandardOutput(exported.text);
    if (!FlushStandardOutput()) return kIoFailure;
    if (!options.quiet) Report(options.input, summary);
    return kOk;
  }
  std::optional<FcitxFiles> files;
  if (!options.conf.empty()) {
    files = PlanFcitxFiles(options, loaded->content, status);
    if (!files) return status;
  }
  if (!WriteWholeFile(options.output, exported.text, options.input)) return kIoFailure;
  if (!options.quiet) Report(options.input, summary + " -> " + options.output);
  if (files) {
    const std::string conf = WriteFcitxConf(files->original ? &*files->original : nullptr,
                                            Utf8FromUtf16(loaded->content.name), files->fileEntry);
    if (!WriteWholeFile(files->conf, conf, options.input)) return kIoFailure;
    if (!options.quiet) Report(options.input, "fcitx5's input method -> " + files->conf);
  }
  return kOk;
}

}  // namespace
}  // namespace mbgen::cli
