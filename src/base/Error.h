#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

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

}  // namespace mbgen
