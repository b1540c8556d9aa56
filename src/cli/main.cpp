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
      "compile",
      "Compile SOURCE into a code-table file (by default SOURCE less 'txt', plus 'mb').");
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
  checkCommand->add_flag("--lines", check.lines,
                         "then read the text block as compile does and report, line by line, "
                         "what becomes of the lines that are not simply filed");
  checkCommand->footer(
      "With --lines, standard error gets SOURCE:LINE: warning: ... for lines that are dropped\n"
      "(no word, no code, a space before the code), codes longer than MaxCodes, codes whose\n"
      "second unit is not a key, words cut at 15 units, second codes that are not stored,\n"
      "entries repeated word for word and line feeds that do not end a line; and\n"
      "SOURCE:LINE: error: ... for key errors (compile stops at the first). Lines count from\n"
      "the first line of the file.\n"
      "Exit status: 0 convertible (and, with --lines, no error in the text block);\n"
      "1 rejected or unreadable; 2 the text block has errors.");

  VerifyOptions verify;
  CLI::App* verifyCommand = app.add_subcommand(
      "verify", "Check that TABLE.mb keeps every promise of the code-table layout.");
  verifyCommand->add_option("TABLE", verify.table, "the code-table file")->required();
  verifyCommand->add_flag("-q,--quiet", verify.quiet, "print nothing but problems");
  verifyCommand->footer(
      "Checks the signature, SectionCount, each descriptor (Id, Sum = Id + Offset + Size,\n"
      "sections back to back from byte 140), the file size, LayoutFlags against sections 4\n"
      "and 5, the keys and KeyMap, the rule records, the character range table, and the index\n"
      "against the entries: rows and buckets where RowOffsets puts them, BucketCounts,\n"
      "MaxRowSize, every entry's first and second key, EntryCount. Each problem is one line\n"
      "on standard error, with its byte offset.\n"
      "Exit status: 0 sound; 1 not sound; 3 the file cannot be read.");

  DumpOptions dump;
  CLI::App* dumpCommand =
      app.add_subcommand("dump", "Write the source that compiles back into TABLE.mb.");
  dumpCommand->add_option("TABLE", dump.table, "the code-table file")->required();
  dumpCommand->add_option("-o,--output", dump.output,
                          "write the source here (UTF-16LE with byte-order mark, CR LF)");
  dumpCommand->footer(
      "The source holds Name=, MaxCodes=, UsedCodes=, WildChar=, NumRules= and the rule lines\n"
      "rebuilt from the rule records, the line [Text], then the entries in file order, each\n"
      "single character with its stored word-formation code as second code.\n"
      "'mbgen compile --sorted' of it gives TABLE.mb byte for byte, except where the length of\n"
      "the source decides between the small and the large layout (fewer than 85584 units is\n"
      "small): when the source falls on the other side than TABLE.mb, the two files differ in\n"
      "LayoutFlags and the descriptors of sections 4 and 5, and dump warns.\n"
      "Without -o, a UTF-8 listing with LF line ends goes to standard output, for reading\n"
      "(or for mbgen import).\n"
      "Exit status: 0 written; 1 TABLE.mb is not sound or holds what no source gives;\n"
      "3 a file cannot be read or written.");

  LookupOptions lookup;
  CLI::App* lookupCommand = app.add_subcommand(
      "lookup", "Find the entries of CODE in TABLE.mb as an input-method engine does.");
  lookupCommand->add_option("TABLE", lookup.table, "the code-table file")->required();
  lookupCommand->add_option("CODE", lookup.codes, "codes to look up");
  lookupCommand->add_flag("--prefix", lookup.prefix,
                          "every code that begins with CODE, not CODE alone");
  lookupCommand
      ->add_option("--char", lookup.characters,
                   "print the word-formation code stored for a character (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  lookupCommand->footer(
      "Goes to the row of the first key, the bucket of the second key (bucket 0 for a code\n"
      "of one unit or one whose second unit is not a key), then compares the codes in it.\n"
      "The table's wildcard key (WildChar) in CODE matches any unit. Prints word, a tab and\n"
      "code, one entry a line, in file order.\n"
      "Exit status: 0 every CODE and character found something; 1 one of them did not, or\n"
      "TABLE.mb is not sound; 3 TABLE.mb cannot be read.");

  ImportOptions import;
  CLI::App* importCommand = app.add_subcommand(
      "import", "Turn a UTF-8 or UTF-16BE text into a source (UTF-16LE, byte-order mark, CR LF).");
  importCommand->add_option("INPUT", import.input, "the text to import")->required();
  importCommand->add_option("-o,--output", import.output,
                            "write the source here; without -o it goes to standard output, "
                            "which must not be a terminal");
  importCommand->add_flag("-q,--quiet", import.quiet, "print nothing but errors");
  importCommand
      ->add_option("--from", import.from,
                   "the format of INPUT: text (the default), rime (NAME.dict.yaml), ibus (an "
                   "ibus-table NAME.db or its source text) or libime (the text of a fcitx5 table)")
      ->check(CLI::IsMember({"text", "rime", "ibus", "libime"}));
  importCommand->add_option("--wildcard", import.wildcard,
                            "the wildcard key of a table of another framework (by default z, "
                            "or the first key no code uses)");
  importCommand->add_option("--name", import.name,
                            "the name of the source (Name=) instead of the table's own; a fcitx5 "
                            "table has none, and is named after its file");
  importCommand->footer(
      "INPUT is UTF-8, with or without its byte-order mark, or UTF-16BE or UTF-16LE with\n"
      "its byte-order mark; its lines end with LF or CR LF. Every LF alone becomes CR LF,\n"
      "and a last line without a line end gets one. Invalid UTF-8 is an error with its line\n"
      "and byte offset, and nothing is written.\n"
      "With --from rime, ibus or libime, INPUT is a table of that framework: its name, rules,\n"
      "entries (in the framework's candidate order) and phrase-building codes become the\n"
      "source; MaxCodes= is the longest code kept and UsedCodes= the keys they use. What a\n"
      "source cannot carry (a word holding a unit from ' to { or a blank, a code with a\n"
      "character that is no key or longer than 12, a rule counting code units from the end)\n"
      "is reported as INPUT:LINE: warning: ... and counted in one summary line.\n"
      "Exit status: 0 written; 1 invalid input; 3 a file cannot be read or written.");

  ExportCommandOptions exportOptions;
  CLI::App* exportCommand = AddExportCommand(app, exportOptions);
  EncodeOptions encode;
  CLI::App* encodeCommand = AddEncodeCommand(app, encode);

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
  if (verifyCommand->parsed()) return RunVerify(verify);
  if (dumpCommand->parsed()) return RunDump(dump);
  if (lookupCommand->parsed()) {
    if (lookup.codes.empty() && lookup.characters.empty()) {
      std::fprintf(stderr, "mbgen lookup: give a CODE or --char X\n%s",
                   lookupCommand->help().c_str());
      return kUsage;
    }
    return RunLookup(lookup);
  }
  if (importCommand->parsed()) {
    return import.from == "text" ? RunImport(import) : RunImportForeign(import);
  }
  if (exportCommand->parsed()) return RunExport(exportOptions);
  if (encodeCommand->parsed()) return RunEncode(encode);
  return kUsage;
}
