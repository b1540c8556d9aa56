#pragma once

#include <string>
#include <string_view>

namespace mbgen::cli {

// "-" as a file argument: standard input where a file is read, standard output where one
// is written.
inline bool IsStandardStream(const std::string& path) {
  return path == "-";
}

// The path to open for reading a file argument ("-": standard input, whatever it is, a
// pipe or a redirected file).
std::string PathToRead(const std::string& path);

// The name messages give a file argument: "<stdin>" for "-".
std::string ShownName(const std::string& path);

// A source or a table is never written to a terminal: when standard output is one, says
// so on behalf of `who`, naming `what` would be written and how to write it elsewhere,
// and returns true. Asked before any work, so that nothing waits for input in vain.
bool RefuseTerminalOutput(const std::string& who, const char* what);

// Writes bytes to standard output; whether they reached it, FlushStandardOutput says.
void WriteToStandardOutput(std::string_view bytes);

// Writes text of a file that is data for a program or a file (an export, coded phrases, a
// listing) to standard output: exactly as it is to a file or a pipe; to a terminal as
// PrintableLines shows it, so that nothing in it moves the cursor, sets a title or turns
// the text round.
void WriteTextToStandardOutput(std::string_view utf8);

// Writes the bytes of a file to standard output (see RefuseTerminalOutput). Returns the
// exit status: 0 written, 3 standard output could not be written (and it says so).
int WriteFileToStandardOutput(std::string_view bytes);

// Writes what is buffered for standard output. When some of what was written to it did
// not reach it, says "mbgen: write error: REASON" on standard error (once a run) and
// returns false. A summary that says an output was written comes only after this.
bool FlushStandardOutput();

// The end of every run: flushes standard output. Returns `status`, or 3 when standard
// output did not get all that was written to it (said as FlushStandardOutput does).
// Standard output closed before the run and never written is no failure.
int FinishStandardOutput(int status);

// Reads a file argument whole ("-": standard input) into `bytes`. When it cannot be read,
// says why under the name messages give it and returns false.
bool ReadFileArgument(const std::string& path, std::string& bytes);

// Before anything is opened: a standard descriptor that was closed when the run began is
// taken by /dev/null, opened so that using it fails, so that no file the run opens becomes
// standard output and gets what was meant for it.
void GuardStandardDescriptors();

// Whether standard input is a terminal, where nobody has piped anything in.
bool StandardInputIsTerminal();

// Whether standard output is a terminal, where a person reads what is written.
bool StandardOutputIsTerminal();

}  // namespace mbgen::cli
