#pragma once

#include <optional>
#include <string>

#include "table/CodeTableReader.h"

namespace mbgen::cli {

// The code-table file at path, read whole and verified, for the tools that use its
// index. When it cannot be read or does not verify, sets status and returns none, and
// says why on standard error, or in `error` when one is given (for a JSON document): for
// a file that is no table, what it is and the command that takes it. `sourceTaken`: the
// command takes a source as well.
std::optional<CodeTableReader> OpenSoundTable(const std::string& path, int& status,
                                              std::string* error = nullptr,
                                              bool sourceTaken = false);

// "the file is not sound (N problems; mbgen verify lists them)": a table that does not
// verify, as every command that refuses one says it.
std::string NotSoundText(std::size_t problems);

}  // namespace mbgen::cli
