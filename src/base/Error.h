#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace mbgen {

// The one error type of the core: a message a user can read (UTF-8), without the
// name of the file it concerns; the window and the command line add that.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The reason of a failed system call as a message says it: "what: " and the system's
// words for the error number.
inline std::string Reason(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// An error about one line of a source: what() names the line ("line 7: ..."); a command
// line that prints SOURCE:LINE takes the line and the bare reason apart.
class LineError : public Error {
 public:
  LineError(std::size_t line, const std::string& reason)
      : Error("line " + std::to_string(line) + ": " + reason), line_(line), reason_(reason) {}
  std::size_t line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::size_t line_;
  std::string reason_;
};

// An error about a file other than the one a command was given (a table that a rime
// dictionary imports): it names that file and, when the fault lies on one, its line from
// 1 (0: the file as a whole). what() says all of it; a command line prints FILE:LINE and
// the bare reason.
class FileError : public Error {
 public:
  FileError(std::string file, std::size_t line, const std::string& reason)
      : Error(file + (line == 0 ? "" : ":" + std::to_string(line)) + ": " + reason),
        file_(std::move(file)),
        line_(line),
        reason_(reason) {}
  const std::string& file() const { return file_; }
  std::size_t line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::size_t line_;
  std::string reason_;
};

}  // namespace mbgen
