#include <unistd.h>

#include <cstdio>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportText.h"
#include "cli/TableFile.h"

namespace mbgen::cli {
namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  try {
    bytes = ReadFileBytes(path);
  } catch (const Error& e) {
    Report(path, std::string("error: ") + e.what());
    return false;
  }
  return true;
}

}  // namespace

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
                imported.encoding.c_str(), imported.lineEndsConverted,
                imported.lineEndAdded ? ", a line end added after the last line" : "",
                options.output.c_str());
  }
  return kOk;
}

}  // namespace mbgen::cli
