/*
 * Compares two tables and prints what changed, as marked text lines, as counts or as JSON.
 * RegisterDiff binds the command line to a DiffOptions that RunDiff later reads. RunDiff loads the
 * older input, then the newer, measures both when frequencies are given, and hands the TableDiff
 * to PrintDiff, Summary or WriteDiffJson. Text from the tables passes through Shown, so that
 * characters without a visible form can be told apart. Statuses stay the shared ones until
 * ToldAsDiff maps them.
 */
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>

#include "analysis/FigureRows.h"
#include "analysis/TableDiff.h"
#include "analysis/TableStatistics.h"
#include "base/Counted.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/DiffJson.h"
#include "cli/ExitStatus.h"
#include "cli/JsonOutput.h"
#include "cli/MeasuredInputs.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "interop/Formats.h"

namespace mbgen::cli {
namespace {

// Inside, diff speaks the statuses every command shares (the tables differ: kPartly); it
// tells them as diff(1) does, so that scripts and tools that call a diff read it alike.
enum DiffStatus : int { kSame = 0, kDifferent = 1, kTrouble = 2 };

// An interrupt keeps its own status, so a caller can tell it from a failure; rejected input, wrong
// usage and failed reads or writes all fold into 2.
int ToldAsDiff(int status) {
  if (status == kOk) return kSame;
  if (status == kPartly) return kDifferent;
  if (status == kInterrupted) return kInterrupted;
  return kTrouble;
}

struct DiffOptions {
  std::string oldInput;
  std::string newInput;
  bool json = false;
  bool stat = false;
  bool sorted = false;
  bool quiet = false;
  std::vector<std::string> charsets;  // names built in or files
  // At most one of freq and corpus may be set; RunDiff refuses both together before it reads
  // anything.
  std::string freq;
  std::string corpus;
};

// Characters a line would show as nothing or as a blank: those of the Private Use Areas
// (a font's own glyphs, differing from one machine to the next), the blanks other than
// the space, the characters of no width (joiners, marks of direction, the byte-order
// mark, variation selectors, tags) and those that are no characters at all.
bool Invisible(char32_t c) {
  // Everything from U+F0000 up is taken, which covers both supplementary private use planes.
  // U+FFFC and U+FFFD are left out of the last ranges because fonts draw them. The ordinary space
  // is not listed either, so a blank inside a word stays a blank.
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || (c >= 0xE0000 && c <= 0xE0FFF) ||
         c == 0x00A0 || c == 0x00AD || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x1680 ||
         c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0x1BCA0 && c <= 0x1BCA3);
}

// A word or a code as a line shows it: what Printable escapes, and what would not be
// seen (Invisible), as \uXXXX a unit; long texts cut.
std::string Shown(std::u16string_view text) {
  // A first pass only looks, and stops at the first invisible character. Both passes step by whole
  // characters, so a surrogate pair is judged by its code point and not by its halves.
  bool seen = true;
  for (std::size_t at = 0; seen && at < text.size();) {
    const Utf16Character c = DecodeUtf16(text, at);
    seen = !Invisible(c.value);
    at += c.length;
  }
  if (seen) return Printable(text, 60);  // most words: nothing to mark, nothing copied
  std::u16string escaped;
  // The limit grows with the escapes, so that they do not use up the room of the text: a unit
  // becomes six characters, five more than it had. One U+200B in a word raises the limit from 60
  // to 65.
  std::size_t longest = 60;
  for (std::size_t at = 0; at < text.size();) {
    const Utf16Character c = DecodeUtf16(text, at);
    if (!Invisible(c.value)) {
      escaped.append(text.substr(at, c.length));
    } else {
      for (std::size_t k = 0; k < c.length; ++k) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(text[at + k]));
        // Six characters are the backslash, the u and four digits; the closing null is left
        // behind. The iterator pair widens each char to a UTF-16 unit.
        escaped.append(hex, hex + 6);
        longest += 5;
      }
    }
    at += c.length;
  }
  return Printable(escaped, longest);
}

// An empty list is spelled out so that a change from or to no value still shows something on both
// sides of the arrow.
std::string List(const std::vector<std::u16string>& texts) {
  if (texts.empty()) return "(none)";
  std::string out;
  for (const std::u16string& t : texts) out += (out.empty() ? "" : " ") + Shown(t);
  return out;
}

