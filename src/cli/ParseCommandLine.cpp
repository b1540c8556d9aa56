#include "cli/ParseCommandLine.h"

#include <string>

#include "cli/ExitStatus.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"

namespace mbgen::cli {
namespace {

constexpr const char* kRest = "REST";

std::string Quote(const std::string& text) {
  return "'" + text + "'";
}

// The parser's own help, without what only its author would read: a positional shows
// no type and no REQUIRED (the usage line and its words say so), an option's value is
// named by its type name alone.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_positional() || option->get_type_size() == 0) return "";
    std::string opts = " " + option->get_type_name();
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) opts += " ...";
    return opts;
  }
};

// Whether a word left over is meant as an option: "--" alone ends the options, and is
// never one.
bool IsOptionWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word != "--";
}

// A word left over after parsing: an option that the command does not have, or an
// argument more than it takes.
int Unexpected(const std::string& command, const std::string& word, bool argument = false) {
  if (!argument && IsOptionWord(word)) {
    const std::string name = word.rfind("--", 0) == 0 ? word.substr(0, word.find('=')) : word;
    std::string message = command.empty() ? "unknown option " + Quote(name)
                                          : Quote(command) + " has no option " + Quote(name);
    // A file whose name begins with '-' reads as an option.
    if (word.rfind("--", 0) != 0 && word.size() > 2) {
      message += " (a file named so: give -- before it)";
    }
    return UsageError(command, message);
  }
  if (command.empty()) return UsageError(command, "unknown command " + Quote(word));
  return UsageError(command, "unexpected argument " + Quote(word) + " for " + Quote(command));
}

// The first word left over in `app` that is meant as an option, if any.
std::optional<std::string> FirstOptionWord(const CLI::App& app) {
  for (const std::string& word : app.remaining()) {
    if (IsOptionWord(word)) return word;
  }
  return std::nullopt;
}

// A parse error of the command, told in our words where we know its kind.
int Failed(const CLI::App& subcommand, const CLI::ParseError& e) {
  const std::string command = subcommand.get_name();
  // "-dash.txt" is no option of the command, and no SOURCE either: the option is named.
  if (const std::optional<std::string> word = FirstOptionWord(subcommand))
    return Unexpected(command, *word);
  for (const CLI::Option* option : subcommand.get_options()) {
    if (option->get_required() && option->count() == 0 && option->get_positional()) {
      return UsageError(command, Quote(command) + " needs " + option->get_name());
    }
  }
  const std::string what = e.what();
  const std::size_t colon = what.find(": ");
  // A value that an option's check refuses: "--jobs: takes ...".
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr && colon != std::string::npos) {
    return UsageError(command, "option " + what.substr(0, colon) + " " + what.substr(colon + 2));
  }
  // The parser words a missing value as "--output: 1 required TEXT missing".
  if (colon != std::string::npos && what.find(" required ", colon) != std::string::npos &&
      what.ends_with(" missing")) {
    return UsageError(command, "option " + what.substr(0, colon) + " needs a value");
  }
  return UsageError(command, what);
}

// An empty value means nothing a command could use: `-o ''` would otherwise write where
// no -o writes, and an empty CODE would match every code.
std::optional<int> EmptyValue(const CLI::App& subcommand) {
  const std::string command = subcommand.get_name();
  for (const CLI::Option* option : subcommand.get_options()) {
    if (option->count() == 0 || option->get_type_size() == 0) continue;
    for (const std::string& value : option->results()) {
      if (!value.empty()) continue;
      if (option->get_positional()) {
        return UsageError(command, option->get_name() + " is empty");
      }
      return UsageError(command,
                        "option " + option->get_name() + " needs a value, not an empty one");
    }
  }
  return std::nullopt;
}

// mbgen help [COMMAND]: the help of mbgen, or of the command.
int Help(CLI::App& app, int argc, char** argv) {
  if (argc == 2) {
    WriteToStandardOutput(app.help());
    return kOk;
  }
  if (argc > 3) return UsageError("", "'help' takes one COMMAND");
  for (CLI::App* subcommand : app.get_subcommands({})) {
    if (subcommand->get_name() == argv[2]) {
      WriteToStandardOutput(subcommand->help(app.get_name()));
      return kOk;
    }
  }
  return UsageError("", "unknown command " + Quote(argv[2]));
}

}  // namespace

