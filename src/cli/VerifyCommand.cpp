#include <cstdio>

#include "base/Error.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "table/VerifyCodeTable.h"

namespace mbgen::cli {

int RunVerify(const VerifyOptions& options) {
  std::optional<CodeTableReader> table;
  try {
    table.emplace(CodeTableReader::Load(options.table));
  } catch (const Error& e) {
    Report(options.table, std::string("error: ") + e.what());
    return kUnreadable;
  }
  const CodeTableVerification check = VerifyCodeTable(*table);
  for (const CodeTableProblem& problem : check.problems) {
    Report(options.table, "byte " + std::to_string(problem.offset) + ": error: " + problem.message);
  }
  if (check.unlisted != 0) {
    Report(options.table, "and " + std::to_string(check.unlisted) + " more problems");
  }
  if (!check.sound()) return kTableUnsound;
  if (!options.quiet) {
    const CodeTableHead& h = *table->head();
    std::printf("%s: sound: %u entries, %u keys, MaxCodes %u, %u rules, %s layout\n",
                options.table.c_str(), static_cast<unsigned>(h.EntryCount),
                static_cast<unsigned>(h.KeyCount), static_cast<unsigned>(h.MaxCodes),
                static_cast<unsigned>(h.RuleCount), h.smallLayout() ? "small" : "large");
  }
  return kOk;
}

}  // namespace mbgen::cli
