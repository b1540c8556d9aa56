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

// Writes the bytes of a file to standard output (see RefuseTerminalOutput). Returns the
// exit status: 0 written, 3 standard output could not be written.
int WriteFileToStandardOutput(std::string_view bytes, const std::string& who);

// Reads a file argument whole ("-": standard input) into `bytes`. When it cannot be read,
// says why under the name messages give it and returns false.
bool ReadFileArgument(const std::string& path, std::string& bytes);

// Whether standard input is a terminal, where nobody has piped anything in.
bool StandardInputIsTerminal();

}  // namespace mbgen::cli
