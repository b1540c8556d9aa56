#include <malloc.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"

namespace {

// told: how the command that was given (even one whose command line failed) tells its
// outcome, when it has a way of its own.
int Run(int argc, char** argv, std::function<int(int)>& told) {
  using namespace mbgen::cli;
  CLI::App app{"mbgen compiles input-method code-table sources (UTF-16LE text) into .mb files."};
  app.name("mbgen");
  PrepareHelp(app);
  app.set_version_flag("--version", std::string("mbgen ") + MBGEN_VERSION);
  app.footer(ExitStatusTable());

  std::vector<Command> commands;
  for (const CommandEntry& entry : RegisteredCommands()) commands.push_back(entry.add(app));
  const Command* chosen = nullptr;
  const std::optional<int> failed = ParseCommandLine(app, commands, argc, argv, chosen);
  for (const Command& command : commands) {
    if (command.subcommand->parsed()) told = command.told;
  }
  return failed ? *failed : chosen->run();
}

}  // namespace

int main(int argc, char** argv) {
  // A block of 4 MiB or more is the memory's own and goes back to the system when freed:
  // the C library would otherwise raise this bound after the first such block is freed,
  // and keep the later ones of a large import in its heap after they are done with.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mbgen::cli::GuardStandardDescriptors();
  std::function<int(int)> told;
  const int status = mbgen::cli::FinishStandardOutput(Run(argc, argv, told));
  return told ? told(status) : status;
}
