/*
 * Measures one or more code tables against character sets and optional frequency data, then gives
 * the figures as an aligned text table, a JSON document or an HTML page. Registration binds the
 * options to one shared struct, which the run reads after parsing. The run refuses clashing
 * options, reads sets and frequencies, then reads and measures the inputs one by one, and only
 * then writes anything to its outputs. Tables and their figures travel as two vectors in the same
 * order, joined by index. The helpers before the run pad by terminal columns, escape characters
 * for display and build the help's definitions.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "analysis/Charsets.h"
#include "analysis/FigureRows.h"
#include "analysis/Figures.h"
#include "analysis/Frequencies.h"
#include "analysis/ReportPage.h"
#include "analysis/TableStatistics.h"
#include "base/Error.h"
#include "base/Printable.h"
#include "base/SameFile.h"
#include "base/SourceUnits.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/JsonOutput.h"
#include "cli/MeasuredInputs.h"
#include "cli/ParseCommandLine.h"
#include "cli/StandardStreams.h"
#include "cli/StatsJson.h"
#include "cli/UsageError.h"
#include "cli/WriteWholeFile.h"
#include "interop/Formats.h"

namespace mbgen::cli {
namespace {

// Filled by the parser through references to these fields and read by RunStats afterwards. An
// empty string means the option was not given. The two defaults below must stay among the values
// their checks in RegisterStats accept, since RunStats relies on that.
struct StatsOptions {
  std::vector<std::string> inputs;
  std::vector<std::string> charsets;  // names built in or files
  std::string freq;
  std::string corpus;
  std::string html;
  std::string commit = "maxlen";
  std::string freqCounts = "split";
  bool json = false;
  bool list = false;
  bool sorted = false;
  bool quiet = false;
  std::size_t jobs = 0;  // 0: every core the process may use
};

// The columns of a terminal that a UTF-8 text takes: two for a character from U+1100 on
// (the wide ones of the tables' scripts), one for the others.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    // Continuation bytes add nothing, so each character counts once, at its lead byte: "码 a" is E7
    // A0 81 20 61 and takes 2 + 0 + 0 + 1 + 1 = 4 columns. The cast matters where char is signed:
    // 0xE7 would be negative there and compare below 0xE1.
    if (!IsUtf8Continuation(c)) columns += static_cast<unsigned char>(c) >= 0xE1 ? 2 : 1;
  }
  return columns;
}

// Pads to `width` terminal columns, not bytes; `right` puts the fill before the text. "重码" takes 4
// columns, so a width of 6 adds two spaces though the string has 6 bytes. A text already wider is
// left whole, and the comparison keeps the unsigned subtraction from wrapping round to a huge
// fill.
std::string Padded(const std::string& text, std::size_t width, bool right) {
  const std::size_t used = Columns(text);
  const std::string fill(width > used ? width - used : 0, ' ');
  return right ? fill + text : text + fill;
}

// Characters of a list or a text as a line shows them: control characters escaped.
std::string ShownCharacters(const std::vector<char32_t>& characters) {
  std::u16string units;
  for (const char32_t c : characters) AppendCodePoint(units, c);
  return Printable(units, SIZE_MAX / 2);
}

// Shows the last part of the path alone, made printable, as a column head or line start. Without a
// '/', find_last_of gives npos, and npos + 1 is 0, so the whole path is kept. Inside this unnamed
// namespace it hides the ShownName of StandardStreams.h, which has the same signature; an
// unqualified call from outside the unnamed namespace would be ambiguous.
std::string ShownName(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return Printable(Utf16FromUtf8(name), 40);
}

// Works in two passes: the first measures the label column and one column per table, the second
// prints with those widths. Needs tables and figures of the same length and order, because
// values[k] of a row is taken as the value of tables[k].
void PrintFigures(const std::vector<AnalysedTable>& tables,
                  const std::vector<TableStatistics>& figures) {
  const std::vector<FigureRow> rows = FigureRows(figures);
  std::size_t labelWidth = 0;
  // A row that is no heading is printed indented by two, so its label needs two columns more: a
  // label of 10 columns asks for 12. The indent added when printing has to match this 2.
  for (const FigureRow& row : rows)
    labelWidth = std::max(labelWidth, Columns(row.label) + (row.heading ? 0 : 2));
  std::vector<std::size_t> widths;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    // A column is as wide as the table's name or its widest value, whichever is wider, so the name
    // in the head line never pushes the columns out of line.
    std::size_t w = Columns(ShownName(tables[k].path));
    for (const FigureRow& row : rows) w = std::max(w, Columns(row.values[k]));
    widths.push_back(w);
  }
  std::string out = Padded("", labelWidth, false);
  for (std::size_t k = 0; k < tables.size(); ++k)
    out += "  " + Padded(ShownName(tables[k].path), widths[k], true);
  out += "\n";
  for (const FigureRow& row : rows) {
    // A heading stands alone on its line and its values are not printed, though they still counted
    // towards the widths above.
    if (row.heading) {
      out += row.label + "\n";
      continue;
    }
    out += Padded("  " + row.label, labelWidth, false);
    for (std::size_t k = 0; k < tables.size(); ++k)
      out += "  " + Padded(row.values[k], widths[k], true);
    out += "\n";
  }
  WriteToStandardOutput(out);
}

// A set's duplicate groups in one line: each code and its characters, most often typed
// first, with frequencies each with its count ("akak 工 2 土 1; ggll 一 王").
std::string ShownGroups(const CharsetFigures& set, bool withFrequencies) {
  // The separator goes before each group but the first, which is told by the text being still
  // empty. The count n is skipped without frequencies.
  std::string text;
  for (const DuplicateGroup& group : set.duplicateGroups) {
    text += (text.empty() ? "" : "; ") + Printable(group.code, kShownField);
    for (const auto& [c, n] : group.characters) {
      text += " " + ShownCharacters({c});
      if (withFrequencies) text += " " + std::to_string(n);
    }
  }
  return text;
}

// The characters not first at their full code: each with its full code and position, and
// its best code and position ("土 akak 2 akak 2; 王 ggll 2 ggll 2").
std::string ShownNotFirst(const CharsetFigures& set) {
  std::string text;
  for (const NotFirstCharacter& c : set.notFirstCharacters) {
    text += (text.empty() ? "" : "; ") + ShownCharacters({c.character}) + " " +
            Printable(c.fullCode, kShownField) + " " + std::to_string(c.fullPosition) + " " +
            Printable(c.bestCode, kShownField) + " " + std::to_string(c.bestPosition);
  }
  return text;
}

// Gives three lines for each set of each table, even where a list is empty and its count is 0, so
// the lines for one table keep the same shape from run to run.
void PrintLists(const std::vector<AnalysedTable>& tables,
                const std::vector<TableStatistics>& figures) {
  std::string out;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    for (const CharsetFigures& set : figures[k].charsets) {
      const std::string head = ShownName(tables[k].path) + ": " + SetNameText(set.name);
      out += head + " missing (" + std::to_string(set.missing) +
             "): " + ShownCharacters(set.missingCharacters) + "\n";
      out += head + " duplicate groups 重码组 (" + std::to_string(set.duplicateGroups.size()) +
             "): " + ShownGroups(set, figures[k].withFrequencies) + "\n";
      out += head + " not first 非首选 (" + std::to_string(set.notFirstCharacters.size()) +
             "): " + ShownNotFirst(set) + "\n";
    }
    // The lacking characters belong to the table and not to a set, so this line comes once, after
    // the table's sets, and only when frequencies were read.
    if (figures[k].withFrequencies) {
      out += ShownName(tables[k].path) + ": frequency list lacking (" +
             std::to_string(figures[k].lackingCharacters.size()) +
             "): " + ShownCharacters(figures[k].lackingCharacters) + "\n";
    }
  }
  WriteToStandardOutput(out);
}

// Takes any range whose elements convert to std::string explicitly, such as string_view, which
// would not convert by itself. The separator depends on the text so far, so empty names at the
// front get none after them.
template <typename Names>
std::string Joined(const Names& names, const std::string& between) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : between) + std::string(name);
  return text;
}

// A paragraph of the help's definitions: indented by two, in lines of at most
// kHelpWidth - 1 columns.
std::string HelpParagraph(const std::string& text) {
  // The 3 is the indent of two columns plus the one column kept free at the edge. Each line break
  // of the wrapped text is followed by the indent again.
  std::string wrapped = Wrapped(text, kHelpWidth - 3);
  std::string out = "  ";
  for (const char c : wrapped) out += c == '\n' ? std::string("\n  ") : std::string(1, c);
  return out + "\n";
}

// The definitions of one group's figures, each "name (when given): definition", joined
// by `between` and ended by a full stop.
std::string FigureDefinitions(FigureGroup group, const std::string& between) {
  std::vector<std::string> pieces;
  for (const Figure& figure : Figures()) {
    if (figure.group != group) continue;
    // A figure without a label appears only in the JSON document, so its JSON key names it and
    // "--json" joins its condition: key "x" with condition "c" reads "x (c; --json)", and without
    // a condition "x (--json)".
    std::string name(figure.label.empty() ? figure.json : figure.label);
    if (figure.kind == FigureKind::kPerCodeLength) name += " N";
    std::string when(figure.condition);
    if (figure.label.empty()) when += when.empty() ? "--json" : "; --json";
    if (!when.empty()) name += " (" + when + ")";
    std::string definition(figure.definition);
    if (!figure.parts.empty()) {
      std::vector<std::string> parts;
      for (const FigurePart& part : figure.parts) {
        parts.push_back(std::string(part.label) + ": " + std::string(part.definition));
      }
      definition += " (" + Joined(parts, ", ") + ")";
    }
    pieces.push_back(name + ": " + definition);
  }
  return Joined(pieces, between) + ".";
}

// The footer's definitions of every figure and of the sets built in.
std::string StatsDefinitions() {
  std::vector<std::string> sets;
  for (const BuiltinSet& set : BuiltinCharsets()) {
    sets.push_back(std::string(set.name) + " " + std::string(set.holds));
  }
  // The figures' and sets' definitions come from Figures() and BuiltinCharsets(), so a figure
  // added to one of the four groups used here appears by itself. The prose between them is fixed
  // text and has to be changed by hand when the rules it tells change.
  return "Definitions (each figure can be checked by hand):\n" +
         HelpParagraph(FigureDefinitions(FigureGroup::kTable, ". ")) +
         "  A character's codes are those of its one-character entries (a phrase-building\n"
         "  second code is none of them). Its position at a code: its place from 1 among the\n"
         "  entries of exactly that code, in the table's order (for a source not marked sorted,\n"
         "  the order its table will have). Its full code: its longest (of equals, the first in\n"
         "  the table's order). Its best code: its shortest code where it stands first (of\n"
         "  equals, the first in the table's order), else its full code.\n" +
         HelpParagraph("Per set: " + FigureDefinitions(FigureGroup::kCharset, "; ")) +
         HelpParagraph(
             "With --freq or --corpus, weighted by the counts of the covered characters: " +
             FigureDefinitions(FigureGroup::kFrequency, "; ") +
             " Rates and shares are fractions in --json; the table shows those of fingering, "
             "hands, code typed and full-code selection as percentages.") +
         HelpParagraph(
             "A character's typed string at a code: the code, then a space where its position "
             "is 1 and the code does not commit itself under --commit (maxlen: a code of the "
             "table's longest length commits itself; unique: one of that length that is the "
             "only entry of its code; none: no code; all: every code), or a selection key "
             "where its position is above 1 (; for the 2nd, ' for the 3rd, the digit of the "
             "position mod 10 from the 4th). Its shortest code: of equals, the first in the "
             "table's order. The keys lie as on libchai's keyboard: left 54321 trewq gfdsa "
             "bvcxz, right 67890-= yuiop[] hjkl;' nm,./, columns from the centre typed by "
             "index, index, middle, ring, pinky, pinky, pinky; rows digits 0, top 1, home 2, "
             "bottom 3; the space the thumb's, of neither hand, as is a key off the map.") +
         HelpParagraph(FigureDefinitions(FigureGroup::kAfterSets, "; ")) +
         HelpParagraph("Sets built in (gb2312, gbk and big5 through iconv): " + Joined(sets, "; ") +
                       ". Of an encoding, a set holds the hanzi, the characters of U+3400-U+4DBF, "
                       "U+4E00-U+9FFF, U+F900-U+FAFF, U+20000-U+3134F, and U+3007.");
}

// The files the options name to read: the inputs, the sets' files and the frequencies'.
std::vector<std::string> OptionFilesRead(const StatsOptions& options) {
  // The values of --charset go in as they were given, so the name of a built-in set is in the list
  // too.
  std::vector<std::string> read = options.inputs;
  read.insert(read.end(), options.charsets.begin(), options.charsets.end());
  for (const std::string* file : {&options.freq, &options.corpus}) {
    if (!file->empty()) read.push_back(*file);
  }
  return read;
}

// Returns the exit status of the run. The order of the steps counts: option clashes are refused
// before any file is read, and the output is checked against the files read before it is opened.
int RunStats(const StatsOptions& options) {
  if (!options.freq.empty() && !options.corpus.empty()) {
    return UsageError("stats", "give --freq or --corpus, not both");
  }
  const bool pageToStandardOutput = IsStandardStream(options.html);
  if (pageToStandardOutput && options.json) {
    return UsageError("stats", "--html - and --json both write standard output: give --html FILE");
  }
  // The table or the JSON document go to standard output, unless a page to a file is all
  // that is asked for; a page to standard output takes the table's place.
  const bool figuresToStandardOutput =
      !pageToStandardOutput && (options.json || options.html.empty() || !options.quiet);
  // The first of two checks, with the names the options give, so that a clash visible from the
  // command line costs no reading or measuring.
  if (OutputWouldReplaceARead(options.html, figuresToStandardOutput, OptionFilesRead(options))) {
    return kUsage;
  }
  // The readers below hand back a failure by an empty result or false and put the exit status to
  // return into this variable.
  int status = kOk;
  const std::optional<std::vector<Charset>> sets = ReadCharsets("stats", options.charsets, status);
  if (!sets) return status;
  std::optional<Frequencies> frequencies;
  // Whatever is not "single" counts as split; the check on --freq-counts admits only these two.
  if (!ReadFrequencies(
          options.freq, options.corpus,
          options.freqCounts == "single" ? FrequencyCounts::kSingle : FrequencyCounts::kSplit,
          frequencies, status)) {
    return status;
  }

  Jobs jobs;
  jobs.threads = options.jobs == 0 ? UsableCores() : options.jobs;
  std::vector<AnalysedTable> tables;
  std::vector<TableStatistics> figures;
  // An input that cannot be used ends the run here, and since printing starts after the loop, no
  // partial table or document is written for the inputs before it.
  for (const std::string& input : options.inputs) {
    std::optional<AnalysedTable> table = ReadMeasuredInput(
        input, options.sorted, options.quiet || options.json, status, false, jobs);
    if (!table) return status;
    // The result of CommitRuleNamed is dereferenced unchecked, which holds only while each name
    // that --commit accepts, its default included, is one that function knows. Without frequencies
    // a null pointer is passed.
    figures.push_back(ComputeStatistics(*table, *sets, frequencies ? &*frequencies : nullptr,
                                        *CommitRuleNamed(options.commit), jobs));
    // Only the input's name, path and what its reading read are shown from here on: its
    // entries are let go before the next input is read, so that several inputs are never
    // held at once.
    table->content.entries.release();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Both releases must follow ComputeStatistics, and code after the loop must not use entries or
    // bucketOf.
    std::vector<std::uint32_t>().swap(table->bucketOf);
    tables.push_back(std::move(*table));
  }

  // What an input pulled in (a rime dictionary's imports and vocabulary) is known only now.
  std::vector<const AnalysedTable*> read;
  // These pointers, like those to the figures in the report's inputs below, stay valid because
  // neither vector grows after the loop.
  for (const AnalysedTable& table : tables) read.push_back(&table);
  // The second check comes before the page is written, so that --html cannot overwrite a file an
  // input imported, which the options never named.
  if (OutputWouldReplaceARead(options.html, figuresToStandardOutput, FilesRead(read))) {
    return kUsage;
  }

  if (!options.html.empty()) {
    std::vector<ReportInput> inputs;
    for (std::size_t k = 0; k < tables.size(); ++k) {
      inputs.push_back({tables[k].path, Utf8FromUtf16(tables[k].content.name), &figures[k]});
    }
    // Says which options weighted the figures, for example "--freq f.txt --freq-counts split". It
    // is empty without either option, and then the note on --commit is left out of the page too.
    const std::string weightedBy =
        !options.freq.empty() ? "--freq " + options.freq + " --freq-counts " + options.freqCounts
        : !options.corpus.empty() ? "--corpus " + options.corpus
                                  : "";
    const std::string page = ReportPage(
        inputs, {"mbgen stats", "--freq or --corpus", "mbgen stats --help",
                 std::string("mbgen ") + MBGEN_VERSION, ReportDateNow(), weightedBy,
                 weightedBy.empty() ? "" : "--commit " + options.commit + " (mbgen stats --help)"});
    if (pageToStandardOutput) {
      WriteToStandardOutput(page);
      return FlushStandardOutput() ? kOk : kIoFailure;
    }
    // The page is written before the figures, so if it fails the run ends with nothing on standard
    // output.
    if (!WriteWholeFile(options.html, page, "stats --html")) return kIoFailure;
  }
  // With --html FILE and --json both are written, and the document replaces the text table; --list
  // then adds to the document instead of printing lines.
  if (options.json) {
    return PrintJson(StatsDocument(tables, figures, options.list)) ? kOk : kIoFailure;
  }
  // Quiet drops the table only when a page was written. Without --html the table is the sole
  // result and is still printed.
  if (!options.html.empty() && options.quiet) return kOk;
  PrintFigures(tables, figures);
  if (options.list) PrintLists(tables, figures);
  return FlushStandardOutput() ? kOk : kIoFailure;
}

}  // namespace

// The options live on the heap because the parser keeps references to the fields after this
// function returns. The lambda in the returned Command holds the last shared pointer, so that
// Command must be kept until parsing and the run are over.
Command RegisterStats(CLI::App& app) {
  auto options = std::make_shared<StatsOptions>();
  CLI::App* command = app.add_subcommand(
      "stats", "Measure tables as their designers compare them: duplicates, selection, keys.");
  command
      ->add_option("INPUT", options->inputs,
                   "a source, a code-table file, or a " + ListOfFormats(TableOf) +
                       " table; several are shown side by side")
      ->required();
  command
      ->add_option("--charset", options->charsets,
                   "a set to measure against: " + BuiltinCharsetList(", ") +
                       ", or a UTF-8 file of characters (named after the file); may be "
                       "repeated (default: " +
                       Joined(DefaultCharsets(), " and ") + ")")
      ->type_name("SET");
  command
      ->add_option("--freq", options->freq,
                   "a frequency list, UTF-8 lines WORD<TAB>COUNT, for the weighted figures")
      ->type_name("FILE");
  command
      ->add_option("--corpus", options->corpus,
                   "a UTF-8 text whose characters are counted, for the weighted figures")
      ->type_name("FILE");
  command
      ->add_option("--freq-counts", options->freqCounts,
                   "how a --freq list's words of several characters count: split (default: "
                   "a word's count for each character it holds, once per occurrence) or "
                   "single (only the words of one character count)")
      ->type_name("MODE")
      ->check(OneOf({"split", "single"}));
  // A rule added to this list must also be known to CommitRuleNamed, whose result RunStats uses
  // without a test.
  command
      ->add_option("--commit", options->commit,
                   "when a code commits itself without a space, for the typed strings: maxlen "
                   "(default: a code of the table's longest length), unique (one of that "
                   "length that is its code's only entry), none, or all")
      ->type_name("RULE")
      ->check(OneOf({"maxlen", "unique", "none", "all"}));
  command->add_flag("--list", options->list,
                    "name the missing characters, the duplicate groups and the characters not "
                    "first of each set, and the characters of the frequency list the table "
                    "lacks");
  command->add_flag("--json", options->json, "print one JSON document on standard output");
  command
      ->add_option("--html", options->html,
                   "write a report page (one HTML file, nothing fetched) to this path; -: "
                   "to standard output, in place of the table")
      ->type_name("FILE");
  command->add_flag("--sorted", options->sorted,
                    "the sources are marked sorted: a table keeps their order as it stands");
  command->add_flag("-q,--quiet", options->quiet,
                    "print nothing but problems (with --html, no table)");
  AddJobsOption(*command, options->jobs, "the figures are");
  // The footer is built at registration, not when the help is asked for.
  command->footer(
      StatsDefinitions() +
      ExitStatusFooter({{kOk, "measured"},
                        {kRejected, "an input or the frequency list is rejected"},
                        {kIoFailure, "a file cannot be read or the page cannot be written"},
                        {kUsage, "usage, or an output is a file the run reads"}}));
  return {command, [options] { return RunStats(*options); }};
}

}  // namespace mbgen::cli