// Each code point is encoded as UTF-16 first, because Shown works on units. An empty list gives an
// empty text here, unlike List; PrintDiff prints no line for such a list.
std::string CharacterList(const std::vector<char32_t>& characters) {
  std::string out;
  for (const char32_t c : characters) {
    std::u16string units;
    AppendCodePoint(units, c);
    out += (out.empty() ? "" : " ") + Shown(units);
  }
  return out;
}

// What marks a record no source can carry, after its word.
const char* LeftOutMark(bool leftOut) {
  return leftOut ? " (no source carries it)" : "";
}

// The first five counts are given even when zero, so the line keeps its shape for readers of
// --stat; the later parts come only when they have something to tell.
std::string Summary(const TableDiff& diff) {
  std::string line =
      Counted(diff.added.size(), "word added", "words added") + ", " +
      Counted(diff.removed.size(), "word removed", "words removed") + ", " +
      Counted(diff.changed.size(), "word with other codes", "words with other codes") + ", " +
      Counted(diff.reordered.size(), "code reordered", "codes reordered") + ", " +
      Counted(diff.description.size(), "description value changed", "description values changed");
  // What only some differences have is said only where it applies.
  if (!diff.formation.empty()) {
    line += ", " + Counted(diff.formation.size(), "phrase-building code changed",
                           "phrase-building codes changed");
  }
  if (const std::size_t n = diff.leftOut(); n != 0) {
    line += "; of the words " + std::to_string(n) + (n == 1 ? " is a record" : " are records") +
            " no source carries";
  }
  // The counts alone do not settle whether these records are alike: 3 -> 3 can still be marked as
  // differing, since `differ` is kept apart from the two numbers.
  if (diff.uncompared.older != 0 || diff.uncompared.newer != 0) {
    line += "; records not compared: " + std::to_string(diff.uncompared.older) + " -> " +
            std::to_string(diff.uncompared.newer) +
            (diff.uncompared.differ ? " (they differ)" : " (alike)");
  }
  return line;
}

// "first 一 -> 工", "工 2 -> 1": how a code's words moved.
std::string MovesText(const Reordering& r) {
  // A code whose words were turned round names its first few moves; --json has them all.
  constexpr std::size_t kNamedMoves = 8;
  std::string out;
  for (std::size_t k = 0; k < r.moved.size() && k < kNamedMoves; ++k) {
    const MovedWord& m = r.moved[k];
    out += (out.empty() ? "" : ", ") + Shown(m.word) + " " + std::to_string(m.oldPosition) +
           " -> " + std::to_string(m.newPosition);
  }
  // With ten moved words, eight are named and the tail counts the other two.
  if (r.moved.size() > kNamedMoves) {
    out += " and " + Counted(r.moved.size() - kNamedMoves, "word", "words") + " more";
  }
  // front() needs a word in both orders; firstChanged is what vouches for that here.
  if (r.firstChanged) {
    out += "; first " + Shown(r.oldOrder.front()) + " -> " + Shown(r.newOrder.front());
  }
  return out;
}

// The change a set's figure makes: "+2", "-0.0125"; empty when either has none.
std::string ChangeText(const std::string& before, const std::string& after) {
  const char* b = before.data();
  const char* a = after.data();
  // Two counts are subtracted as integers, which keeps large ones exact. A point in either text
  // sends both through double.
  if (before.find('.') == std::string::npos && after.find('.') == std::string::npos) {
    std::uint64_t x = 0, y = 0;
    if (std::from_chars(b, b + before.size(), x).ec != std::errc() ||
        std::from_chars(a, a + after.size(), y).ec != std::errc()) {
      return "";
    }
    // The smaller is taken from the larger because the type is unsigned and would wrap: 5 to 3
    // gives "-2", and equal counts give "+0".
    return y >= x ? "+" + std::to_string(y - x) : "-" + std::to_string(x - y);
  }
  double x = 0, y = 0;
  if (std::from_chars(b, b + before.size(), x).ec != std::errc() ||
      std::from_chars(a, a + after.size(), y).ec != std::errc()) {
    return "";  // "-": a rate that divides by nothing
  }
  char text[32];
  // The plus flag writes the sign of a gain too: 0.5125 to 0.5 gives "-0.0125". Four places are
  // kept, so a smaller change can round to zero though the two texts differ.
  std::snprintf(text, sizeof text, "%+.4f", y - x);
  return text;
}

