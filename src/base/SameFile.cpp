/*
 * Compares files by what stat reports, not by the spelling of their paths, and words a refusal for
 * the first input that matches the output.
 */
#include "base/SameFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace mbgen {

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> OutputIsAnInput(const std::string& output,
                                           const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    // An output that does not exist yet fails stat and so matches no input.
    if (!IsSameFile(output, input)) continue;
    // Output "a.txt" with input "./a.txt" passes the check above but differs here, so the message
    // names both.
    if (output == input)
      return "the output " + output + " is the input itself; nothing was written";
    return "the output " + output + " is the same file as the input " + input +
           "; nothing was written";
  }
  return std::nullopt;
}

std::optional<std::string> StandardOutputIsAnInput(const std::vector<std::string>& inputs) {
  struct stat output {};
  // A pipe, a terminal or a closed descriptor ends here, before any input is looked at.
  if (::fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(output.st_mode)) return std::nullopt;
  for (const std::string& input : inputs) {
    struct stat st {};
    if (::stat(input.c_str(), &st) != 0) continue;
    if (st.st_dev == output.st_dev && st.st_ino == output.st_ino) {
      return "standard output is the same file as the input " + input + "; nothing was written";
    }
  }
  return std::nullopt;
}

}  // namespace mbgen
