/*
 * Opens code tables for commands that need a verified one, writes output files whole or not at
 * all, and turns UTF-16 units into bytes. Failures of the first two are reported here, so callers
 * only pass on the result.
 */
#include "cli/TableFile.h"

#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "table/VerifyCodeTable.h"
#include "writer/AtomicFile.h"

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
    // Problems beyond those kept in the list are counted too: 20 listed and 5 unlisted are told as
    // 25.
    const std::size_t count = check.problems.size() + check.unlisted;
    Report(path, "error: the file is not sound (" + std::to_string(count) +
                     (count == 1 ? " problem" : " problems") + "; mbgen verify lists them)");
    status = kTableUnsound;
    return std::nullopt;
  }
  return table;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, const std::string& who) {
  try {
    AtomicFile file(path);
    file.write(bytes.data(), bytes.size());
    // Must come last: an Error thrown before it leaves the file at path as it was.
    file.commit();
  } catch (const Error& e) {
    Report(who, "error: " + path + ": " + e.what() + "; nothing was written");
    return false;
  }
  return true;
}

std::string BytesOfUnits(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(2 * units.size());
  for (char16_t u : units) {
    // Shifting fixes the byte order whatever the machine's own: 0x4E2D gives 2D, then 4E.
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

}  // namespace mbgen::cli
