// verify, dump, lookup, check --lines and import as a user meets them: exit status,
// standard output and standard error of the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "base/Utf16.h"
#include "cli/Commands.h"
#include "interop/Formats.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using Outcome = test::RunResult;

// The names of the commands mbgen registers, in the order --help lists them.
std::vector<std::string> RegisteredNames() {
  // The order of the registry is kept, since the tests compare this list as a whole with the names
  // taken from --help and from the README.
  std::vector<std::string> names;
  for (const cli::CommandEntry& entry : cli::RegisteredCommands()) names.emplace_back(entry.name);
  return names;
}

// GoogleTest builds this fixture anew for each test, so a test starts with its own directory, and
// one run of the program hands its result to the next through files there.
class Tools : public ::testing::Test {
 protected:
  Outcome Mbgen(const std::vector<std::string>& args) { return test::RunMbgen(args); }

  // Hands back the path as the program will be given it, so a test can build the expected messages
  // from the same string.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (work / name).string();
    test::WriteFile(path, bytes);
    return path;
  }
  // SourceText puts the byte-order mark first and ends the lines with CR LF; a test that wants
  // another line end must write it into the line itself.
  std::string Source(const std::string& name, std::initializer_list<std::u16string_view> lines) {
    return Write(name, test::BytesOf(test::SourceText(lines)));
  }
  // The worked example, compiled by the program.
  std::string Table() {
    // The names are fixed: compile gets no -o and writes t.mb beside t.txt, and a second call in
    // one test would write over both. A failed compile is recorded but does not stop the test, so
    // the path may then name no file.
    const std::string source = Write("t.txt", test::BytesOf(test::WorkedExample()));
    EXPECT_EQ(Mbgen({"compile", "-q", source}).status, 0);
    return (work / "t.mb").string();
  }

  test::TempDir work;
};

TEST_F(Tools, EachCommandHasHelp) {
  // Taking the names from the registry covers a newly registered command without a change here.
  for (const std::string& command : RegisteredNames()) {
    const Outcome r = Mbgen({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.out.find("Exit status"), std::string::npos) << command << r.out;
    // Help that was asked for is output, not a diagnostic, so standard error stays empty.
    EXPECT_EQ(r.err, "") << command;
  }
  EXPECT_NE(Mbgen({"dump", "--help"}).out.find("small and the large layout"), std::string::npos);
}

// Each command registers itself; --help lists them, and no other, in the order of the
// list of commands, each under the name the list gives it.
TEST_F(Tools, HelpListsEveryCommandInOrder) {
  const Outcome r = Mbgen({"--help"});
  ASSERT_EQ(r.status, 0);
  const std::size_t at = r.out.find("Subcommands:\n");
  // Must stop the test here: with npos, the sum below would wrap round to 12 and the names would
  // be read from the middle of some other text.
  ASSERT_NE(at, std::string::npos) << r.out;
  std::istringstream lines(r.out.substr(at + std::string("Subcommands:\n").size()));
  std::vector<std::string> listed;
  // The list ends at the first line that is not indented by two spaces, such as an empty line. An
  // indented continuation line would be taken for a command, and the comparison would fail.
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
    std::istringstream words(line);
    listed.emplace_back();
    words >> listed.back();
  }
  EXPECT_EQ(listed, RegisteredNames()) << r.out;
}

// The README's table of the command line names every registered command, in the order
// --help lists them, and no other.
TEST_F(Tools, ReadmeNamesEveryCommand) {
  std::istringstream readme(test::ReadFile(std::string(MBGEN_SOURCE_DIR) + "/README.md"));
  std::string line;
  // Runs to the heading or to the end of the file. If the heading or the fence below is missing,
  // the stream has failed, the later loops read nothing and the empty list fails the comparison.
  while (std::getline(readme, line) && line != "## The command line") {
  }
  while (std::getline(readme, line) && line != "```text") {
  }
  std::vector<std::string> named;
  while (std::getline(readme, line) && line != "```") {
    std::istringstream words(line);
    std::string program;
    std::string command;
    words >> program >> command;
    // Passes over lines that do not start with the program's name and those where an option
    // follows it, as in "mbgen --help".
    if (program != "mbgen" || command.empty() || command[0] == '-') continue;
    // Several usage lines in a row for one command count once. A command that comes back after
    // another one is added again, and so fails the comparison.
    if (named.empty() || named.back() != command) named.push_back(command);
  }
  EXPECT_EQ(named, RegisteredNames());
}

