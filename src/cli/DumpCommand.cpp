/*
 * Registers the dump subcommand and runs it: a code table goes in, and the source that compiles
 * back into it comes out. What is wrong with the output choice is refused first; then the table is
 * opened and its whole source rebuilt in memory, so that a table that cannot be dumped leaves the
 * output untouched. The output option then picks one of three ways out: a readable UTF-8 listing,
 * the source's own bytes on standard output, or a file.
 */
#include <cstdio>
#include <memory>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/SameFile.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/OpenSoundTable.h"
#include "cli/StandardStreams.h"
#include "cli/WriteWholeFile.h"
#include "table/DumpSource.h"

namespace mbgen::cli {
namespace {

struct DumpOptions {
  std::string table;
  std::string output;  // empty: a UTF-8 listing on standard output; "-": the source there
  bool quiet = false;
};

// The source as UTF-8 with LF line ends, for reading.
std::string Listing(std::u16string_view units) {
  // The first unit is taken off without a look at it, so the units must begin with the mark. An
  // empty view has no prefix to remove, hence the test.
  if (!units.empty()) units.remove_prefix(1);  // the byte-order mark
  std::string text = Utf8FromUtf16(units);
  std::string listing;
  listing.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF goes: "a\r\nb" becomes "a\nb", while a lone CR, or one that
    // ends the text, stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    listing += text[i];
  }
  return listing;
}

int RunDump(const DumpOptions& options) {
  if (!options.output.empty() && !IsStandardStream(options.output)) {
    // Writing over the table would destroy what is being dumped, so this is settled before
    // anything is opened.
    if (auto refusal = OutputIsAnInput(options.output, {options.table})) {
      Report(options.table, "error: " + *refusal);
      return kUsage;
    }
  }
  if (IsStandardStream(options.output) && RefuseTerminalOutput(options.table, "the source")) {
    return kUsage;
  }
  int status = kOk;
  // Without a table, `status` has been set to the reason and becomes the exit status as it is.
  const std::optional<CodeTableReader> table = OpenSoundTable(options.table, status);
  if (!table) return status;
  DumpedSource dumped;
  // DumpSource can throw midway; it builds the source in memory, so nothing has reached the output
  // by then.
  try {
    dumped = DumpSource(*table);
  } catch (const Error& e) {
    Report(options.table, std::string("error: ") + e.what() + "; nothing was written");
    return kRejected;
  }
  for (const std::string& warning : dumped.warnings) Report(options.table, "warning: " + warning);
  if (options.output.empty()) {
    WriteTextToStandardOutput(Listing(dumped.units));
    // The write's own result is not looked at, so the flush decides whether the listing counts as
    // written.
    return FlushStandardOutput() ? kOk : kIoFailure;
  }
  std::string scratch;
  if (IsStandardStream(options.output))
    return WriteFileToStandardOutput(BytesOfUnits(dumped.units, scratch));
  if (!WriteWholeFile(options.output, BytesOfUnits(dumped.units, scratch), options.table)) {
    return kIoFailure;
  }
  if (!options.quiet) {
    Report(options.table, "the source of " +
                              Counted(table->head()->EntryCount, "entry", "entries") + " -> " +
                              options.output);
  }
  return kOk;
}

}  // namespace

Command RegisterDump(CLI::App& app) {
  // The parser fills these fields after this function has returned, so they live in a shared
  // object that the returned closure keeps alive.
  auto options = std::make_shared<DumpOptions>();
  CLI::App* command =
      app.add_subcommand("dump", "Write the source that compiles back into TABLE.mb.");
  command->add_option("TABLE", options->table, "the code-table file")->required();
  command
      ->add_option("-o,--output", options->output,
                   "write the source here (UTF-16LE with byte-order mark, CR LF); - writes "
                   "it to standard output, which must not be a terminal")
      ->type_name("FILE");
  command->add_flag("-q,--quiet", options->quiet, "print nothing but errors");
  command->footer(
      "The source holds Name=, MaxCodes=, UsedCodes=, WildChar=, NumRules= and the rule lines\n"
      "rebuilt from the rule records, the line [Text], then the entries in file order, each\n"
      "single character with its stored word-formation code as second code.\n"
      "'mbgen compile --sorted' of it gives TABLE.mb byte for byte, except where the length of\n"
      "the source decides between the small and the large layout (fewer than 85584 units is\n"
      "small): when the source falls on the other side than TABLE.mb, the two files differ in\n"
      "LayoutFlags and the descriptors of sections 4 and 5, and dump warns.\n"
      "Without -o, a UTF-8 listing with LF line ends goes to standard output, for reading\n"
      "(or for mbgen import); on a terminal, its control characters show escaped (\\uXXXX).\n"
      "With -o FILE, standard error says what was written.\n" +
      ExitStatusFooter({{kOk, "written"},
                        {kRejected, "TABLE.mb is not sound or holds what no source gives"},
                        {kUsage,
                         "usage, the output is TABLE.mb itself, or the source would go "
                         "to a terminal"}}));
  return {command, [options] { return RunDump(*options); }};
}

}  // namespace mbgen::cli
