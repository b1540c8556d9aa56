#pragma once

#include <optional>
#include <string>

#include "table/CodeTableReader.h"

namespace mbgen::cli {

// The code-table file at path, read whole and verified, for the tools that use its
// index. When it cannot be read or does not verify, says so on standard error, sets
// status and returns none.
std::optional<CodeTableReader> OpenSoundTable(const std::string& path, int& status);

// Writes bytes to path through a temporary file that replaces it only when complete; says
// so on standard error and returns false when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& bytes, const std::string& who);

// A source's units as bytes, each low byte first.
std::string BytesOfUnits(std::u16string_view units);

}  // namespace mbgen::cli