// The completion offers every format of the table of formats to --from (after text) and
// to --to, and no other.
TEST_F(Tools, CompletionOffersEveryFormat) {
  std::string names;
  // The space before each name lets the list follow "text" or the closing quote directly in the
  // two searches below.
  for (const Format& format : Formats()) names += std::string(" ") + format.name;
  const std::string completion =
      test::ReadFile(std::string(MBGEN_SOURCE_DIR) + "/src/cli/completion/mbgen");
  // The search runs from the option to the line feed after the last name, so an extra, missing or
  // reordered format breaks the match, and so does a change of indentation in the script.
  EXPECT_NE(completion.find("--from)\n      _mbgen_any_case \"$cur\" text" + names + "\n"),
            std::string::npos)
      << names;
  EXPECT_NE(completion.find("--to)\n      _mbgen_any_case \"$cur\"" + names + "\n"),
            std::string::npos)
      << names;
}

TEST_F(Tools, VerifySaysSoundOrListsEachProblemWithItsByte) {
  const std::string table = Table();
  Outcome r = Mbgen({"verify", table});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, table + ": sound: 4 entries, 2 keys, MaxCodes 1, 0 rules, small layout\n");

  std::string bytes = test::ReadFile(table);
  // Both fields are stored low byte first, so one byte is enough to change the value: HasRules
  // from 0 to 1 and EntryCount from 4 to 5.
  bytes[16] = 1;  // HasRules
  bytes[24] = 5;  // EntryCount
  const std::string bad = Write("bad.mb", bytes);
  // Two faults in one file show that verify goes on after the first problem, and that -q does not
  // silence the problems.
  r = Mbgen({"verify", "-q", bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "mbgen: " + bad +
                       ": byte 16: error: HasRules is 1, not 0 for RuleCount 0\n"
                       "mbgen: " +
                       bad +
                       ": byte 24: error: EntryCount is 5; the rows of the entry "
                       "section hold 4 records\n");

  // A file that cannot be opened has its own status, 3, apart from the 1 of a file that was read
  // and found unsound.
  r = Mbgen({"verify", (work / "none.mb").string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("error: cannot open"), std::string::npos) << r.err;
}

TEST_F(Tools, DumpWritesTheSourceThatCompilesBackIntoTheFile) {
  const std::string table = Table();
  const std::string dumped = (work / "d.txt").string();
  // The report goes to standard error even when the source goes to a file, since without -o
  // standard output carries the source itself.
  Outcome r = Mbgen({"dump", table, "-o", dumped});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "mbgen: " + table + ": the source of 4 entries -> " + dumped + "\n");
  const std::string again = (work / "d.mb").string();
  EXPECT_EQ(Mbgen({"compile", "-q", "--sorted", dumped, "-o", again}).status, 0);
  // Compared with EXPECT_TRUE because EXPECT_EQ would print both binary tables, each over 57,000
  // bytes, on a mismatch.
  EXPECT_TRUE(test::ReadFile(again) == test::ReadFile(table));

  r = Mbgen({"dump", table});
  EXPECT_EQ(r.status, 0);
  // The second code of a one-character word is its stored word-formation code: the a after 丁ab is
  // what lookup --char prints for 丁. The two-character word 万丈 has none.
  EXPECT_EQ(r.out,
            "Name=例\nMaxCodes=1\nUsedCodes=ab\nWildChar=z\nNumRules=0\n[Text]\n一a a\n丁ab a\n"
            "七b b\n万丈ba\n");

  std::string bytes = test::ReadFile(table);
  // The key c is not among UsedCodes=ab, so the table is no longer sound.
  bytes[57842 + 2] = 'c';  // the first entry's code
  r = Mbgen({"dump", Write("bad.mb", bytes), "-o", (work / "bad.txt").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error: the file is not sound (1 problem; mbgen verify lists them)"),
            std::string::npos)
      << r.err;
  // The refusal must come before the output file is created, or a failed dump would leave an empty
  // or partial source behind.
  EXPECT_FALSE(std::filesystem::exists(work / "bad.txt"));
}

TEST_F(Tools, LookupPrintsWordAndCodeInFileOrder) {
  const std::string table = Table();
  // With --prefix a code stands for all codes it begins: a finds a and ab, b finds b and ba.
  Outcome r = Mbgen({"lookup", table, "a", "b", "--prefix"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "一\ta\n丁\tab\n七\tb\n万丈\tba\n");
  // z is the table's WildChar and stands for any key, so zb fits ab but neither the one-key b nor
  // ba.
  r = Mbgen({"lookup", table, "zb"});
  EXPECT_EQ(r.out, "丁\tab\n");

  // A code without an entry does not spoil the others: ab is still printed, aa is named on
  // standard error, and the status becomes 2.
  r = Mbgen({"lookup", table, "ab", "aa"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "丁\tab\n");
  EXPECT_EQ(r.err, "mbgen: " + table + ": no entry has the code aa\n");

  // --char asks for the word-formation code, so 丁 gives a and not its entry's code ab. 万 occurs
  // only inside 万丈, and a longer word stores no such code for its characters.
  r = Mbgen({"lookup", table, "--char", "丁", "--char", "万"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "丁\ta\n");
  EXPECT_EQ(r.err, "mbgen: " + table + ": 万 has no word-formation code stored\n");

  // A table with neither a code nor --char is a usage error, with a status of its own.
  EXPECT_EQ(Mbgen({"lookup", table}).status, 64);
}

TEST_F(Tools, CheckLinesReportsInCompilerStyle) {
  const std::string source =
      Source("s.txt", {u"Name=例", u"MaxCodes=4", u"UsedCodes=abc", u"WildChar=z", u"NumRules=0",
                       u"[Text]", u"一a", u"中国 ab", u"中x", u"一a"});
  Outcome r = Mbgen({"check", "-q", "--lines", source});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "mbgen: " + source +
          ":8: warning: the line is dropped: a space stands before the code\n"
          "mbgen: " +
          source +
          ":9: error: the code 'x' begins with 'x', which is not a key "
          "(码表中的码元越界 addr1); the compiler stops at this line and files nothing after it\n"
          "mbgen: " +
          source + ":10: warning: the entry '一' 'a' repeats line 7\n");

  const std::string clean = Source("c.txt", {u"Name=例", u"MaxCodes=4", u"UsedCodes=abc",
                                             u"WildChar=z", u"NumRules=0", u"[Text]", u"一a"});
  // Run without -q, because the summary with the counts is what is checked here.
  r = Mbgen({"check", "--lines", clean});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("text block   0 warnings, 0 errors"), std::string::npos) << r.out;
  // Without --lines the text block is not read.
  EXPECT_EQ(Mbgen({"check", "-q", source}).status, 0);

  // A line feed inside a line: the warning names the command that writes CR LF.
  const std::string lineFeed = Source("f.txt", {u"Name=例", u"MaxCodes=4", u"UsedCodes=abc",
                                                u"WildChar=z", u"NumRules=0", u"[Text]", u"一a\n"});
  // One stray line feed gives two warnings: one for the line, and one because the line feed lands
  // in the code, where it is the second unit after a.
  r = Mbgen({"check", "-q", "--lines", lineFeed});
  EXPECT_EQ(r.err, "mbgen: " + lineFeed +
                       ":7: warning: the line holds a line feed that does not end it: a line ends "
                       "with CR LF, and lines that end with LF alone run together (mbgen import "
                       "converts them)\n"
                       "mbgen: " +
                       lineFeed +
                       ":7: warning: the second unit of the code 'a\\u000A', '\\u000A', is not a "
                       "key: the entry is filed without a second key\n");

  // A control character in a word: the warning names the command that drops such words.
  const std::string control = Source("k.txt", {u"Name=例", u"MaxCodes=4", u"UsedCodes=abc",
                                               u"WildChar=z", u"NumRules=0", u"[Text]",
                                               u"一\x1B"
                                               u"a"});
  // The literal above is split after \x1B because a hex escape takes in every hex digit that
  // follows, and the a of the code is one. Warnings alone leave the status at 0.
  r = Mbgen({"check", "-q", "--lines", control});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "mbgen: " + control +
                       ":7: warning: the line holds the control character '\\u001B': the table "
                       "keeps it, and no framework shows it as a character (mbgen import drops "
                       "such words)\n");
}

// The lines of a text that hold `words`.
std::size_t LinesWith(const std::string& text, const std::string& words) {
  // Counts lines, not occurrences: a line that holds the words twice adds one.
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a line feed still counts; the step to end + 1 then passes the end of the
    // text and stops the loop.
    if (end == std::string::npos) end = text.size();
    if (text.substr(at, end - at).find(words) != std::string::npos) ++count;
    at = end + 1;
  }
  return count;
}

