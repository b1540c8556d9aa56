#include "cli/StandardStreams.h"

#include <unistd.h>

#include <cstdio>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"

namespace mbgen::cli {

std::string PathToRead(const std::string& path) {
  return IsStandardStream(path) ? "/dev/stdin" : path;
}

std::string ShownName(const std::string& path) {
  return IsStandardStream(path) ? "<stdin>" : path;
}

bool RefuseTerminalOutput(const std::string& who, const char* what) {
  if (::isatty(STDOUT_FILENO) != 1) return false;
  Report(who, std::string("error: ") + what +
                  " is not text for a terminal: give -o FILE or redirect standard output");
  return true;
}

int WriteFileToStandardOutput(std::string_view bytes, const std::string& who) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (std::fflush(stdout) != 0 || !written) {
    Report(who, "error: cannot write to standard output");
    return kUnreadable;
  }
  return kOk;
}

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool ReadFileArgument(const std::string& path, std::string& bytes) {
  try {
    bytes = ReadFileBytes(PathToRead(path));
  } catch (const Error& e) {
    Report(ShownName(path), std::string("error: ") + e.what());
    return false;
  }
  return true;
}

}  // namespace mbgen::cli
