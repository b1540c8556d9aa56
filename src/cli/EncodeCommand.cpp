/*
 * Registers the encode subcommand and runs it: phrases are read from a list and given codes by the
 * rules of a table or source. The table is loaded with its single-character entries alone, a coder
 * is built from it, and the phrase list goes through the coder in one pass. The outcome is either
 * lines of phrase and code, for a file or standard output, or new entries added to the source
 * itself. Memory is let go as soon as a step is done with it, so the order of loading, coding and
 * releasing matters. Skipped phrases do not stop the run; they show in the warnings, the summary
 * and the exit status.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/Printable.h"
#include "base/SameFile.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/ContentFile.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/WriteWholeFile.h"
#include "cli/WrongKindOfFile.h"
#include "interop/BinaryInput.h"
#include "interop/phrases/AppendEntries.h"
#include "interop/phrases/EncodePhrases.h"
#include "interop/phrases/PhraseCoder.h"
#include "source/ReadDescription.h"

namespace mbgen::cli {
namespace {

// What the command line gave. `output` and `append` exclude each other, which RunEncode checks,
// not the parser.
struct EncodeOptions {
  std::string table;    // a source or a code-table file
  std::string phrases;  // UTF-8, one a line; "-" for standard input
  std::string output;   // empty: standard output
  bool append = false;  // add the new entries to the source instead
  bool quiet = false;
};

int RunEncode(const EncodeOptions& options);

}  // namespace

Command RegisterEncode(CLI::App& app) {
  auto shared = std::make_shared<EncodeOptions>();
  // The options are bound to fields of the shared object. The closure below captures the pointer
  // and not this reference, which would not keep the object alive until the command runs.
  EncodeOptions& options = *shared;
  CLI::App* command = app.add_subcommand(
      "encode", "Give new phrases their codes by the rules of SOURCE.txt or TABLE.mb.");
  command->add_option("TABLE", options.table, "the source or code-table file whose rules code")
      ->required();
  command
      ->add_option("PHRASES", options.phrases,
                   "UTF-8, one phrase a line, optionally a tab and a weight; - for "
                   "standard input")
      ->required();
  command
      ->add_option("-o,--output", options.output,
                   "write the codes here; without -o they go to standard output")
      ->type_name("FILE");
  command->add_flag("--append", options.append,
                    "add the new entries to SOURCE.txt itself instead (written in place, "
                    "atomically; entries it has are not added twice)");
  command->add_flag("-q,--quiet", options.quiet, "print nothing but problems");
  command->footer(
      "The rule for a phrase of N characters is ceN, else the caN of the largest N up to its\n"
      "length: pXY is unit Y of character X from the start, nXY of character X from the end.\n"
      "A character's code is its phrase-building code where the table keeps one (what a compile\n"
      "stores: each of its lines writes its second code, or its code, over the first units),\n"
      "otherwise its longest code; several codes of that length give several candidate codes.\n"
      "The output is UTF-8 lines phrase<TAB>code, one per candidate code, in the order of\n"
      "PHRASES. A phrase with a character that has no code, or with no rule for its length, is\n"
      "reported (PHRASES:LINE: warning: ...) and skipped; the weight is not used. Of each kind\n"
      "of fault the first five are named, and one line counts the rest.\n"
      "Standard error ends with how many phrases were coded.\n" +
      ExitStatusFooter({{kOk, "every phrase coded"},
                        {kRejected, "TABLE is rejected, not sound, or has no rule lines"},
                        {kPartly, "a phrase skipped"},
                        {kUsage, "usage, or the output is an input"}}));
  return {command, [shared] { return RunEncode(*shared); }};
}

namespace {

int RunEncode(const EncodeOptions& options) {
  if (options.append && !options.output.empty()) {
    return UsageError("encode", "--append writes the source itself; it takes no -o");
  }
  // Both inputs are compared with the output. With --append the output is empty here, so writing
  // the source in place is not taken for a clash.
  if (!options.output.empty() && !IsStandardStream(options.output)) {
    if (auto refusal =
            OutputIsAnInput(options.output, {options.table, PathToRead(options.phrases)})) {
      Report(options.table, "error: " + *refusal);
      return kUsage;
    }
  }
  int status = kOk;
  // The coder reads only the single characters' entries: the rest of a source's lines,
  // millions perhaps, are never held (--append reads them again from the units).
  std::optional<LoadedContent> loaded =
      LoadContent(options.table, status, EntriesKept::SingleCharacters);
  if (!loaded) return status;
  // Whether TABLE is a source is known only once it is loaded, so this usage error comes after the
  // load, and a file that fails to load ends with the load's status instead.
  if (options.append && !loaded->isSource) {
    return UsageError("encode",
                      "--append adds to a source; " + options.table + " is a code-table file");
  }
  // Holds the whole phrase list. The test for a binary file below looks at no more than its first
  // 65536 bytes; substr takes what there is when the list is shorter.
  std::string bytes;
  if (!ReadFileArgument(options.phrases, bytes)) return kIoFailure;
  // A binary file (a table given where the phrases go) is refused before a line of it is
  // shown as a phrase.
  if (const auto binary = RecogniseBinaryInput(std::string_view(bytes).substr(0, 1 << 16),
                                               ShownName(options.phrases))) {
    // A code table in this place suggests that the two arguments were swapped, so the message
    // gives their order; another kind of file gets the remedy for its kind.
    const bool table = binary->kind == FileKind::CodeTable;
    Report(ShownName(options.phrases),
           "error: PHRASES is no text: it looks like " + binary->looksLike +
               (table ? ": TABLE comes first, then PHRASES"
                      : "; " + RemedyOf(*binary, ShownName(options.phrases))));
    return kRejected;
  }
  // The coder must be built before the entries are released below, since it takes what it needs
  // from them here.
  const PhraseCoder coder(loaded->content);
  if (coder.rules().empty()) {
    Report(options.table, "error: the table has no rule lines, so no phrase can be coded");
    return kRejected;
  }
  // The coder holds what it needs of the entries; the source's units stay only for
  // --append, which writes them again.
  loaded->content.entries.release();
  // Swapping with an empty temporary hands the memory back at once, where a plain clear could keep
  // the capacity.
  if (!options.append) SourceUnits().swap(loaded->units);

  const std::string name = ShownName(options.phrases);
  // The table's `maxCodes` goes along only when the result is to be added to the source; a listing
  // passes no limit.
  const EncodedPhrases encoded = EncodePhrases(
      bytes, coder, options.append ? std::optional(loaded->content.maxCodes) : std::nullopt);
  for (const SkippedPhrase& skip : encoded.skipped) {
    Report(name + ":" + std::to_string(skip.line), "warning: " + skip.reason + "; skipped");
  }
  for (const std::string& line : encoded.unnamed) Report(name, "warning: " + line);
  std::string().swap(bytes);  // the list is coded
  const std::size_t coded = encoded.coded;
  const std::size_t codes = encoded.codes;
  // The count comes from `skippedCount` and not from the size of `skipped`, which holds just the
  // phrases that are named. With 12 faults of one kind, five are named, one line counts the other
  // 7, and the summary says 12 skipped.
  const std::size_t skipped = encoded.skippedCount;
  const std::string& out = encoded.text;

  std::string summary =
      Counted(coded, "phrase", "phrases") + " coded, " + Counted(codes, "code", "codes");
  if (skipped != 0) summary += "; " + std::to_string(skipped) + " skipped";
  // Skipped phrases leave the rest to be written as usual; they only turn the final status into
  // kPartly. A failed write returns kIoFailure instead.
  const int done = skipped == 0 ? kOk : kPartly;
  if (options.append) {
    const std::u16string_view units(loaded->units.data(), loaded->units.size());
    // The description is read again from the units to learn where the entries begin. The view
    // borrows from `loaded`, so the units must stay in place until AppendEntries is done.
    const auto textStart =
        static_cast<std::size_t>(ReadDescriptionFromUnits(units, options.table).settings.TextStart);
    const AppendedSource appended = AppendEntries(units, textStart, encoded.entries);
    if (appended.lineEndAdded) {
      Report(options.table, "warning: the last line had no line end; it has one now");
    }
    std::string scratch;
    if (!WriteWholeFile(options.table, BytesOfUnits(appended.units, scratch), options.table)) {
      return kIoFailure;
    }
    // The two counts can differ, as entries the source already has are not added twice: 3 codes,
    // one of them there before, give "3 codes" and "2 entries added".
    if (!options.quiet) {
      Report(options.table,
             summary + "; " + Counted(appended.added, "entry", "entries") + " added");
    }
    return done;
  }
  if (options.output.empty() || IsStandardStream(options.output)) {
    WriteTextToStandardOutput(out);
    // The summary is reported only after the flush has succeeded, so it does not claim codes that
    // never got out.
    if (!FlushStandardOutput()) return kIoFailure;
    if (!options.quiet) Report(name, summary);
    return done;
  }
  if (!WriteWholeFile(options.output, out, options.phrases)) return kIoFailure;
  if (!options.quiet) Report(name, summary + " -> " + options.output);
  return done;
}

}  // namespace
}  // namespace mbgen::cli
