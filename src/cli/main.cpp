#include <CLI/CLI.hpp>
#include <cstdio>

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

  CompileOptions compile;
  CLI::App* compileCommand = app.add_subcommand(
      "compile", "Compile SOURCE into a code-table file (by default SOURCE less 'txt', plus 'mb').");
  compileCommand->add_option("SOURCE", compile.source, "the code-table source")->required();
  compileCommand->add_option("-o,--output", compile.output, "write the code-table file here");
  compileCommand->add_flag("--sorted", compile.sorted,
                           "the entries are already sorted: keep their order within each bucket");
  compileCommand->add_flag("-q,--quiet", compile.quiet, "print nothing but errors");
  compileCommand->footer(
      "Ctrl-C stops the conversion; nothing is written and an earlier file stays as it was.");

  CheckOptions check;
  CLI::App* checkCommand = app.add_subcommand(
      "check", "Read and check the description of SOURCE, as Browse in the window does.");
  checkCommand->add_option("SOURCE", check.source, "the code-table source")->required();
  checkCommand->add_flag("-q,--quiet", check.quiet, "print nothing but errors");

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
  if (compileCommand->parsed()) return RunCompile(compile);
  if (checkCommand->parsed()) return RunCheck(check);
  return kUsage;
}
