#include <CLI/CLI.hpp>
#include <vector>

#include "cli/Commands.h"
#include "cli/ParseCommandLine.h"

int main(int argc, char** argv) {
  using namespace mbgen::cli;
  CLI::App app{"mbgen compiles input-method code-table sources (UTF-16LE text) into .mb files."};
  app.name("mbgen");
  app.set_version_flag("--version", std::string("mbgen ") + MBGEN_VERSION);
  app.footer(
      "Exit status: 0 done; 1 source rejected or unreadable; 2 key error (the file holds the\n"
      "entries before it); 3 conversion failed (nothing written); 64 usage; 130 interrupted.\n"
      "Each command's --help gives its own.");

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
