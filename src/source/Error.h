#pragma once

#include <stdexcept>
#include <string>

namespace mbgen {

// The one error type of the core: a message a user can read (UTF-8), without the
// name of the file it concerns; the window and the command line add that.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace mbgen