// The figures of both tables whose values differ: "* gb2312 selection rate<TAB>0.1 -> 0.2
// (+0.1)"; with `all`, as a table of every figure, old, new and the change.
std::string FiguresText(const std::vector<FigureRow>& rows, bool all) {
  std::string out;
  // The latest heading with a blank after it, put before each figure that follows, so that a
  // changed line names its set without the heading line.
  std::string set;
  for (const FigureRow& row : rows) {
    if (row.heading) {
      set = row.label + " ";
      if (all) out += row.label + "\n";
      continue;
    }
    // The two values are old and new, in the order RunDiff measured the tables; a row without
    // exactly two has nothing to compare.
    if (row.values.size() != 2) continue;
    const std::string change = ChangeText(row.values[0], row.values[1]);
    if (all) {
      char line[160];
      std::snprintf(line, sizeof line, "  %-26s %12s %12s %12s\n", row.label.c_str(),
                    row.values[0].c_str(), row.values[1].c_str(), change.c_str());
      out += line;
      continue;
    }
    // The texts are compared, not the numbers, so a change is told only when it shows at the
    // precision the figures are written in. The full table above keeps equal rows as well.
    if (row.values[0] == row.values[1]) continue;
    out += "* " + set + row.label + "\t" + row.values[0] + " -> " + row.values[1] +
           (change.empty() ? "" : " (" + change + ")") + "\n";
  }
  return out;
}

// Writes the sections in the order the command's help promises; a change of order here must be
// made there too.
void PrintDiff(const TableDiff& diff, const std::vector<FigureRow>& figures) {
  std::string out;
  // Output gathers in one string and goes out once it passes 1 MiB, which spares a write for each
  // line and keeps a large diff from being held whole. Passing true sends whatever is left.
  auto flush = [&out](bool always) {
    if (always || out.size() > (1u << 20)) {
      WriteToStandardOutput(out);
      out.clear();
    }
  };
  for (const WordCodes& w : diff.added) {
    out += "+ " + Shown(w.word) + LeftOutMark(w.leftOut) + "\t" + List(w.codes) + "\n";
    flush(false);
  }
  for (const WordCodes& w : diff.removed) {
    out += "- " + Shown(w.word) + LeftOutMark(w.leftOut) + "\t" + List(w.codes) + "\n";
    flush(false);
  }
  for (const CodeChange& c : diff.changed) {
    out += "~ " + Shown(c.word) + LeftOutMark(c.leftOut) + "\t" + List(c.oldCodes) + " -> " +
           List(c.newCodes) + "\n";
    flush(false);
  }
  for (const FormationChange& f : diff.formation) {
    out += "~ " + Shown(f.character) +
           (f.leftOut ? " (phrase-building, no source carries it)" : " (phrase-building)") + "\t" +
           List(f.oldCodes) + " -> " + List(f.newCodes) + "\n";
    flush(false);
  }
  // Taken by index, one Reordering at a time, so that the word orders of only one code are held
  // while its line is made.
  for (std::size_t k = 0; k < diff.reordered.size(); ++k) {
    const Reordering r = diff.reordered[k];
    out += "^ " + Shown(r.code) + "\t" + MovesText(r) + "\n";
    flush(false);
  }
  for (const DescriptionChange& d : diff.description) {
    // Rule lines may contain blanks, so joining them as List does would blur where one ends. The
    // old lines are all given, then all the new ones, without pairing them.
    if (d.field != "rules") {
      out += "! " + d.field + "\t" + List(d.oldValue) + " -> " + List(d.newValue) + "\n";
      continue;
    }
    for (const std::u16string& line : d.oldValue) out += "! rule -\t" + Shown(line) + "\n";
    for (const std::u16string& line : d.newValue) out += "! rule +\t" + Shown(line) + "\n";
  }
  for (const CharsetChange& set : diff.charsets) {
    const std::string name = "* " + SetNameText(set.name) + " ";
    // Prints nothing for an empty list. Two duplicates gained in a set shown as gb2312 give "*
    // gb2312 duplicates +2", a tab and the two characters.
    auto line = [&](const char* what, char sign, std::size_t n, const std::string& list) {
      if (n != 0) out += name + what + " " + sign + std::to_string(n) + "\t" + list + "\n";
    };
    line("duplicates", '+', set.duplicatesGained.size(), CharacterList(set.duplicatesGained));
    line("duplicates", '-', set.duplicatesLost.size(), CharacterList(set.duplicatesLost));
    line("groups", '+', set.groupsGained.size(), List(set.groupsGained));
    line("groups", '-', set.groupsLost.size(), List(set.groupsLost));
    line("not first", '+', set.notFirstGained.size(), CharacterList(set.notFirstGained));
    line("not first", '-', set.notFirstLost.size(), CharacterList(set.notFirstLost));
    flush(false);
  }
  // Without frequencies there are no rows, and this adds nothing.
  out += FiguresText(figures, false);
  flush(true);
}

