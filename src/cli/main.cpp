#include <CLI/CLI.hpp>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"

int main(int argc, char** argv) {
  using namespace mbgen::cli;
  CLI::App app{"mbgen compiles input-method code-table sources (UTF-16LE text) into .mb files."};
  app.name("mbgen");
  app.set_version_flag("--version", std::string("mbgen ") + MBGEN_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 done; 1 source rejected or unreadable; 2 key error (the file holds the\n"
      "entries before it); 3 conversion failed (nothing written); 64 usage; 130 interrupted.");

  const std::vector<Command> commands = {RegisterCompile(app), RegisterCheck(app),
                                         RegisterVerify(app),  RegisterDump(app),
                                         RegisterLookup(app),  RegisterImport(app)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsage;
  }
  for (const Command& command : commands) {
    if (command.subcommand->parsed()) return command.run();
  }
  return kUsage;
}