void PrepareHelp(CLI::App& app) {
  app.formatter(std::make_shared<HelpFormatter>());
}

void AddJobsOption(CLI::App& command, std::size_t& jobs, const std::string& same) {
  command
      .add_option("-j,--jobs", jobs,
                  "threads to use (default: every core this process may run on); " + same +
                      " the same for any number")
      ->type_name("N")
      ->check(NumberFrom1To(1024, "a number of threads"));
}

CLI::Validator NumberFrom1To(std::size_t most, const std::string& what) {
  return CLI::Validator(
      [most, what](const std::string& value) -> std::string {
        std::size_t number = 0;
        std::size_t used = 0;
        try {
          if (!value.empty() && value[0] >= '0' && value[0] <= '9')
            number = std::stoul(value, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == value.size() && number >= 1 && number <= most) return "";
        return "takes " + what + ", a whole number from 1 to " + std::to_string(most) + ", not " +
               Quote(value);
      },
      "");
}

CLI::Validator OneOf(std::vector<std::string> values) {
  return CLI::Validator(
      [values](const std::string& value) -> std::string {
        std::string list;
        for (const std::string& v : values) {
          if (v == value) return "";
          list += (list.empty() ? "" : ", ") + v;
        }
        return "takes one of " + list + ", not " + Quote(value);
      },
      "");
}

std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<Command>& commands, int argc,
                                    char** argv, const Command*& chosen) {
  chosen = nullptr;
  if (argc >= 2 && std::string(argv[1]) == "help") return Help(app, argc, argv);
  // Words left over are ours to name: the parser's own words would be its internals.
  app.allow_extras();
  app.require_subcommand(0, 1);
  for (const Command& command : commands) {
    command.subcommand->allow_extras();
    // The parser ends a command at a "--" that follows its last argument, and reads the
    // words after it as mbgen's own; a last argument that takes any number keeps them.
    bool takesAny = false;
    for (const CLI::Option* option : command.subcommand->get_options()) {
      takesAny |= option->get_positional() &&
                  option->get_expected_max() == CLI::detail::expected_max_vector_size;
    }
    command.subcommand->add_option(kRest)
        ->expected(1, takesAny ? 1 : CLI::detail::expected_max_vector_size)
        ->group("");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    for (const Command& command : commands) {
      command.subcommand->remove_option(command.subcommand->get_option(kRest));
    }
    // Standard output's errors are reported at the end of the run.
    WriteToStandardOutput(app.help());
    return kOk;
  } catch (const CLI::CallForAllHelp&) {
    WriteToStandardOutput(app.help("", CLI::AppFormatMode::All));
    return kOk;
  } catch (const CLI::CallForVersion& e) {
    WriteToStandardOutput(std::string(e.what()) + "\n");
    return kOk;
  } catch (const CLI::ParseError& e) {
    for (const Command& command : commands) {
      if (command.subcommand->parsed()) return Failed(*command.subcommand, e);
    }
    return UsageError("", e.what());
  }
  const Command* parsed = nullptr;
  for (const Command& command : commands) {
    if (command.subcommand->parsed()) parsed = &command;
  }
  // The parser leaves a "--" that ends the options among the words left over; the words
  // after it were taken as arguments, and those that no argument takes came back to mbgen
  // itself.
  for (const std::string& word : app.remaining()) {
    if (word == "--") continue;
    if (parsed == nullptr || IsOptionWord(word)) return Unexpected("", word);
  }
  if (parsed == nullptr) return UsageError("", "no command given");
  CLI::App& subcommand = *parsed->subcommand;
  for (const std::string& word : subcommand.remaining()) {
    if (word != "--") return Unexpected(subcommand.get_name(), word);
  }
  std::vector<std::string> rest = subcommand.get_option(kRest)->results();
  for (const std::string& word : app.remaining()) {
    if (word != "--") rest.push_back(word);
  }
  if (!rest.empty()) return Unexpected(subcommand.get_name(), rest.front(), true);
  if (const std::optional<int> empty = EmptyValue(subcommand)) return empty;
  chosen = parsed;
  return std::nullopt;
}

}  // namespace mbgen::cli
