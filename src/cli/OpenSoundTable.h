#pragma once

#include <optional>
#include <string>

#include "table/CodeTableReader.h"

namespace mbgen::cli {

// The code-table file at path, read whole and verified, for the tools that use its
// index. When it cannot be read or does not verify, says so on standard error, sets
// status and returns none.
std::optional<CodeTableReader> OpenSoundTable(const std::string& path, int& status);

}  // namespace mbgen::cli