// The steps that can fail set status themselves and return nothing, so each early return passes on
// the status they chose. Nothing of the diff is written until both inputs are read and the output
// is checked.
int RunDiff(const DiffOptions& options) {
  if (!options.freq.empty() && !options.corpus.empty()) {
    return UsageError("diff", "give --freq or --corpus, not both");
  }
  int status = kOk;
  const std::optional<std::vector<Charset>> sets = ReadCharsets("diff", options.charsets, status);
  if (!sets) return status;
  std::optional<Frequencies> frequencies;
  // A word's count goes to each of its characters, as stats counts by default.
  if (!ReadFrequencies(options.freq, options.corpus, FrequencyCounts::kSplit, frequencies,
                       status)) {
    return status;
  }
  // JSON output also silences the reading of the inputs, as --quiet does.
  const bool quiet = options.quiet || options.json;
  // Each input is packed once read (and measured first, with frequencies), so that the
  // run never holds two lists of entries.
  std::vector<std::string> read;
  // Filled by load, so the older table must be loaded first: the figures take index 0 as old and
  // index 1 as new.
  std::vector<TableStatistics> measured;
  auto load = [&](const std::string& path) -> std::optional<DiffInput> {
    std::optional<AnalysedTable> table =
        ReadMeasuredInput(path, options.sorted, quiet, status, true);
    if (!table) return std::nullopt;
    // The file names and the statistics are taken from the table before it is moved into the
    // DiffInput below; after the move it must not be read.
    const std::vector<std::string> files = FilesRead({&*table});
    read.insert(read.end(), files.begin(), files.end());
    if (frequencies) measured.push_back(ComputeStatistics(*table, *sets, &*frequencies));
    return DiffInput(std::move(*table));
  };
  const std::optional<DiffInput> older = load(options.oldInput);
  if (!older) return status;
  const std::optional<DiffInput> newer = load(options.newInput);
  if (!newer) return status;
  // Charset names are added as given, built in or files, because the check below needs to know of
  // every file the run has read.
  read.insert(read.end(), options.charsets.begin(), options.charsets.end());
  for (const std::string* file : {&options.freq, &options.corpus}) {
    if (!file->empty()) read.push_back(*file);
  }
  // Must come after the last read, when the list is full, and before the first write, when a file
  // that standard output points to could still be harmed. The status becomes 2 for the user.
  if (OutputWouldReplaceARead("", true, read)) return kUsage;
  const TableDiff diff = DiffTables(*older, *newer, *sets);
  // With frequencies, every figure of stats of both tables, to show what the change does.
  std::vector<FigureRow> figures;
  if (frequencies) figures = FigureRows(measured);
  // Differences are reported as kPartly, which ToldAsDiff turns into 1; a failed write below takes
  // precedence over it.
  const int result = diff.same() ? kOk : kPartly;
  if (options.json) {
    return WriteDiffJson(options.oldInput, options.newInput, diff, options.stat, figures)
               ? result
               : kIoFailure;
  }
  if (!options.stat) PrintDiff(diff, figures);
  if (options.stat) WriteToStandardOutput(Summary(diff) + "\n" + FiguresText(figures, true));
  // Flushed before the summary goes to standard error, so that a failed write ends the run without
  // a summary that suggests success.
  if (!FlushStandardOutput()) return kIoFailure;
  // With --stat the same line has already gone to standard output, so it is not repeated here.
  if (!options.stat && !options.quiet) std::fprintf(stderr, "%s\n", Summary(diff).c_str());
  return result;
}

}  // namespace

