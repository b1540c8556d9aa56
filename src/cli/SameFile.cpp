/*
 * Tells files apart by what a path leads to, not by its spelling, so that an output that would
 * overwrite an input can be refused.
 */
#include "cli/SameFile.h"

#include <sys/stat.h>

#include "cli/Diagnostics.h"

namespace mbgen::cli {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  // stat follows symbolic links. An output that does not exist yet fails here and so matches no
  // input.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool RefuseOutputIsInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      Report(output,
             "error: the output is the input " + input + "; give another -o (nothing was written)");
      return true;
    }
  }
  return false;
}

}  // namespace mbgen::cli
