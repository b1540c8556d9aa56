#pragma once

#include <string>

namespace mbgen::cli {

// A command line that cannot be run as given: "mbgen: error: MESSAGE; see 'mbgen COMMAND
// --help'" on standard error, one line. `command` is empty for mbgen itself. Returns the
// exit status of a usage error, 64.
int UsageError(const std::string& command, const std::string& message);

}  // namespace mbgen::cli