// The parser keeps references to the fields and fills them only when it parses, after this
// function has returned. The struct is therefore shared, and the returned callback's copy of the
// pointer keeps it alive.
Command RegisterDiff(CLI::App& app) {
  auto options = std::make_shared<DiffOptions>();
  CLI::App* command =
      app.add_subcommand("diff", "Show what changed between two tables, of any kinds mbgen reads.");
  command
      ->add_option("OLD", options->oldInput,
                   "a source, a code-table file, or a " + ListOfFormats(TableOf) + " table")
      ->required();
  // Positionals are filled in the order they are added, so OLD has to be registered before NEW.
  command->add_option("NEW", options->newInput, "the same, of any kind")->required();
  command->add_flag("--json", options->json, "print one JSON document on standard output");
  command->add_flag("--stat", options->stat, "print only the counts");
  command->add_flag("--sorted", options->sorted,
                    "the sources are marked sorted: a table keeps their order as it stands");
  command->add_flag("-q,--quiet", options->quiet, "no summary line on standard error");
  command
      ->add_option("--charset", options->charsets,
                   "a set whose duplicates and first places the change is told for: " +
                       BuiltinCharsetList(", ") +
                       ", or a UTF-8 file of characters; may be repeated (default: gb2312 "
                       "and gbk)")
      ->type_name("SET");
  command
      ->add_option("--freq", options->freq,
                   "a frequency list, UTF-8 lines WORD<TAB>COUNT: the figures of stats that "
                   "change are told too")
      ->type_name("FILE");
  command
      ->add_option("--corpus", options->corpus,
                   "a UTF-8 text whose characters are counted, as --freq")
      ->type_name("FILE");
  command->footer(
      "One line a change, in this order:\n"
      "  + WORD<TAB>CODES            a word only NEW has, with its codes\n"
      "  - WORD<TAB>CODES            a word only OLD has\n"
      "  ~ WORD<TAB>OLD -> NEW       a word whose codes changed\n"
      "  ~ CHAR (phrase-building)<TAB>OLD -> NEW   a character's phrase-building code, where\n"
      "                              it is not simply one of the codes a ~ line shows\n"
      "  ^ CODE<TAB>WORD OLD -> NEW; first A -> B   a code whose words stand in another\n"
      "                              order: the words that moved (the first 8), with their\n"
      "                              positions, and the first candidate where it changed\n"
      "  ! FIELD<TAB>OLD -> NEW      the name, keys, maxCodes or wildcard changed\n"
      "  ! rule -<TAB>LINE, ! rule +<TAB>LINE   the rule lines, when they changed\n"
      "  * SET duplicates +N<TAB>CHARS   what the change does to each set (--charset): the\n"
      "                              duplicates and groups gained (+) and lost (-), the\n"
      "                              characters not first at their full code gained and lost\n"
      "  * SET FIGURE<TAB>OLD -> NEW (CHANGE)   with --freq, each figure of stats that changed\n"
      "A record of another framework's table that no source can carry (a word with ASCII,\n"
      "too long, a code of other keys, a repeat) is compared as read, marked \"(no source\n"
      "carries it)\". Codes and orders are the table's (for a source not marked sorted, the\n"
      "order its table will have). A summary line follows on standard error; --stat prints\n"
      "only it, and with --freq the table of figures, old, new and the change. Characters\n"
      "that would not be seen (private use, no width, blanks but the space) show as \\uXXXX.\n"
      "Exit status, as diff's: 0 the same; 1 different; 2 trouble (an input is rejected or\n"
      "cannot be read, standard output cannot be written or is one of the files read, or\n"
      "usage).\n");
  // ToldAsDiff is handed over beside the callback and not applied inside it, so RunDiff itself
  // still returns the shared statuses.
  return {command, [options] { return RunDiff(*options); }, ToldAsDiff};
}

}  // namespace mbgen::cli
