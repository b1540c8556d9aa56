#include <cstdio>

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"

namespace mbgen::cli {

int RunCheck(const CheckOptions& options) {
  const Description d = ReadDescription(options.source);
  if (d.descriptionRead && !options.quiet) PrintDescription(d);
  if (!d.convertible()) {
    ReportRejection(d);
    return kSourceRejected;
  }
  if (!options.quiet) std::printf("%-12s %s\n", "verdict", "convertible");
  return kOk;
}

}  // namespace mbgen::cli
