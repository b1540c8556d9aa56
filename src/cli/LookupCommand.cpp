/*
 * Sets up the lookup command and runs it: the codes are gathered, the table is opened and
 * verified, then every code is looked up and after them every character. With --json the answers
 * collect in a LookupDocument printed once at the end; otherwise pairs go to standard output as
 * they are found and misses go to Report. A miss turns the status to kPartly without stopping the
 * run, and a failed flush at the end turns it to kIoFailure.
 */
#include <cstdio>
#include <limits>
#include <memory>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/JsonOutput.h"
#include "cli/LookupJson.h"
#include "cli/OpenSoundTable.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/VerifyJson.h"
#include "table/LookupCode.h"

namespace mbgen::cli {
namespace {

struct LookupOptions {
  std::string table;
  std::vector<std::string> codes;       // none: one a line from standard input
  std::vector<std::string> characters;  // --char
  bool prefix = false;
  bool json = false;
};

// One line of the answer: exact to a file or a pipe; on a terminal each side shown
// escaped, so that a table's ESC, BEL or NUL does nothing there and a tab in a word is
// not taken for the one between the two.
void PrintPair(std::u16string_view left, std::u16string_view right, bool terminal) {
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  const std::string line = terminal ? Printable(left, kWhole) + "\t" + Printable(right, kWhole)
                                    : Utf8FromUtf16(left) + "\t" + Utf8FromUtf16(right);
  // The outcome of the write is not looked at here; RunLookup checks standard output once, when it
  // flushes at the end.
  WriteToStandardOutput(line + "\n");
}

// The codes of standard input, one a line; a CR before the line end is not part of the
// code, and empty lines are skipped.
std::vector<std::string> CodesFromStandardInput() {
  std::vector<std::string> codes;
  std::string line;
  // `c` is an int so that EOF stays distinct from the byte 0xFF, which a char could not tell
  // apart.
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    // One CR at most comes off, so a line of CR alone becomes empty and is skipped like any other
    // empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) codes.push_back(line);
    line.clear();
  }
  // The last line may end at EOF with no line end: "ab\ncd" still gives both ab and cd. After a
  // final line end `line` is empty and nothing is added.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty()) codes.push_back(line);
  return codes;
}

// Why a character has no word-formation code to show; empty when it has one.
std::string CharacterProblem(const std::string& text, std::size_t units,
                             const std::optional<std::u16string>& code) {
  // The count comes first because Answer fetches a code only for a single unit. A character beyond
  // the Basic Multilingual Plane takes two units and arrives with no code, and would otherwise be
  // told that it lies outside the ranges.
  if (units != 1) return "--char " + text + ": give one character of the Basic Multilingual Plane";
  if (!code) {
    return text + " has no word-formation code: it lies outside the eight ranges of characters";
  }
  // An empty string differs from no value: the character has its place in the table, but nothing
  // is stored there.
  if (code->empty()) return text + " has no word-formation code stored";
  return "";
}

// Looks up every code and character; the answers go to standard output as lines, or into
// `document` when there is one.
int Answer(const LookupOptions& options, const CodeTableReader& table, LookupDocument* document) {
  const bool terminal = StandardOutputIsTerminal();
  int status = kOk;
  for (const std::string& code : options.codes) {
    const std::vector<CodeTableEntry> found =
        LookupCode(table, Utf16FromUtf8(code), options.prefix);
    if (found.empty()) status = kPartly;
    // A code that found nothing goes into the document too, with an empty list of entries, and no
    // line is reported for it.
    if (document) {
      document->addCode(code, found);
      continue;
    }
    for (const CodeTableEntry& entry : found) PrintPair(entry.word, entry.code, terminal);
    if (found.empty()) {
      Report(options.table, "no entry has the code " + code +
                                (options.prefix ? " or one that begins with it" : ""));
    }
  }
  for (const std::string& text : options.characters) {
    const std::u16string character = Utf16FromUtf8(text);
    std::optional<std::u16string> code;
    // The size is checked before character[0] is used, so empty text or several units leave `code`
    // without a value for CharacterProblem to explain.
    if (character.size() == 1) code = StoredFormationCode(table, character[0]);
    const std::string problem = CharacterProblem(text, character.size(), code);
    if (!problem.empty()) status = kPartly;
    if (document) {
      document->addCharacter(text, code, problem);
    } else if (!problem.empty()) {
      Report(options.table, problem);
    } else {
      // `code` can be dereferenced here: CharacterProblem returns an empty text only when it holds
      // a code that is not empty.
      PrintPair(character, *code, terminal);
    }
  }
  return status;
}

// The options come by value, so codes read from standard input fill this copy and leave the
// parser's own options as they were.
int RunLookup(LookupOptions options) {
  // Standard input is read only when neither a CODE nor --char is given; with --char alone it is
  // left untouched. A terminal is refused rather than waited on for typed codes.
  if (options.codes.empty() && options.characters.empty()) {
    if (StandardInputIsTerminal()) {
      return UsageError("lookup", "give a CODE (or codes on standard input) or --char X");
    }
    options.codes = CodesFromStandardInput();
    if (options.codes.empty()) {
      return UsageError("lookup", "no CODE given, on the command line or on standard input");
    }
  }
  int status = kOk;
  std::string error;
  // With --json the reason comes back in `error` and is printed as a document; without it
  // OpenSoundTable has already reported it, and only the status is left to return.
  const std::optional<CodeTableReader> table =
      OpenSoundTable(options.table, status, options.json ? &error : nullptr);
  if (!table) {
    if (options.json) PrintJson(TableErrorDocument(options.table, error));
    return status;
  }
  std::optional<LookupDocument> document;
  if (options.json) document.emplace(options.table, options.prefix);
  try {
    status = Answer(options, *table, document ? &*document : nullptr);
  } catch (const Error& e) {
    // With --json nothing has been printed yet, so the error document stands alone and the answers
    // gathered so far are dropped. Without it, pairs already written stay written.
    if (options.json) {
      PrintJson(TableErrorDocument(options.table, e.what()));
    } else {
      Report(options.table, std::string("error: ") + e.what());
    }
    return kRejected;
  }
  // PrintJson flushes standard output itself, so only the plain answers need the flush below.
  if (document) return PrintJson(document->document()) ? status : kIoFailure;
  return FlushStandardOutput() ? status : kIoFailure;
}

}  // namespace

