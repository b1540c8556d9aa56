#include <unistd.h>

#include <cstdio>
#include <memory>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportText.h"
#include "cli/WriteWholeFile.h"

namespace mbgen::cli {
namespace {

struct ImportOptions {
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
};

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  try {
    bytes = ReadFileBytes(path);
  } catch (const Error& e) {
    Report(path, std::string("error: ") + e.what());
    return false;
  }
  return true;
}

int RunImport(const ImportOptions& options) {
  if (options.output.empty() && ::isatty(STDOUT_FILENO) == 1) {
    Report(options.input,
           "error: the source is UTF-16 text, not for a terminal: give -o SOURCE.txt "
           "or redirect standard output");
    return kUsage;
  }
  std::string bytes;
  if (!ReadWholeFile(options.input, bytes)) return kUnreadable;
  ImportedText imported;
  try {
    imported = ImportText(bytes);
  } catch (const ImportError& e) {
    const std::string where =
        e.line() == 0 ? options.input : options.input + ":" + std::to_string(e.line());
    Report(where, std::string("error: ") + e.what() + "; nothing was written");
    return kInvalidInput;
  }
  const std::string out = BytesOfUnits(imported.units);
  if (options.output.empty()) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kOk : kUnreadable;
  }
  if (!WriteWholeFile(options.output, out, options.input)) return kUnreadable;
  if (!options.quiet) {
    std::printf("%s: %s, %zu line ends converted%s -> %s\n", options.input.c_str(),
                imported.encoding, imported.lineEndsConverted,
                imported.lineEndAdded ? ", a line end added after the last line" : "",
                options.output.c_str());
  }
  return kOk;
}

}  // namespace

Command RegisterImport(CLI::App& app) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import", "Turn a UTF-8 or UTF-16BE text into a source (UTF-16LE, byte-order mark, CR LF).");
  command->add_option("INPUT", options->input, "the text to import")->required();
  command->add_option("-o,--output", options->output,
                      "write the source here; without -o it goes to standard output, "
                      "which must not be a terminal");
  command->add_flag("-q,--quiet", options->quiet, "print nothing but errors");
  command->footer(
      "INPUT is UTF-8, with or without its byte-order mark, or UTF-16BE or UTF-16LE with\n"
      "its byte-order mark; its lines end with LF or CR LF. Every LF alone becomes CR LF,\n"
      "and a last line without a line end gets one. Invalid UTF-8 is an error with its line\n"
      "and byte offset, and nothing is written.\n"
      "Exit status: 0 written; 1 invalid input; 3 a file cannot be read or written.");
  return {command, [options] { return RunImport(*options); }};
}

}  // namespace mbgen::cli