// The messages of standard error that name a line of `file`: "mbgen: FILE:LINE: ...".
std::size_t LinesNamed(const std::string& text, const std::string& file) {
  const std::string head = "mbgen: " + file + ":";
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(head, at)) != std::string::npos; at += head.size()) {
    // The digit tells a message about a line, "FILE:9: ...", from one about the whole file, "FILE:
    // warning: ...", where a space follows the colon.
    if (at + head.size() < text.size() && std::isdigit(text[at + head.size()])) ++count;
  }
  return count;
}

// A source with a fault on every line names the first five of each kind and counts the
// rest in one line a kind; the exit status and the counts of the summary are those of all.
TEST_F(Tools, CheckLinesNamesFiveOfEachKindAndCountsTheRest) {
  struct Case {
    std::size_t each;    // lines without a code, and as many repeated entries
    std::size_t errors;  // lines with a key error
    int status;
  };
  const std::string noCode = "warning: the line is dropped: it has no code";
  const std::string repeats = "warning: the entry '一' 'a' repeats line 7";
  const std::string keyError = "error: the code 'x' begins with 'x', which is not a key";
  // The cases lie around the limit of five: 5 leaves nothing to count, 6 leaves one and needs the
  // singular, 7 errors leave two, and 10000 warnings without an error still end with status 0.
  for (const Case& c : {Case{10000, 0, 0}, Case{5, 7, 2}, Case{6, 5, 2}}) {
    std::vector<std::u16string> lines = {u"Name=例",    u"MaxCodes=4", u"UsedCodes=abc",
                                         u"WildChar=z", u"NumRules=0", u"[Text]",
                                         u"一a"};
    for (std::size_t i = 0; i < c.each; ++i) lines.insert(lines.end(), {u"中", u"一a"});
    // x is not in UsedCodes=abc, so each of these lines is a key error.
    for (std::size_t i = 0; i < c.errors; ++i) lines.emplace_back(u"中x");
    std::u16string text(1, kByteOrderMark);
    for (const std::u16string& line : lines) text += line + u"\r\n";
    const std::string source = Write("many.txt", test::BytesOf(text));
    const Outcome r = Mbgen({"check", "--lines", source});
    const std::string shown = std::to_string(c.each) + " of each, " + std::to_string(c.errors);
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_NE(r.out.find("text block   " + std::to_string(2 * c.each) + " warnings, " +
                         std::to_string(c.errors) + (c.errors == 1 ? " error" : " errors")),
              std::string::npos)
        << r.out;
    // Named: five of each kind, each with its line.
    EXPECT_EQ(LinesNamed(r.err, source), 10 + std::min<std::size_t>(c.errors, 5)) << shown;
    for (const std::string& kind : {noCode, repeats}) {
      // The line that counts the rest quotes the message after a parenthesis, without "warning: "
      // before it, so it does not match here and the count stays at five.
      EXPECT_EQ(LinesWith(r.err, kind), 5u) << shown << "\n" << r.err;
      // Unsigned, so a case with fewer than 5 of each would wrap to a huge number.
      const std::size_t more = c.each - 5;
      // substr(9) cuts "warning: " from the kind. For 10000 the line reads "9995 more warnings of
      // the kind of the first 5 (the line is dropped: ...".
      EXPECT_EQ(LinesWith(r.err, "mbgen: " + source + ": warning: " + std::to_string(more) +
                                     (more == 1 ? " more warning " : " more warnings ") +
                                     "of the kind of the first 5 (" + kind.substr(9)),
                more == 0 ? 0u : 1u)
          << shown << "\n"
          << r.err;
    }
    EXPECT_EQ(LinesWith(r.err, keyError), std::min<std::size_t>(c.errors, 5)) << shown;
    // substr(7) cuts "error: ". The text has the plural alone, so a case with exactly 6 errors
    // would need the singular as well.
    EXPECT_EQ(LinesWith(r.err, "more errors of the kind of the first 5 (" + keyError.substr(7)),
              c.errors > 5 ? 1u : 0u)
        << shown << "\n"
        << r.err;
  }
  // --json is for programs: it lists every finding.
  std::vector<std::u16string> lines = {u"Name=例",    u"MaxCodes=4", u"UsedCodes=abc",
                                       u"WildChar=z", u"NumRules=0", u"[Text]"};
  // Twenty findings of one kind, well over the five that the plain output names.
  for (int i = 0; i < 20; ++i) lines.emplace_back(u"中");
  std::u16string text(1, kByteOrderMark);
  for (const std::u16string& line : lines) text += line + u"\r\n";
  const Outcome json = Mbgen({"check", "--json", "--lines", Write("j.txt", test::BytesOf(text))});
  EXPECT_EQ(json.status, 0);
  std::size_t listed = 0;
  // Counts occurrences rather than lines, so the result does not depend on how the JSON is broken
  // into lines.
  for (std::size_t at = 0; (at = json.out.find("it has no code", at)) != std::string::npos; ++at) {
    ++listed;
  }
  EXPECT_EQ(listed, 20u) << json.out;
}

