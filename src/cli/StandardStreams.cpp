#include "cli/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Error.h"
#include "base/Printable.h"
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
  if (!StandardOutputIsTerminal()) return false;
  Report(who, std::string("error: ") + what +
                  " is not text for a terminal: give -o FILE or redirect standard output");
  return true;
}

namespace {

bool writeErrorTold = false;
int firstWriteError = 0;  // errno of the first write that standard output did not take

void TellWriteError(int error) {
  if (writeErrorTold) return;
  writeErrorTold = true;
  std::fprintf(stderr, "mbgen: write error: %s\n",
               error != 0 ? std::strerror(error) : "standard output did not take all it was given");
}

}  // namespace

void WriteToStandardOutput(std::string_view bytes) {
  errno = 0;
  // A write larger than the buffer goes to the descriptor at once, and its reason is
  // known only here.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && firstWriteError == 0) {
    firstWriteError = errno;
  }
}

void WriteTextToStandardOutput(std::string_view utf8) {
  if (StandardOutputIsTerminal()) {
    WriteToStandardOutput(PrintableLines(utf8));
  } else {
    WriteToStandardOutput(utf8);
  }
}

int WriteFileToStandardOutput(std::string_view bytes) {
  WriteToStandardOutput(bytes);
  return FlushStandardOutput() ? kOk : kIoFailure;
}

bool FlushStandardOutput() {
  // The C library keeps what a failed write did not take and tries it again here, so the
  // reason of a full device or a closed descriptor is the one of this flush.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0 && !writeErrorTold) return true;
  TellWriteError(flushed || error == 0 ? firstWriteError : error);
  return false;
}

int FinishStandardOutput(int status) {
  // The descriptor stays open to the end of the process: what runs after main (the
  // sanitizers' reports, the C library's own flush) finds it as it was.
  if (FlushStandardOutput() || status == kInterrupted) return status;
  return kIoFailure;
}

void GuardStandardDescriptors() {
  // Opened the other way round, so that a read of standard input or a write to standard
  // output or error fails (EBADF) as it would on the closed descriptor.
  constexpr struct {
    int fd;
    int flags;
  } kStandard[] = {{STDIN_FILENO, O_WRONLY}, {STDOUT_FILENO, O_RDONLY}, {STDERR_FILENO, O_RDONLY}};
  for (const auto& standard : kStandard) {
    if (::fcntl(standard.fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int fd = ::open("/dev/null", standard.flags);
    if (fd >= 0 && fd != standard.fd) {
      ::dup2(fd, standard.fd);
      ::close(fd);
    }
  }
}

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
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
