#include "cli/OpenSoundTable.h"

#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "table/VerifyCodeTable.h"

namespace mbgen::cli {

std::optional<CodeTableReader> OpenSoundTable(const std::string& path, int& status) {
  std::optional<CodeTableReader> table;
  try {
    table.emplace(CodeTableReader::Load(path));
  } catch (const Error& e) {
    Report(path, std::string("error: ") + e.what());
    status = kUnreadable;
    return std::nullopt;
  }
  const CodeTableVerification check = VerifyCodeTable(*table);
  if (!check.sound()) {
    const std::size_t count = check.problems.size() + check.unlisted;
    Report(path, "error: the file is not sound (" + std::to_string(count) +
                     (count == 1 ? " problem" : " problems") + "; mbgen verify lists them)");
    status = kTableUnsound;
    return std::nullopt;
  }
  return table;
}

}  // namespace mbgen::cli
