#include <CLI/CLI.hpp>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"

namespace {

int Run(int argc, char** argv) {
  using namespace mbgen::cli;
  CLI::App app{"mbgen compiles input-method code-table sources (UTF-16LE text) into .mb files."};
  app.name("mbgen");
  PrepareHelp(app);
  app.set_version_flag("--version", std::string("mbgen ") + MBGEN_VERSION);
  app.footer(ExitStatusTable());

  const std::vector<Command> commands = {
      RegisterCompile(app), RegisterCheck(app),  RegisterVerify(app), RegisterDump(app),
      RegisterLookup(app),  RegisterImport(app), RegisterExport(app), RegisterEncode(app),
      RegisterStats(app),   RegisterDiff(app)};
  const Command* chosen = nullptr;
  if (const std::optional<int> status = ParseCommandLine(app, commands, argc, argv, chosen)) {
    return *status;
  }
  return chosen->run();
}

}  // namespace

int main(int argc, char** argv) {
  mbgen::cli::GuardStandardDescriptors();
  return mbgen::cli::FinishStandardOutput(Run(argc, argv));
}
