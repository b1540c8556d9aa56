/*
 * Prints the one-line report of an unusable command line and returns kUsage for the caller to pass
 * on.
 */
#include "cli/UsageError.h"

#include <cstdio>

#include "cli/ExitStatus.h"

namespace mbgen::cli {

int UsageError(const std::string& command, const std::string& message) {
  const std::string help = command.empty() ? "mbgen --help" : "mbgen " + command + " --help";
  std::fprintf(stderr, "mbgen: error: %s; see '%s'\n", message.c_str(), help.c_str());
  return kUsage;
}

}  // namespace mbgen::cli
