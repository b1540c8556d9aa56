#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <vector>

#include "cli/Commands.h"

namespace mbgen::cli {

// Parses the command line for the commands registered on app. Returns the status to exit
// with when parsing is the whole run: --help and --version (status 0), or a usage error,
// told in our own words (an unknown command or option by its name, a missing argument or
// value). Otherwise returns none and sets `chosen` to the command to run.
std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<Command>& commands, int argc,
                                    char** argv, const Command*& chosen);

}  // namespace mbgen::cli
