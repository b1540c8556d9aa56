#include <cstdio>
#include <memory>

#include "base/Error.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/OpenSoundTable.h"
#include "table/LookupCode.h"

namespace mbgen::cli {
namespace {

struct LookupOptions {
  std::string table;
  std::vector<std::string> codes;
  std::vector<std::string> characters;  // --char
  bool prefix = false;
};

void PrintPair(std::u16string_view left, std::u16string_view right) {
  const std::string line = Utf8FromUtf16(left) + "\t" + Utf8FromUtf16(right) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

int RunLookup(const LookupOptions& options, const CLI::App& command) {
  if (options.codes.empty() && options.characters.empty()) {
    std::fprintf(stderr, "mbgen lookup: give a CODE or --char X\n%s", command.help().c_str());
    return kUsage;
  }
  int status = kOk;
  const std::optional<CodeTableReader> table = OpenSoundTable(options.table, status);
  if (!table) return status;
  try {
    for (const std::string& code : options.codes) {
      const std::vector<CodeTableEntry> found =
          LookupCode(*table, Utf16FromUtf8(code), options.prefix);
      for (const CodeTableEntry& entry : found) PrintPair(entry.word, entry.code);
      if (found.empty()) {
        Report(options.table, "no entry has the code " + code +
                                  (options.prefix ? " or one that begins with it" : ""));
        status = kNotFound;
      }
    }
    for (const std::string& text : options.characters) {
      const std::u16string character = Utf16FromUtf8(text);
      if (character.size() != 1) {
        Report(options.table, "--char " + text +
                                  ": give one character of the Basic Multilingual "
                                  "Plane");
        status = kNotFound;
        continue;
      }
      const std::optional<std::u16string> code = StoredFormationCode(*table, character[0]);
      if (!code) {
        Report(options.table, text +
                                  " has no word-formation code: it lies outside the eight "
                                  "ranges of characters");
        status = kNotFound;
      } else if (code->empty()) {
        Report(options.table, text + " has no word-formation code stored");
        status = kNotFound;
      } else {
        PrintPair(character, *code);
      }
    }
  } catch (const Error& e) {
    Report(options.table, std::string("error: ") + e.what());
    return kUnreadable;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

Command RegisterLookup(CLI::App& app) {
  auto options = std::make_shared<LookupOptions>();
  CLI::App* command = app.add_subcommand(
      "lookup", "Find the entries of CODE in TABLE.mb as an input-method engine does.");
  command->add_option("TABLE", options->table, "the code-table file")->required();
  command->add_option("CODE", options->codes, "codes to look up");
  command->add_flag("--prefix", options->prefix,
                    "every code that begins with CODE, not CODE alone");
  command
      ->add_option("--char", options->characters,
                   "print the word-formation code stored for a character (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->footer(
      "Goes to the row of the first key, the bucket of the second key (bucket 0 for a code\n"
      "of one unit or one whose second unit is not a key), then compares the codes in it.\n"
      "The table's wildcard key (WildChar) in CODE matches any unit. Prints word, a tab and\n"
      "code, one entry a line, in file order.\n"
      "Exit status: 0 every CODE and character found something; 1 one of them did not, or\n"
      "TABLE.mb is not sound; 3 TABLE.mb cannot be read.");
  return {command, [options, command] { return RunLookup(*options, *command); }};
}

}  // namespace mbgen::cli
