#include "cli/ParseCommandLine.h"

#include <string>

#include "cli/ExitStatus.h"
#include "cli/UsageError.h"

namespace mbgen::cli {
namespace {

std::string Quote(const std::string& text) {
  return "'" + text + "'";
}

// A word left over after parsing: an option that the command does not have, or an
// argument more than it takes.
int Unexpected(const std::string& command, const std::string& word) {
  if (word.size() > 1 && word[0] == '-') {
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, word.rfind("--", 0) == 0 ? equals : 2);
    return UsageError(command, command.empty() ? "unknown option " + Quote(name)
                                               : Quote(command) + " has no option " + Quote(name));
  }
  if (command.empty()) return UsageError(command, "unknown command " + Quote(word));
  return UsageError(command, "unexpected argument " + Quote(word) + " for " + Quote(command));
}

// A parse error of the command, told in our words where we know its kind.
int Failed(const CLI::App& subcommand, const CLI::ParseError& e) {
  const std::string command = subcommand.get_name();
  for (const CLI::Option* option : subcommand.get_options()) {
    if (option->get_required() && option->count() == 0 && option->get_positional()) {
      return UsageError(command, Quote(command) + " needs " + option->get_name());
    }
  }
  // The parser words a missing value as "--output: 1 required TEXT missing".
  const std::string what = e.what();
  const std::size_t colon = what.find(": ");
  if (colon != std::string::npos && what.find(" required ", colon) != std::string::npos &&
      what.ends_with(" missing")) {
    return UsageError(command, "option " + what.substr(0, colon) + " needs a value");
  }
  return UsageError(command, what);
}

}  // namespace

std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<Command>& commands, int argc,
                                    char** argv, const Command*& chosen) {
  chosen = nullptr;
  // Words left over are ours to name: the parser's own words would be its internals.
  app.allow_extras();
  app.require_subcommand(0, 1);
  for (const Command& command : commands) command.subcommand->allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    for (const Command& command : commands) {
      if (command.subcommand->parsed()) return Failed(*command.subcommand, e);
    }
    return UsageError("", e.what());
  }
  if (!app.remaining().empty()) return Unexpected("", app.remaining().front());
  for (const Command& command : commands) {
    if (!command.subcommand->parsed()) continue;
    const std::vector<std::string> extra = command.subcommand->remaining();
    if (!extra.empty()) return Unexpected(command.subcommand->get_name(), extra.front());
    chosen = &command;
    return std::nullopt;
  }
  return UsageError("", "no command given");
}

}  // namespace mbgen::cli
