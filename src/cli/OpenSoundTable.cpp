/*
 * Loads a code table and hands it out only once VerifyCodeTable finds it sound. A load that throws
 * sets kIoFailure and an unsound table sets kRejected, while success leaves status as the caller
 * set it. Refuse sends the reason either to the caller's string or to standard error, not to both.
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
    // The hint is sought only after verification has failed, so it cannot turn away a sound table.
    if (const std::optional<std::string> hint = NotATableHint(path, sourceTaken)) {
      Refuse(path, *hint, error);
      return std::nullopt;
    }
    // Problems found but not listed count too: 20 listed and 5 unlisted are told as 25.
    Refuse(path, NotSoundText(check.problems.size() + check.unlisted), error);
    return std::nullopt;
  }
  return table;
}

std::string NotSoundText(std::size_t problems) {
  return "the file is not sound (" + Counted(problems, "problem", "problems") +
         "; mbgen verify lists them)";
}

}  // namespace mbgen::cli
