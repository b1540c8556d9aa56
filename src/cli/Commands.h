#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>
#include <string_view>

namespace CLI {
class App;
}

namespace mbgen::cli {

// One command of mbgen: its subcommand, with the options, help and footer that its file
// registers, and what main runs when that subcommand is the one given. The runner reads
// the options that parsing has filled in.
struct Command {
  CLI::App* subcommand = nullptr;
  std::function<int()> run;
  // How the command tells its outcome, where that is not the table every other command
  // shares (diff answers as diff(1) does); it maps the shared status, usage errors and
  // write errors included.
  std::function<int(int)> told = nullptr;
};

// One command as the list of them gives it: its name, the one its subcommand has, and the
// function that adds its subcommand to an app.
struct CommandEntry {
  std::string_view name;
  Command (*add)(CLI::App& app);
};

// Every command, in the order --help lists them (the list is in Commands.cpp): what main
// registers, and what the tests go through.
std::span<const CommandEntry> RegisteredCommands();

// Each adds its subcommand to app; the list of commands names them.
Command RegisterCompile(CLI::App& app);
Command RegisterCheck(CLI::App& app);
Command RegisterVerify(CLI::App& app);
Command RegisterDump(CLI::App& app);
Command RegisterLookup(CLI::App& app);
Command RegisterImport(CLI::App& app);
Command RegisterExport(CLI::App& app);
Command RegisterEncode(CLI::App& app);
Command RegisterStats(CLI::App& app);
Command RegisterDiff(CLI::App& app);

}  // namespace mbgen::cli
