/*
 * Registers the export subcommand and carries it out: a code table or source is loaded and written
 * as a table of another input framework. Most of what differs between frameworks comes from a
 * Format record, with its option bits, its install folder and ending, and its functions to refuse
 * an output and to write; fcitx5's .conf and rime's user folder are handled here. RunExport goes
 * from the cheap checks to the costly ones: option combinations, the output's path, the load, the
 * format's refusal, the conversion, and last the files. An --install to libime plans its files and
 * then calls RunExport again for the dictionary.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/InputFile.h"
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
  std::string settingsFrom;
  bool install = false;  // into the user's own folder of the framework
  bool force = false;    // write over an existing database or installed table
  bool quiet = false;
  std::string conf;     // fcitx5 (--to libime): write the table's .conf naming the dictionary
  bool schema = false;  // rime: NAME.schema.yaml beside the output
};

// The rime user folders the frameworks read, in the order --install tries them, below
// the home folder.
struct RimeUserFolder {
  const char* below;
  const char* framework;
};
// The first folder that exists wins: with both there, the table goes to fcitx5-rime and
// ibus-rime's folder is left alone.
constexpr RimeUserFolder kRimeUserFolders[] = {{".local/share/fcitx5/rime", "fcitx5-rime"},
                                               {".config/ibus/rime", "ibus-rime"}};

int RunExport(const ExportCommandOptions& given);

}  // namespace

Command RegisterExport(CLI::App& app) {
  auto shared = std::make_shared<ExportCommandOptions>();
  // A reference for the bindings below; the closure returned at the end holds the pointer that
  // keeps the object alive while the command line is parsed and run.
  ExportCommandOptions& options = *shared;
  std::vector<std::string> names;
  std::string notes;  // a paragraph for each format
  // The accepted names, the help's lists and the notes all come from Formats(), so they stay in
  // step with one another.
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
                   "write the table here (UTF-8 text; to ibus, NAME.db is the database); "
                   "without -o it goes to standard output")
      ->type_name("FILE");
  command
      ->add_option("--settings-from", options.settingsFrom,
                   "the original table of the framework, whose engine settings are written "
                   "where the table did not change them (" +
                       ListOfFormats([](const Format& format) { return std::string(format.name); },
                                     kExportSettings) +
                       ")")
      ->type_name("ORIGINAL");
  command->add_flag("--install", options.install,
                    "write the table where the framework finds a user's own tables (ibus: "
                    "$XDG_DATA_HOME or ~/.local/share, then ibus-table/byo-tables/NAME.db, NAME "
                    "from INPUT's file name; libime: NAME.main.dict and NAME.conf in "
                    "fcitx5/table/ and fcitx5/inputmethod/ there, NAME the table's name; rime: "
                    "NAME.dict.yaml, NAME the table's name, in fcitx5-rime's "
                    "~/.local/share/fcitx5/rime where it is there, else ibus-rime's "
                    "~/.config/ibus/rime)");
  command->add_flag("--schema", options.schema,
                    "also write a schema beside the output that makes it usable (" +
                        ListOfFormats([](const Format& format) { return std::string(format.name); },
                                      kSchemaExport) +
                        ")");
  command->add_flag("--force", options.force,
                    "write over an existing database (-o NAME.db, -o NAME.main.dict), installed "
                    "table, .conf or schema");
  command->add_flag("-q,--quiet", options.quiet, "print nothing but problems");
  command
      ->add_option("--conf", options.conf,
                   "libime: also write the table's .conf here, naming the dictionary that -o "
                   "NAME.main.dict writes (with --settings-from, the original's settings but "
                   "Name= and File=)")
      ->type_name("FILE");
  command->footer(
      notes +
      "Every entry is written in the table's order within one code; what the other framework\n"
      "cannot take is reported (INPUT:LINE: warning: ...) and left out. Standard error ends\n"
      "with what was written.\n" +
      ExitStatusFooter(
          {{kOk, "written"},
           {kRejected, "INPUT is a source that is rejected or a table that is not sound"},
           {kUsage, "usage, the output is INPUT, or a database that exists without --force"}}));
  return {command, [shared] { return RunExport(*shared); }};
}

namespace {

// The folder of a user's data, as the XDG base directories give it: XDG_DATA_HOME where
// it is set to a folder that exists, else ~/.local/share; empty when neither is known.
std::string UserDataFolder() {
  // Only an absolute path counts. A value such as "data", or an empty one, is passed over as if
  // the variable were not set, and so is a folder that does not exist.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    std::error_code error;
    if (std::filesystem::is_directory(data, error)) return data;
  }
  const char* home = std::getenv("HOME");
  // HOME has to be absolute too, but whether its .local/share exists is not asked: InstallPath
  // makes the folders it needs.
  if (home == nullptr || *home != '/') return {};
  return std::string(home) + "/.local/share";
}

// A name a framework can take as a file of its folder and as an engine's name.
bool IsTableFileName(const std::string& name) {
  // A leading dot would hide the file and a leading dash could be read as an option. The limit is
  // in bytes: 100 pass, 101 do not.
  if (name.empty() || name.front() == '.' || name.front() == '-' || name.size() > 100) return false;
  // std::isalnum is undefined for negative values, so the bytes are taken as unsigned. A slash is
  // not among the accepted characters, so a name cannot lead out of its folder.
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != '+') return false;
  }
  return true;
}

// Where --install puts the table, its folders made; empty (said) when it cannot.
std::string InstallPath(const Format& format, const std::string& input) {
  // The name and the data folder are checked before any folder is made, so a refusal here leaves
  // nothing behind on the disk.
  const std::string name = NameOfFile(input);
  if (!IsTableFileName(name)) {
    Report(input, "error: the file name gives no table name " + std::string(format.framework) +
                      " can take (letters, digits, - _ . +): name the file so, or give -o; "
                      "nothing was written");
    return {};
  }
  const std::string data = UserDataFolder();
  if (data.empty()) {
    Report(input,
           "error: neither XDG_DATA_HOME nor HOME names a folder to install into; "
           "give -o; nothing was written");
    return {};
  }
  const std::filesystem::path folder = std::filesystem::path(data) / format.installFolder;
  std::error_code error;
  // Folders that are there already are no error. The error_code overload keeps a failure from
  // being thrown, so that it can be reported with the folder's path.
  std::filesystem::create_directories(folder, error);
  if (error) {
    Report(input, "error: " + PrintableLine(folder.string()) +
                      ": cannot make the folder: " + error.message() + "; nothing was written");
    return {};
  }
  return (folder / (name + format.installEnding)).string();
}

// A file of the user's that the export would write over without --force: said, and true.
bool IsThereUnasked(const std::string& path, const ExportCommandOptions& options) {
  std::error_code error;
  // The path itself is examined and not what a link points to, so a link whose target is gone
  // still counts as there. A path whose state cannot be read counts as there too. An empty path
  // means there is no file to write, and passes.
  if (options.force || path.empty() ||
      std::filesystem::symlink_status(path, error).type() ==
          std::filesystem::file_type::not_found) {
    return false;
  }
  Report(options.input, "error: " + PrintableLine(path) +
                            " exists; give --force to write over it; nothing was written");
  return true;
}

// The user's rime folder that --install writes into, and the framework that reads it;
// empty with the reason in `why` when there is none.
std::pair<std::filesystem::path, std::string> RimeUserFolderToInstall(std::string& why) {
  // Only HOME is looked at, not XDG_DATA_HOME: the folders of kRimeUserFolders are given below the
  // home folder.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    why = "--install needs HOME, the home folder, which is not set";
    return {};
  }
  std::string tried;
  for (const RimeUserFolder& folder : kRimeUserFolders) {
    const std::filesystem::path path = std::filesystem::path(home) / folder.below;
    std::error_code error;
    // The folder must exist already and is not made here, because its presence shows that the
    // framework has been run and reads from it.
    if (std::filesystem::is_directory(path, error)) return {path, folder.framework};
    // Collects the paths for the message, which then reads "neither
    // /home/u/.local/share/fcitx5/rime nor /home/u/.config/ibus/rime is there".
    tried += (tried.empty() ? "" : " nor ") + PrintableLine(path.string());
  }
  why = "--install finds no rime user folder: neither " + tried +
        " is there (start fcitx5-rime or ibus-rime once, or give -o DIR/NAME.dict.yaml)";
  return {};
}

// What an export to fcitx5 writes besides the dictionary: its .conf, from the settings
// of the original's. Empty options: nothing.
struct FcitxFiles {
  // Empty without --settings-from; the .conf is then written with a null original.
  std::optional<FcitxConf> original;
  // Set for --install alone. RunExport reads the dictionary's path from it, and does so only in
  // its --install branch.
  std::optional<FcitxInstall> install;
  std::string conf;       // the .conf to write; empty: none
  std::string fileEntry;  // its File=
};

// The files of --conf, --settings-from and --install; none (and `status` set) when they
// cannot be written.
std::optional<FcitxFiles> PlanFcitxFiles(const ExportCommandOptions& options,
                                         const TableContent& content, int& status) {
  // Filled step by step and returned only when all of it holds. Nothing is written here, so the
  // callers can give up on a failure with the disk unchanged.
  FcitxFiles files;
  if (!options.settingsFrom.empty()) {
    ImportReport report;
    try {
      // At most 1 << 20 bytes, 1 MiB, are asked for, which is ample for a settings file.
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
    // The table's own name comes first. When it has characters outside the accepted set, Chinese
    // ones for example, the input's file name is tried, and only when both fail is the install
    // refused.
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
    // The .conf needs a path that holds from any working folder: "../t/a.main.dict" given in
    // /home/u/x becomes "/home/u/t/a.main.dict". The output is not empty here, as RunExport
    // demands -o NAME.main.dict beside --conf.
    files.fileEntry = std::filesystem::absolute(options.output).lexically_normal().string();
  }
  // Both files are checked before either is written, so one that exists does not leave half an
  // install. Without a .conf the first path is empty, which IsThereUnasked lets pass.
  std::vector<std::string> written{files.conf};
  if (files.install) written.push_back(files.install->dictionary);
  for (const std::string& path : written) {
    if (IsThereUnasked(path, options)) {
      status = kUsage;
      return std::nullopt;
    }
  }
  return files;
}

int RunExport(const ExportCommandOptions& given) {
  // A copy, because --install fills in `output` on the way.
  ExportCommandOptions options = given;
  // The parser has let through only names from Formats(), so the lookup finds one and can be
  // dereferenced unchecked. A caller that skips the parser must keep to those names.
  const Format& format = *FindFormat(options.to);
  // Lists the formats that have the given option bit, so that a refusal can say where the option
  // does belong.
  auto takers = [](unsigned bit) {
    return ListOfFormats([](const Format& f) { return std::string(f.name); }, bit);
  };
  if (!options.settingsFrom.empty() && (format.options & kExportSettings) == 0) {
    return UsageError("export",
                      "--settings-from is taken by --to " + takers(kExportSettings) + " only");
  }
  if (options.schema && (format.options & kSchemaExport) == 0) {
    return UsageError("export", "--schema is taken by --to " + takers(kSchemaExport) + " only");
  }
  // Without --schema there is no schema file for these settings to go into, so the option would
  // have no effect.
  if (options.to == "rime" && !options.schema && options.settingsFrom.ends_with(".schema.yaml")) {
    return UsageError("export",
                      "--settings-from with a schema goes into a schema: give --schema too");
  }
  if (options.install && !options.output.empty()) {
    return UsageError("export", "--install and -o both name the output: give one");
  }
  if (!options.conf.empty() && options.to != "libime") {
    return UsageError("export", "--conf is for --to libime");
  }
  // For libime the settings of an original can end up only in a .conf, and a .conf must name a
  // dictionary. So --conf asks for -o NAME.main.dict, and --settings-from asks for --conf, unless
  // --install provides both files.
  if (options.to == "libime") {
    if (options.install && !options.conf.empty()) {
      return UsageError("export", "--install names its own files: give no -o and no --conf");
    }
    if (!options.install && !options.conf.empty() && !options.output.ends_with(".main.dict")) {
      return UsageError("export",
                        "--conf needs -o NAME.main.dict, the dictionary the .conf names (or "
                        "--install)");
    }
    if (!options.install && !options.settingsFrom.empty() && options.conf.empty()) {
      return UsageError("export", "--settings-from goes into a .conf: give --conf FILE too");
    }
    // The input is loaded here for its name, which decides the paths, and again by the inner call,
    // which writes the dictionary.
    if (options.install) {
      int status = kOk;
      const std::optional<LoadedContent> loaded = LoadContent(options.input, status);
      if (!loaded) return status;
      const std::optional<FcitxFiles> files = PlanFcitxFiles(options, loaded->content, status);
      if (!files) return status;
      ExportCommandOptions installing = options;
      // With `install` cleared the inner call takes the plain -o way and goes no deeper.
      // `settingsFrom` has to go as well: without a --conf beside it the inner call would refuse
      // it, and the .conf is written here. `force` and `quiet` carry over.
      installing.install = false;
      installing.conf.clear();
      installing.settingsFrom.clear();
      installing.output = files->install->dictionary;
      // The error is not looked at here: when a folder could not be made, the write into it fails
      // and gives the status.
      std::error_code error;
      std::filesystem::create_directories(
          std::filesystem::path(files->install->dictionary).parent_path(), error);
      std::filesystem::create_directories(std::filesystem::path(files->install->conf).parent_path(),
                                          error);
      status = RunExport(installing);
      // The .conf names the dictionary, so it is written only once the dictionary is in place.
      if (status != kOk) return status;
      const std::string conf =
          WriteFcitxConf(files->original ? &*files->original : nullptr,
                         Utf8FromUtf16(loaded->content.name), files->fileEntry);
      if (!WriteWholeFile(files->conf, conf, options.input)) return kIoFailure;
      if (!options.quiet) Report(options.input, "fcitx5's input method -> " + files->conf);
      return kOk;
    }
  }
  // rime finds a dictionary by the table's name, so --install names it once it is read.
  const bool installRime = options.install && options.to == "rime";
  std::string installedFor;
  if (installRime) {
    std::string why;
    const auto [folder, framework] = RimeUserFolderToInstall(why);
    if (folder.empty()) return UsageError("export", why);
    installedFor = framework;
    // This path carries the folder until the table has been read; the file name is then put in
    // from the table's name. Being set already, it also makes the output count as a file, so that
    // --schema is accepted.
    options.output = (folder / "NAME.dict.yaml").string();
  } else if (options.install) {
    options.output = InstallPath(format, options.input);
    // InstallPath has already said why, so there is nothing more to report. Libime has returned
    // above and rime took the other branch, so neither comes here.
    if (options.output.empty()) return kIoFailure;
  }
  const bool toStandardOutput = options.output.empty() || IsStandardStream(options.output);
  if (options.schema && toStandardOutput) {
    return UsageError("export", "--schema writes a file beside the output: give -o FILE");
  }
  // Kept as a list, since a rime install compares its output with the inputs a second time under
  // its final name.
  std::vector<std::string> inputs{options.input};
  if (!options.settingsFrom.empty()) inputs.push_back(options.settingsFrom);
  if (!toStandardOutput) {
    if (auto refusal = OutputIsAnInput(options.output, inputs)) {
      Report(options.input, "error: " + *refusal);
      return kUsage;
    }
    // A database or an installed table is a user's own: never written over unasked.
    const bool database =
        format.installEnding != nullptr && options.output.ends_with(format.installEnding);
    // A rime install is left out because its path still lacks the real name; the same check
    // follows once that is known. With -o, only a path with the format's install ending is
    // guarded: to ibus, NAME.db needs --force, while a text file is written over without asking.
    if (((options.install && !installRime) || database) &&
        IsThereUnasked(options.output, options)) {
      return kUsage;
    }
  }
  if (!options.settingsFrom.empty()) {
    try {
      // Opened and dropped at once, to find an unreadable file before the input is loaded, which
      // can take much longer.
      InputFile::Open(options.settingsFrom);
    } catch (const Error& e) {
      Report(options.settingsFrom, std::string("error: ") + e.what());
      return kIoFailure;
    }
  }
  int status = kOk;
  std::optional<LoadedContent> loaded = LoadContent(options.input, status);
  if (!loaded) return status;
  // An export reads only the content: the source's units are let go before the text is
  // written, so that a large source is not held beside its entries and the text.
  SourceUnits().swap(loaded->units);
  if (installRime) {
    // The table's name is about to become a file name, so the format is asked first whether it
    // objects. There is no output to judge yet, hence the empty one.
    if (const std::optional<ExportFault> fault = format.refuseOutput(loaded->content, "")) {
      Report(options.input, "error: " + fault->text + ": give -o " + fault->outputToName +
                                "; nothing was written");
      return kUsage;
    }
    // The folder stays and the name changes: a table named wubi86 gives wubi86.dict.yaml in the
    // user folder found above.
    options.output = (std::filesystem::path(options.output).parent_path() /
                      (Utf8FromUtf16(loaded->content.name) + ".dict.yaml"))
                         .string();
    // The earlier comparison was made with the provisional path, so it is repeated for the real
    // one, as is the test for an existing file.
    if (auto refusal = OutputIsAnInput(options.output, inputs)) {
      Report(options.input, "error: " + *refusal);
      return kUsage;
    }
    if (IsThereUnasked(options.output, options)) return kUsage;
  }
  // The format's functions get an empty path for standard output, whether -o was left out or given
  // as "-".
  const std::string output = toStandardOutput ? std::string() : options.output;
  // A format may have no such function. It judges the content and the output together, before any
  // conversion is done.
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
  ExportedText exported;
  // The table is converted in full before the output is opened for writing below. FileError is
  // caught ahead of the general Error, because it has a report of its own.
  try {
    exported = format.write(loaded->content,
                            ExportOptions{options.input, options.schema, options.settingsFrom},
                            output, report);
  } catch (const FileError& e) {
    ReportFileError(options.input, e);
    return kRejected;
  } catch (const Error& e) {
    Report(options.input, std::string("error: ") + e.what() + "; nothing was written");
    return kRejected;
  }
  // The extra files, such as a schema, have bare names and go into the folder of the output. All
  // of them are checked before the first is written, so a refusal leaves no output without its
  // companions.
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  for (const ExportedFile& file : exported.beside) {
    if (IsThereUnasked((folder / file.name).string(), options)) {
      // The notes are printed on this way out too, or what the conversion found would be lost with
      // the refusal.
      PrintNotes(report, options.input);
      return kUsage;
    }
  }
  PrintNotes(report, options.input);
  // The total is what the input holds and the first number what was written, as in "rime, 990 of
  // 1000 entries written".
  const std::size_t all = loaded->content.entries.size();
  std::string summary = options.to + ", " + std::to_string(exported.entries) + " of " +
                        Counted(all, "entry", "entries") + " written";
  // What the peer itself would drop, counted as an import counts what it leaves out.
  const std::size_t entriesLost = report.count(Loss::NotKeptByPeer);
  const std::size_t stemsLost = report.count(Loss::StemNotKeptByPeer);
  // Each part stands only when its count is not zero. With 3 entries and 1 code lost, to rime,
  // this adds "; rime would not keep 3 entries and 1 phrase-building code".
  if (entriesLost + stemsLost > 0) {
    summary +=
        "; " + options.to + " would not keep " +
        (entriesLost > 0 ? Counted(entriesLost, "entry", "entries") : "") +
        (entriesLost > 0 && stemsLost > 0 ? " and " : "") +
        (stemsLost > 0 ? Counted(stemsLost, "phrase-building code", "phrase-building codes") : "");
  }
  if (toStandardOutput) {
    WriteTextToStandardOutput(exported.text);
    // A failed flush ends here without the summary, which would otherwise claim entries that did
    // not get out.
    if (!FlushStandardOutput()) return kIoFailure;
    if (!options.quiet) Report(options.input, summary);
    return kOk;
  }
  std::optional<FcitxFiles> files;
  // Planned before the dictionary is written, so that settings that do not parse or a .conf that
  // exists stop the export with nothing on the disk. The inner call of an --install has no `conf`
  // and skips this.
  if (!options.conf.empty()) {
    files = PlanFcitxFiles(options, loaded->content, status);
    if (!files) return status;
  }
  // The table goes first and the files beside it after; when one of them fails, those written
  // before it stay.
  if (!WriteWholeFile(options.output, exported.text, options.input)) return kIoFailure;
  std::string besideShown;
  for (const ExportedFile& file : exported.beside) {
    const std::string path = (folder / file.name).string();
    if (!WriteWholeFile(path, file.text, options.input)) return kIoFailure;
    besideShown += ", " + PrintableLine(path);
  }
  if (!options.quiet) {
    Report(options.input,
           summary + " -> " + PrintableLine(options.output) + besideShown +
               (installedFor.empty() ? "" : " (the user folder of " + installedFor + ")"));
  }
  // The .conf comes last, so that it does not name a dictionary that could not be written.
  if (files) {
    const std::string conf = WriteFcitxConf(files->original ? &*files->original : nullptr,
                                            Utf8FromUtf16(loaded->content.name), files->fileEntry);
    if (!WriteWholeFile(files->conf, conf, options.input)) return kIoFailure;
    if (!options.quiet) {
      Report(options.input, "fcitx5's input method -> " + PrintableLine(files->conf));
    }
  }
  return kOk;
}

}  // namespace
}  // namespace mbgen::cli