// The parser fills the fields of `options` after this function has returned. They are therefore
// held by a shared_ptr, which the returned function captures to keep them alive until the command
// runs.
Command RegisterLookup(CLI::App& app) {
  auto options = std::make_shared<LookupOptions>();
  CLI::App* command = app.add_subcommand(
      "lookup", "Find the entries of CODE in TABLE.mb as an input-method engine does.");
  command->add_option("TABLE", options->table, "the code-table file")->required();
  command->add_option("CODE", options->codes,
                      "codes to look up; without one (and without --char), one a line from "
                      "standard input");
  command->add_flag("--prefix", options->prefix,
                    "every code that begins with CODE, not CODE alone");
  // Each --char takes exactly one value, so in "--char X CODE" the second word is left for CODE;
  // TakeAll keeps the values of every repetition, not just one.
  command
      ->add_option("--char", options->characters,
                   "print the word-formation code stored for a character (repeatable)")
      ->type_name("X")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_flag("--json", options->json,
                    "print one JSON document on standard output with the same facts, and "
                    "nothing on standard error");
  command->footer(
      "Goes to the row of the first key, the bucket of the second key (bucket 0 for a code\n"
      "of one unit or one whose second unit is not a key), then compares the codes in it.\n"
      "The table's wildcard key (WildChar) in CODE matches any unit. Prints word, a tab and\n"
      "code, one entry a line, in file order; on a terminal, control characters show escaped\n"
      "(\\uXXXX).\n"
      "With --json: table, prefix, codes (code, entries: word, code, offset of the record)\n"
      "and characters (character, formationCode or null, problem or null); for a table that\n"
      "cannot be used, table and error.\n" +
      ExitStatusFooter({{kOk, "every CODE and character found something"},
                        {kRejected, "TABLE.mb is not sound"},
                        {kPartly, "a CODE or character found nothing"},
                        {kIoFailure, "TABLE.mb cannot be read"},
                        {kUsage, "usage, or no CODE given"}}));
  return {command, [options] { return RunLookup(*options); }};
}

}  // namespace mbgen::cli