TEST_F(Tools, ImportMakesASourceOfUtf8AndRefusesInvalidText) {
  const std::u16string units =
      test::SourceText({u"Name=例", u"MaxCodes=4", u"UsedCodes=abc", u"WildChar=z", u"NumRules=0",
                        u"[Text]", u"一a", u"丁ab"});
  // substr(1) drops the UTF-16 byte-order mark, as the UTF-8 one is put in front by hand.
  const std::string utf8 = Write("u.txt", "\xEF\xBB\xBF" + Utf8FromUtf16(units.substr(1)));
  const std::string source = (work / "s.txt").string();

  // A UTF-8 source is rejected, and the message names the way out.
  Outcome r = Mbgen({"check", utf8});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("格式错误"), std::string::npos) << r.err;
  // The advice holds the user's own path, so the command can be used with just the target's name
  // changed.
  EXPECT_NE(r.err.find("'mbgen import " + utf8 + " -o SOURCE.txt'"), std::string::npos) << r.err;
  EXPECT_NE(Mbgen({"compile", utf8}).err.find("mbgen import"), std::string::npos);

  r = Mbgen({"import", utf8, "-o", source});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The input already ends its lines with CR LF, hence 0 converted.
  EXPECT_EQ(r.err, "mbgen: " + utf8 + ": UTF-8 with byte-order mark, 0 line ends converted -> " +
                       source + "\n");
  // The import must give back the very bytes of the UTF-16 source that the UTF-8 text was made
  // from, byte-order mark included.
  EXPECT_TRUE(test::ReadFile(source) == test::BytesOf(units));
  EXPECT_EQ(Mbgen({"check", "-q", source}).status, 0);

  const std::string invalid = Write("bad.txt", "Name=x\nab\xC3(cd\n");
  const std::string target = (work / "never.txt").string();
  r = Mbgen({"import", invalid, "-o", target});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mbgen: " + invalid +
                       ":2: error: invalid UTF-8 at byte 9 (0xC3); nothing "
                       "was written\n");
  // The valid first line must not reach the disk either: a refused import leaves no target file.
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace mbgen
