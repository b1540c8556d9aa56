/*
 * Lets a caller have a code table only after it has loaded and passed verification. A failed load
 * gives kIoFailure, a failed verification kRejected, and Refuse sends the reason to the caller's
 * string or to standard error. On success `status` is left as it was.
 */
#include "cli/OpenSoundTable.h"

#include "base/Counted.h"
#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/WrongKindOfFile.h"
#include "table/VerifyCodeTable.h"

namespace mbgen::cli {

namespace {

void Refuse(const std::string& path, const std::string& why, std::string* error) {
  if (error) {
    *error = why;
  } else {
    Report(path, "error: " + why);
  }
}

}  // namespace

std::optional<CodeTableReader> OpenSoundTable(const std::string& path, int& status,
                                              std::string* error, bool sourceTaken) {
  // Declared outside the try so that the table outlives it, while the catch covers the load alone.
  std::optional<CodeTableReader> table;
  try {
    table.emplace(CodeTableReader::Load(path));
  } catch (const Error& e) {
    Refuse(path, e.what(), error);
    status = kIoFailure;
    return std::nullopt;
  }
  const CodeTableVerification check = VerifyCodeTable(*table);
  if (!check.sound()) {
    status = kRejected;
    // A hint about what the file is replaces the count of problems, which would mean little for a
    // file of another kind.
    if (const std::optional<std::string> hint = NotATableHint(path, sourceTaken)) {
      Refuse(path, *hint, error);
      return std::nullopt;
    }
    // `problems` may not hold them all: 20 listed and 5 unlisted are told as 25.
    const std::size_t count = check.problems.size() + check.unlisted;
    Refuse(path,
           "the file is not sound (" + Counted(count, "problem", "problems") +
               "; mbgen verify lists them)",
           error);
    status = kRejected;
    return std::nullopt;
  }
  return table;
}

}  // namespace mbgen::cli
