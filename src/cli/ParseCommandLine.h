#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace mbgen::cli {

// Parses the command line for the commands registered on app. Returns the status to exit
// with when parsing is the whole run: --help and --version (status 0), or a usage error,
// told in our own words (an unknown command or option by its name, a missing argument or
// value). Otherwise returns none and sets `chosen` to the command to run.
// Before the commands are registered: the help that mbgen and each command give.
void PrepareHelp(CLI::App& app);

// The check of an option that takes a count from 1 to `most`: a value that is none says
// what the option takes ("takes `what`, a whole number from 1 to 1024, not 'abc'").
CLI::Validator NumberFrom1To(std::size_t most, const std::string& what);

// The -j/--jobs option of a command that works on several threads: left at 0 when not
// given (every core the process may run on); `same` names what is the same for any
// number ("the file").
void AddJobsOption(CLI::App& command, std::size_t& jobs, const std::string& same);

// The check of an option that takes one of `values` ("takes one of rime, ibus, libime, not
// 'x'").
CLI::Validator OneOf(std::vector<std::string> values);

// mbgen help [COMMAND] is the help of mbgen or of COMMAND. An empty value, of an option
// or an argument, is a usage error; "--" ends the options.
std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<Command>& commands, int argc,
                                    char** argv, const Command*& chosen);

}  // namespace mbgen::cli
