/*
 * Defines the `import` subcommand: its options and help text, the choice between plain text and
 * another framework's table, and the whole path for plain text. Registration binds the
 * command-line options to one shared options struct and returns a closure, which runs after
 * parsing. The closure checks option combinations that depend on `--from`, then calls either
 * `RunImport` here or `RunImportForeign` with the options repacked. `RunImport` reads all the
 * input, converts it in memory and only then writes, so rejected input leaves no output behind.
 * Both paths return an exit status rather than ending the process.
 */
#include <cstdio>
#include <memory>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/SourceUnits.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportForeign.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/WriteWholeFile.h"
#include "cli/WrongKindOfFile.h"
#include "interop/Formats.h"
#include "interop/text/DecodeWithIconv.h"
#include "interop/text/ImportText.h"

namespace mbgen::cli {
namespace {

// Filled in by the command-line parser through references to these fields. An empty string stands
// for an option that was not given, and the later checks rely on that.
struct ImportOptions {
  std::string input;     // "-": standard input
  std::string output;    // empty or "-": standard output
  std::string encoding;  // empty: found from the first bytes
  bool quiet = false;
  std::string from = "text";  // text, or another framework's format
  std::string wildcard;
  std::string name;
  std::string dropped;
  std::string userDatabase;
  std::string vocabulary;
  bool noVocabulary = false;
  bool joinSyllables = false;
  std::string orderPolicy;
};

// Handles `--from text` only. The order is refuse, read, convert, write, report, and each failing
// stage returns its own status before the next begins.
int RunImport(const ImportOptions& options) {
  const std::string input = ShownName(options.input);
  const bool toStandardOutput = options.output.empty() || IsStandardStream(options.output);
  // Comes before the read, so a refused run does not first consume standard input.
  if (toStandardOutput && RefuseTerminalOutput(input, "the source (UTF-16 text)")) return kUsage;
  std::string bytes;
  if (!ReadFileArgument(options.input, bytes)) return kIoFailure;
  ImportedText imported;
  // Handlers are tried from the top, so the specific errors stand ahead of the general `Error`. An
  // unknown encoding is a mistake in the command and counts as usage; the other two mean the input
  // was rejected.
  try {
    imported = options.encoding.empty() ? ImportText(bytes) : ImportText(bytes, options.encoding);
  } catch (const UnknownEncoding& e) {
    return UsageError("import", e.what());
  } catch (const ImportError& e) {
    const std::string where = e.line() == 0 ? input : input + ":" + std::to_string(e.line());
    Report(where, std::string("error: ") + e.what() + "; nothing was written");
    // Text that is no UTF-8 is most often in one of the older Chinese encodings.
    const std::string legacy = options.encoding.empty() ? LegacyEncodingOf(bytes, false) : "";
    // Also empty when `--encoding` was given, so a user who has already chosen an encoding is not
    // offered another.
    if (!legacy.empty()) {
      // The note spells out a command to run next. For `a.txt` read as GBK without `-o`, it is
      // `mbgen import --encoding GBK a.txt -o SOURCE.txt`; the placeholder name stands in because
      // there is no output path to repeat.
      Report(input, "note: the text reads as " + legacy + ": 'mbgen import --encoding " + legacy +
                        " " + input + " -o " +
                        (toStandardOutput ? std::string("SOURCE.txt") : options.output) +
                        "' imports it");
    }
    return kRejected;
  } catch (const Error& e) {
    Report(input, std::string("error: ") + e.what() + "; nothing was written");
    return kRejected;
  }
  // `out` is only a view, into either `imported.units` or `scratch`, so both must stay alive and
  // unchanged until the write is done.
  std::string scratch;
  const std::string_view out = BytesOfUnits(imported.units, scratch);
  // Returns the status of the write itself, and the summary below is left out.
  if (toStandardOutput) return WriteFileToStandardOutput(out);
  if (!WriteWholeFile(options.output, out, input)) return kIoFailure;
  if (!options.quiet) {
    Report(input, imported.encoding + ", " +
                      Counted(imported.lineEndsConverted, "line end", "line ends") + " converted" +
                      (imported.lineEndAdded ? ", a line end added after the last line" : "") +
                      " -> " + options.output);
  }
  return kOk;
}

// Passed to `ListOfFormats` where a message needs the bare names, in the help footer and in the
// refusal of options that do not go with text.
std::string NameOf(const Format& format) {
  return format.name;
}

}  // namespace

Command RegisterImport(CLI::App& app) {
  std::string notes;  // what the help says of each format
  for (const Format& format : Formats()) notes += format.importNotes;
  // The parser keeps references to these fields after this function returns, so the struct cannot
  // be a local. The returned closure holds a share of it and must therefore live until parsing and
  // the run are over.
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import",
      "Turn a UTF-8, UTF-16BE, GBK or GB18030 text into a source (UTF-16LE, byte-order mark, "
      "CR LF).");
  command->add_option("INPUT", options->input, "the text to import; - reads standard input")
      ->required();
  command
      ->add_option("-o,--output", options->output,
                   "write the source here; without -o, or with -o -, it goes to standard "
                   "output, which must not be a terminal")
      ->type_name("FILE");
  command
      ->add_option("--encoding", options->encoding,
                   "the encoding of INPUT, for text without a byte-order mark that is not "
                   "UTF-8: GBK or GB18030 (any name the C library's iconv knows)")
      ->type_name("NAME");
  command->add_flag("-q,--quiet", options->quiet, "print nothing but errors");
  // `text` is put in by hand because it is handled here and not through `Formats()`. The other
  // names come from that table, so a format added there is accepted by `--from` without a change
  // here.
  std::vector<std::string> formats{"text"};
  for (const Format& format : Formats()) formats.emplace_back(format.name);
  command
      ->add_option(
          "--from", options->from,
          "the format of INPUT: text (the default), " + ListOfFormats([](const Format& format) {
            return std::string(format.name) + " (" + format.reads + ")";
          }))
      ->type_name("FORMAT")
      ->check(OneOf(formats));
  // Any string is accepted at this point; `RunImportForeign` later insists on a single printable
  // ASCII character.
  command
      ->add_option("--wildcard", options->wildcard,
                   "the wildcard key of a table of another framework (by default z, or the "
                   "first key no code uses, - coming last)")
      ->type_name("KEY");
  command
      ->add_option("--name", options->name,
                   "the name of the source (Name=) instead of the table's own; a fcitx5 "
                   "dictionary without its .conf has none, and is named after its file")
      ->type_name("NAME");
  command
      ->add_option("--vocabulary", options->vocabulary,
                   "rime: the preset vocabulary of a dictionary that uses one, instead of "
                   "essay.txt beside it")
      ->type_name("FILE");
  command->add_flag("--no-vocabulary", options->noVocabulary,
                    "rime: use the preset vocabulary's weights, but add none of its phrases");
  command->add_flag("--join-syllables", options->joinSyllables,
                    "rime: join the syllables of a code (shi4 jie4 becomes shi4jie4), which a "
                    "source cannot separate");
  command
      ->add_option("--dropped", options->dropped,
                   "with --from: list every record left out here, one a line: where it stands, "
                   "word, code and why, tab-separated; - writes it to standard output")
      ->type_name("FILE");
  command
      ->add_option("--user-database", options->userDatabase,
                   "with --from ibus: the user database of the table (NAME-user.db), whose "
                   "frequencies and phrases ibus-table shows first")
      ->type_name("FILE");
  // The check applies only to a value actually given, so the field can stay empty to mean that no
  // policy was chosen.
  command
      ->add_option("--order-policy", options->orderPolicy,
                   "with --from libime: fcitx5's OrderPolicy, No, Fast or Freq, instead of the "
                   "table's .conf's (without one: No)")
      ->type_name("POLICY")
      ->check(OneOf({"No", "Fast", "Freq"}));
  command->footer(
      "INPUT is UTF-8, with or without its byte-order mark, or UTF-16BE or UTF-16LE with\n"
      "its byte-order mark; its lines end with LF or CR LF. Every LF alone becomes CR LF,\n"
      "and a last line without a line end gets one. With --encoding NAME, INPUT is read in\n"
      "that encoding instead (a byte-order mark of its own is dropped). Invalid UTF-8, or a\n"
      "byte that does not decode in NAME, is an error with its line and byte offset, and\n"
      "nothing is written.\n"
      "With --from " +
      ListOfFormats(NameOf) +
      ", INPUT is a table of that framework: its name, rules,\n"
      "entries (in the framework's candidate order) and phrase-building codes become the\n"
      "source; MaxCodes= is the longest code kept and UsedCodes= the keys they use. What a\n"
      "source cannot carry (a word holding a unit from ' to { or a blank, a code with a\n"
      "character that is no key or longer than 12, a rule counting code units from the end)\n"
      "is counted in one summary line, the first five of each kind reported as\n"
      "INPUT:LINE: warning: ...; --dropped FILE lists them all. A file that is plainly no\n"
      "text (a binary table, a database, compressed data) stops the import with the\n"
      "command that makes its text. An output that is one of the files read is refused.\n" +
      notes +
      "Standard error ends with what was written (not with -q, which leaves only errors).\n" +
      ExitStatusFooter({{kOk, "written"},
                        {kRejected,
                         "INPUT is not what it should be: invalid text, or not a "
                         "table of the format"},
                        {kUsage,
                         "usage, an unknown encoding, an output that is an input, or "
                         "the source would go to a terminal"}}));
  return {command, [options] {
            if (options->from == "text") {
              if (!options->dropped.empty() || !options->userDatabase.empty() ||
                  !options->orderPolicy.empty()) {
                // Names just the first offending option, in the order tested: with both
                // `--user-database` and `--order-policy` given, the message speaks of
                // `--user-database`.
                return UsageError("import",
                                  std::string(!options->dropped.empty()        ? "--dropped"
                                              : !options->userDatabase.empty() ? "--user-database"
                                                                               : "--order-policy") +
                                      " is for --from " + ListOfFormats(NameOf));
              }
              return RunImport(*options);
            }
            if (!options->encoding.empty()) {
              return UsageError("import", "--encoding is for text; --from " + options->from +
                                              " reads the framework's own encoding");
            }
            // The second value is the flag turned round: `--no-vocabulary` yields false. With none
            // of the three rime options given, the result has to equal `RimeImportOptions{}`,
            // because `RunImportForeign` refuses anything else for formats without these options.
            const RimeImportOptions rime{options->vocabulary, !options->noVocabulary,
                                         options->joinSyllables};
            // Filled by position, so the order must match the fields of `ForeignImportOptions`.
            // Many of them are neighbouring strings, and two swapped ones would still compile.
            return RunImportForeign({options->from, options->input, options->output, options->quiet,
                                     options->wildcard, options->name, options->dropped,
                                     options->userDatabase, rime, options->orderPolicy});
          }};
}

}  // namespace mbgen::cli
