// The command line's conventions as a user meets them: usage errors in our words, "-" for
// standard input and output, no source or table written to a terminal, --json, and import
// --encoding. Golden standard output, standard error and exit status of the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/Utf16.h"
#include "cli/Commands.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/Terminal.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using Json = nlohmann::json;
using namespace std::string_literals;
using Outcome = test::RunResult;

// Fails for each command mbgen registers that no run of `runs` gives (its first word),
// so that a new command cannot go without the check that `what` names.
void ExpectEveryCommandIn(const std::vector<std::vector<std::string>>& runs, const char* what) {
  // The list comes from the program's own registry, linked into the test, so a newly registered
  // command joins this check by itself. The test goes on after a miss, and one run names each
  // command that lacks a case.
  for (const cli::CommandEntry& entry : cli::RegisteredCommands()) {
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                            [&](const std::vector<std::string>& args) {
                              // The test for emptiness comes first because args[0] of an empty
                              // vector is undefined. A run that begins with an option, such as
                              // --help, simply matches no command.
                              return !args.empty() && args[0] == entry.name;
                            }))
        << entry.name << " has no case of " << what;
  }
}

// gtest builds a new fixture for each test, so each one starts with two empty folders. Most tests
// call Table() or Write() first, run the built program through Mbgen() or MbgenWithInput(), and
// compare status, output and errors with literal text; the JSON tests parse the output with
// Parsed() instead.
class Conventions : public ::testing::Test {
 protected:
  // The empty second argument of RunMbgen is the prefix, the words put before the program, which
  // the progress test uses to run it under env. A default Redirect names no file for any stream,
  // and what the program prints comes back in the Outcome.
  Outcome Mbgen(const std::vector<std::string>& args, const test::Redirect& redirect = {}) {
    return test::RunMbgen(args, {}, redirect);
  }
  // A run whose standard input holds `input`.
  Outcome MbgenWithInput(const std::vector<std::string>& args, const std::string& input) {
    // Each call overwrites the same file. That is fine because the run is over, with its status
    // known, when Mbgen returns.
    const std::string path = (inputs / "stdin").string();
    test::WriteFile(path, input);
    // The members of Redirect go in the order input, output, error. An empty string keeps that
    // stream captured, so r.out and r.err still hold what the program printed.
    return Mbgen(args, {path, "", ""});
  }
  // Returns the full path for use as an argument. A second call with the same name replaces the
  // file, which the loops over "bad.txt" and "document.json" rely on.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (work / name).string();
    test::WriteFile(path, bytes);
    return path;
  }
  // The entries suit several later checks: the codes a, b and ba are found, aa is not, and 万
  // occurs just inside the word 万丈. Changing a line here shifts the numbers expected from check,
  // verify and lookup.
  static std::u16string Example() {
    return test::SourceText({u"Name=例", u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z",
                             u"NumRules=0", u"[Text]", u"一a", u"丁ab", u"七b", u"万丈ba"});
  }
  // The worked example, compiled by the program.
  std::string Table() {
    // Leaves two files in the work folder, t.txt and, as no -o is given, t.mb beside it. Tests
    // that call Table() later use t.txt by name too, so both names are part of what this method
    // promises.
    const std::string source = Write("t.txt", test::BytesOf(Example()));
    // This is EXPECT and not ASSERT because gtest's ASSERT macros return without a value and
    // cannot stand in a method that returns a string.
    EXPECT_EQ(Mbgen({"compile", "-q", source}).status, 0);
    return (work / "t.mb").string();
  }
  // Turns output that is not JSON into a test failure that shows the text, and returns a null
  // value. The parser also rejects text after the document, so a stray line before or after it
  // fails here too.
  static Json Parsed(const Outcome& r) {
    try {
      return Json::parse(r.out);
    } catch (const Json::exception& e) {
      ADD_FAILURE() << "not one JSON document: " << e.what() << "\n" << r.out;
      return nullptr;
    }
  }

  test::TempDir work;
  // Holds the file that stands in for standard input, apart from the work folder, so that a
  // listing of that folder has no file the test did not put there by name.
  test::TempDir inputs;
};

// Each case must end with status 64, exactly one message on standard error and nothing on standard
// output. Status 64 also tells these cases apart from an input that cannot be opened, which exits
// with 3.
TEST_F(Conventions, UsageErrorsAreOneLineInOurWords) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Compiled before the cases because some of them need a real table, so that the fault in the
  // options is the one reported. Its two files, t.mb and t.txt, are all that the folder may hold
  // at the end.
  const std::string table = Table();
  // The messages name an option in a fixed form: without the value it was given, so --bogus=3 is
  // reported as '--bogus', and by its long name when a value is missing or wrong, so -o is
  // reported as --output and -j as --jobs.
  const std::vector<Case> cases{
      {{}, "mbgen: error: no command given; see 'mbgen --help'\n"},
      {{"frobnicate"}, "mbgen: error: unknown command 'frobnicate'; see 'mbgen --help'\n"},
      {{"--bogus", "compile", "t.txt"},
       "mbgen: error: unknown option '--bogus'; see 'mbgen --help'\n"},
      {{"compile"}, "mbgen: error: 'compile' needs SOURCE; see 'mbgen compile --help'\n"},
      {{"compile", "t.txt", "--no-such-option"},
       "mbgen: error: 'compile' has no option '--no-such-option'; see 'mbgen compile --help'\n"},
      {{"check", "t.txt", "--lines=yes", "--bogus=3"},
       "mbgen: error: 'check' has no option '--bogus'; see 'mbgen check --help'\n"},
      {{"verify", "-x", "t.mb"},
       "mbgen: error: 'verify' has no option '-x'; see 'mbgen verify --help'\n"},
      {{"compile", "t.txt", "-o"},
       "mbgen: error: option --output needs a value; see 'mbgen compile --help'\n"},
      {{"compile", "a.txt", "b.txt"},
       "mbgen: error: unexpected argument 'b.txt' for 'compile'; see 'mbgen compile --help'\n"},
      {{"dump", "t.mb", "check"},
       "mbgen: error: unexpected argument 'check' for 'dump'; see 'mbgen dump --help'\n"},
      {{"compile", "t.txt", "-o", "-"},
       "mbgen: error: a table is written to a file, not to standard output: give -o FILE; see "
       "'mbgen compile --help'\n"},
      {{"compile", "-"},
       "mbgen: error: a source read from standard input has no folder to put its table beside: "
       "give -o FILE; see 'mbgen compile --help'\n"},
      {{"lookup", table},  // standard input is empty: no code there either
       "mbgen: error: no CODE given, on the command line or on standard input; see 'mbgen lookup "
       "--help'\n"},
      {{"import", table, "--encoding", "NO-SUCH"},
       "mbgen: error: unknown encoding 'NO-SUCH' (the C library's iconv knows GBK and GB18030, "
       "for example); see 'mbgen import --help'\n"},
      // A word that begins with '-' and is no option is named as one, before any argument
      // that is missing.
      {{"compile", "-dash.txt"},
       "mbgen: error: 'compile' has no option '-dash.txt' (a file named so: give -- before it); "
       "see 'mbgen compile --help'\n"},
      {{"lookup", table, "-b"},
       "mbgen: error: 'lookup' has no option '-b'; see 'mbgen lookup --help'\n"},
      // An empty value is never taken for the default.
      {{"compile", "t.txt", "-o", ""},
       "mbgen: error: option --output needs a value, not an empty one; see 'mbgen compile "
       "--help'\n"},
      {{"import", "t.txt", "--encoding", ""},
       "mbgen: error: option --encoding needs a value, not an empty one; see 'mbgen import "
       "--help'\n"},
      {{"lookup", table, "--prefix", ""},
       "mbgen: error: CODE is empty; see 'mbgen lookup --help'\n"},
      {{"lookup", table, "--char", ""},
       "mbgen: error: option --char needs a value, not an empty one; see 'mbgen lookup --help'\n"},
      {{"compile", ""}, "mbgen: error: SOURCE is empty; see 'mbgen compile --help'\n"},
      {{"compile", "t.txt", "-q", "-v"},
       "mbgen: error: -q prints less and -v more: give one of them; see 'mbgen compile --help'\n"},
      {{"compile", "t.txt", "-j", "abc"},
       "mbgen: error: option --jobs takes a number of threads, a whole number from 1 to 1024, "
       "not 'abc'; see 'mbgen compile --help'\n"},
      {{"export", "--to", "yaml", table},
       "mbgen: error: option --to takes one of rime, ibus, libime, not 'yaml'; see 'mbgen export "
       "--help'\n"},
      {{"help", "frobnicate"}, "mbgen: error: unknown command 'frobnicate'; see 'mbgen --help'\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Mbgen(c.args);
    EXPECT_EQ(r.status, 64) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // A refused command line leaves no file behind: the folder still holds just what Table() put
  // there, although several cases ask for a compile.
  EXPECT_EQ(work.names(), (std::vector<std::string>{"t.mb", "t.txt"}));
}

TEST_F(Conventions, NoSourceOrTableGoesToATerminal) {
  struct Case {
    std::vector<std::string> args;
    // Chooses which one stream is the terminal; the other one and standard error stay as Mbgen
    // sets them up by default.
    bool inputIsTerminal;  // else standard output is
    int status;
    std::string err;  // after "mbgen: "
  };
  const std::string table = Table();
  const std::string text = Write("u.txt", "Name=x\n");
  // The common end of the refusals. It begins with a blank and ends with the line end because it
  // is appended directly to the words for what was refused.
  const std::string refused =
      " is not text for a terminal: give -o FILE or redirect standard output\n";
  // The two dump cases mark the border: with -o - it would print a source and is refused, while
  // without -o it prints a listing and exits with 0 on the same terminal.
  const std::vector<Case> cases{
      {{"dump", table, "-o", "-"}, false, 64, table + ": error: the source" + refused},
      {{"import", text}, false, 64, text + ": error: the source (UTF-16 text)" + refused},
      {{"import", text, "-o", "-"},
       false,
       64,
       text + ": error: the source (UTF-16 text)" + refused},
      // Asked before reading: a terminal on standard input is not waited on.
      {{"import", "-"}, false, 64, "<stdin>: error: the source (UTF-16 text)" + refused},
      {{"lookup", table},
       true,
       64,
       "error: give a CODE (or codes on standard input) or --char X; see 'mbgen lookup --help'\n"},
      {{"dump", table}, false, 0, ""},  // the listing is text, for reading
  };
  for (const Case& c : cases) {
    // A new terminal for each case, alive until the run has ended, so nothing left in it by one
    // case can reach the next.
    test::Terminal terminal;
    // The conditional below yields one of the two members itself, so the assignment sets that
    // stream and leaves the other empty.
    test::Redirect redirect;
    (c.inputIsTerminal ? redirect.input : redirect.output) = terminal.path();
    const Outcome r = Mbgen(c.args, redirect);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    // The prefix is added just where an error is expected; for the listing, standard error must be
    // empty.
    EXPECT_EQ(r.err, c.err.empty() ? "" : "mbgen: " + c.err);
  }
}

// "--" ends the options: what follows is an argument, even where it begins with '-'.
TEST_F(Conventions, DoubleDashEndsTheOptions) {
  const std::string table = Table();
  // The same words without "--" are a usage error with status 64. Here -b is a code that the table
  // does not have, which is status 2.
  Outcome r = Mbgen({"lookup", table, "--", "-b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mbgen: " + table + ": no entry has the code -b\n");
  // After "--" even a real option's name is a code, so --prefix does not widen the search for a.
  // What was found is still printed, although one missing code makes the status 2.
  r = Mbgen({"lookup", table, "a", "--", "--prefix"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "一\ta\n");
  EXPECT_EQ(r.err, "mbgen: " + table + ": no entry has the code --prefix\n");
  // An option before the "--" still counts, and the table after it is still taken as the argument.
  r = Mbgen({"verify", "-q", "--", table});
  EXPECT_EQ(r.status, 0) << r.err;
  // Status 3 instead of 64 shows that the name got past the option parser and as far as opening
  // the file.
  r = Mbgen({"compile", "--", "-dash.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "mbgen: -dash.txt: error: cannot open: No such file or directory\n");
}

// mbgen help COMMAND is COMMAND --help; no help shows the parser's own words.
TEST_F(Conventions, HelpOfEachCommandListsItsStatusesInOurWords) {
  // Goes through the registry and not through a fixed list, so the help of a new command is held
  // to the same rules without a change here.
  for (const cli::CommandEntry& entry : cli::RegisteredCommands()) {
    const std::string command(entry.name);
    const Outcome r = Mbgen({"help", command});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_EQ(r.out, Mbgen({command, "--help"}).out) << command;
    EXPECT_NE(r.out.find("Usage: mbgen " + command + " "), std::string::npos) << r.out;
    // Type names, marks and a number range in the parser's notation; our help has to say such
    // things in sentences.
    for (const char* internal : {"REQUIRED", "TEXT", "UINT", "[1 - 1024]", ":{"}) {
      EXPECT_EQ(r.out.find(internal), std::string::npos) << command << ": " << internal;
    }
    // diff tells its outcome as diff(1) does.
    if (command == "diff") {
      // Its statuses mean something else, so the sentence is checked whole and the loop moves on
      // before the search for the common footer, which diff does not have.
      EXPECT_NE(r.out.find("Exit status, as diff's: 0 the same; 1 different; 2 trouble"),
                std::string::npos)
          << r.out;
      continue;
    }
    // Cuts the help down to its footer, so that a number elsewhere in the text cannot satisfy the
    // checks below. Without a footer, find gives npos and substr throws, which gtest reports as a
    // failure.
    std::string footer = r.out.substr(r.out.find("Exit status: 0 "));
    // The footer is wrapped, and a line may break between the semicolon and the number or after
    // the number. With blanks for line ends, ";\n3 " is found as "; 3 ".
    std::replace(footer.begin(), footer.end(), '\n', ' ');
    // The 0 is already proven by the search for the footer. Status 2 is not asked for here, so a
    // command may leave it out.
    for (const char* status : {"; 1 ", "; 3 ", "; 64 "}) {
      EXPECT_NE(footer.find(status), std::string::npos) << command << " leaves out" << status;
    }
  }
  EXPECT_EQ(Mbgen({"help"}).out, Mbgen({"--help"}).out);
  EXPECT_NE(Mbgen({"--help"}).out.find("'mbgen help COMMAND'"), std::string::npos);
}

// An input that cannot be opened is the same failure in every command, said alike.
TEST_F(Conventions, EachKindOfFailureHasOneStatusInEveryCommand) {
  const std::string table = Table();
  const std::string source = Write("s.txt", test::BytesOf(test::SourceExample()));
  const std::string missing = (work / "none").string();
  const std::string phrases = Write("p.txt", "甲乙\n");
  // Has no line end because it is compared with the first line of standard error, cut before its
  // '\n'.
  const std::string cannotOpen =
      "mbgen: " + missing + ": error: cannot open: No such file or directory";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the first line of standard error
  };
  // Commands that take two files, encode, stats and diff, have a case for a missing file in either
  // place, since a failure in the second must read the same as one in the first.
  const std::vector<Case> cases{
      {{"compile", missing}, 3, cannotOpen},
      {{"check", missing}, 3, cannotOpen},
      {{"check", "--lines", missing}, 3, cannotOpen},
      {{"verify", missing}, 3, cannotOpen},
      {{"dump", missing}, 3, cannotOpen},
      {{"lookup", missing, "a"}, 3, cannotOpen},
      {{"import", missing, "-o", (work / "o.txt").string()}, 3, cannotOpen},
      {{"import", "--from", "libime", missing, "-o", (work / "o.txt").string()}, 3, cannotOpen},
      {{"export", "--to", "rime", missing}, 3, cannotOpen},
      {{"encode", missing, phrases}, 3, cannotOpen},
      {{"encode", source, missing}, 3, cannotOpen},
      {{"stats", missing}, 3, cannotOpen},
      {{"stats", table, missing}, 3, cannotOpen},
      // diff tells it as its trouble, 2.
      {{"diff", missing, table}, 2, cannotOpen},
      {{"diff", table, missing}, 2, cannotOpen},
      // An output that is an input is a command line that cannot be run.
      {{"dump", table, "-o", table},
       64,
       "mbgen: " + table + ": error: the output " + table +
           " is the input itself; nothing was written"},
      {{"compile", source, "-o", source},
       64,
       "mbgen: " + source + ": error: the output " + source +
           " is the input itself; nothing was written"},
  };
  for (const Case& c : cases) {
    const Outcome r = Mbgen(c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    // Without a line end, find gives npos and substr takes the whole text, so an empty or
    // unfinished message is compared as it is. Lines after the first are free to differ between
    // commands.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << testing::PrintToString(c.args);
  }
  // Collects the arguments of the cases so that the coverage check works from what was really run
  // and not from a second list.
  std::vector<std::vector<std::string>> runs;
  for (const Case& c : cases) runs.push_back(c.args);
  ExpectEveryCommandIn(runs, "an input that cannot be opened");
  // Two of the cases would import into this file. An input that cannot be opened must not leave an
  // empty output behind.
  EXPECT_FALSE(std::filesystem::exists(work / "o.txt"));
}

// Standard output on a full device: every command says so and exits 3, whether its output
// is a line or more than a buffer holds, and no summary claims what was not written.
TEST_F(Conventions, AWriteErrorOnStandardOutputIsSaidAndExitsThree) {
  // Also leaves t.txt in the folder, which the check command below reads.
  const std::string table = Table();
  std::u16string large =
      test::SourceText({u"Name=大", u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
                        u"WildChar=z", u"NumRules=1", u"ce2=p11+p12+p21+p22", u"[Text]"});
  std::string phraseLines;
  // Builds 3000 entries, one for each character from U+4E00 on, so that the listing, the JSON and
  // the exports of this table are long, while those of the small table take a few lines.
  for (char16_t i = 0; i < 3000; ++i) {
    const char16_t character = static_cast<char16_t>(0x4E00 + i);
    large += character;
    // Spells i as four base-16 digits, lowest first, with the letters a to p. For i = 300, which
    // is 0x12C, the digits C, 2, 1, 0 give "mcba" for U+4F2C. Four digits hold any i below 65536,
    // so no two entries share a code, and the wildcard z never occurs.
    for (int k = 0; k < 4; ++k) large += static_cast<char16_t>(u'a' + (i >> (k * 4)) % 16);
    large += u"\r\n";
    // Each odd i adds one phrase made of the character before and this one, so i = 1 gives U+4E00
    // U+4E01 and the loop gives 1500 phrases. Both characters have an entry by then. The phrase
    // file is UTF-8, unlike the source.
    if (i % 2 == 1)
      phraseLines +=
          Utf8FromUtf16(std::u16string{static_cast<char16_t>(character - 1), character}) + "\n";
  }
  const std::string largeSource = Write("large.txt", test::BytesOf(large));
  // An ASSERT, because the dump, lookup, export and diff runs below need this table and would
  // otherwise fail for another reason than the one tested.
  ASSERT_EQ(Mbgen({"compile", "-q", largeSource}).status, 0);
  const std::string largeTable = (work / "large.mb").string();
  const std::string phrases = Write("p.txt", phraseLines);
  const std::string text = Write("u.txt", "Name=x\n");
  // Short and long outputs are mixed on purpose. A short one can sit in a buffer until the program
  // flushes it at the end, so its error shows up late; a long one meets the error while there is
  // still more to print. Both ways have to end in the same message and status.
  const std::vector<std::vector<std::string>> commands{
      {"--help"},
      {"--version"},
      {"help", "lookup"},
      {"compile", "--help"},
      {"compile", largeSource, "-o", (work / "again.mb").string()},
      {"check", (work / "t.txt").string()},
      {"check", "--json", largeSource},
      {"verify", table},
      {"verify", "--json", table},
      {"dump", table},
      {"dump", largeTable},
      {"dump", largeTable, "-o", "-"},
      {"lookup", table, "a"},
      {"lookup", "--json", largeTable, "a", "--prefix"},
      {"import", text},
      {"export", "--to", "rime", table},
      {"export", "--to", "libime", largeTable},
      {"encode", largeSource, phrases},
      {"stats", table},
  };
  for (const std::vector<std::string>& args : commands) {
    // On Linux a write to /dev/full fails with ENOSPC, "No space left on device", which gives a
    // full disk without filling one. Standard error stays captured.
    const Outcome r = Mbgen(args, {"/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 3) << testing::PrintToString(args);
    // Takes the text from the message to the end, so other lines may come before it but none after
    // it. If the message is missing, substr throws and the test fails.
    EXPECT_EQ(r.err.substr(r.err.find("mbgen: write error")),
              "mbgen: write error: No space left on device\n")
        << testing::PrintToString(args) << r.err;
    // Words from the summaries of commands that finished their work, such as the "->" of an
    // import. None may appear once the output has failed.
    for (const char* claim : {"written", "coded", " -> "}) {
      EXPECT_EQ(r.err.find(claim), std::string::npos) << testing::PrintToString(args) << r.err;
    }
  }
  // diff says the same, and tells it as its trouble, 2.
  const std::vector<std::vector<std::string>> diffs{{"diff", table, largeTable},
                                                    {"diff", "--stat", table, largeTable}};
  for (const std::vector<std::string>& args : diffs) {
    const Outcome r = Mbgen(args, {"/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    // Looks for the message anywhere in standard error, while the loop above also requires it to
    // come last.
    EXPECT_NE(r.err.find("mbgen: write error: No space left on device\n"), std::string::npos)
        << r.err;
  }
  // Joins both lists, because diff has its own status and so its own loop, yet still counts as a
  // command that was covered.
  std::vector<std::vector<std::string>> runs = commands;
  runs.insert(runs.end(), diffs.begin(), diffs.end());
  ExpectEveryCommandIn(runs, "a write error on standard output");
  // Nothing for standard output: nothing fails.
  const Outcome r =
      Mbgen({"import", text, "-o", (work / "s.txt").string()}, {"/dev/null", "/dev/full", ""});
  // Standard output is still the full device here, but the source goes to a file, so the run must
  // succeed. The failure comes from writing and not from the device being there.
  EXPECT_EQ(r.status, 0) << r.err;
}

// The progress on a terminal that takes no escape sequences (TERM=dumb, none at all, or a
// NO_COLOR environment) is drawn with carriage returns and blanks alone.
TEST_F(Conventions, ProgressOnATerminalWithoutEscapesHasNone) {
  const std::string source = Write("t.txt", test::BytesOf(Example()));
  struct Case {
    // Arguments for env, either a setting or an option with its operand, which is why "-u" and
    // "TERM" are two strings.
    std::vector<std::string> environment;
    bool escapes;
  };
  // The last two cases differ just in the value: NO_COLOR=1 turns the escapes off, while an empty
  // NO_COLOR counts as not set and leaves them on.
  const std::vector<Case> cases{
      {{"TERM=xterm"}, true},
      {{"TERM=dumb"}, false},
      {{"-u", "TERM"}, false},
      {{"TERM=xterm", "NO_COLOR=1"}, false},
      {{"TERM=xterm", "NO_COLOR="}, true},
  };
  for (const Case& c : cases) {
    test::Terminal terminal;
    // env changes the environment and then runs the program in its place, so the environment of
    // the test process, and with it the other tests, stays untouched.
    std::vector<std::string> prefix{"/usr/bin/env"};
    prefix.insert(prefix.end(), c.environment.begin(), c.environment.end());
    const Outcome r =
        test::RunMbgen({"compile", source}, prefix, {"/dev/null", "", terminal.path()});
    EXPECT_EQ(r.status, 0) << testing::PrintToString(c.environment);
    // Read after the run has ended, so the text includes the clearing of the line at the end.
    const std::string shown = terminal.Drain();
    // Whatever was drawn, the bar's line is cleared at the end.
    EXPECT_NE(shown.find('\r'), std::string::npos) << testing::PrintToString(c.environment);
    // Compares two truth values, so the test fails both when escapes appear where none are allowed
    // and when they are missing on a terminal that takes them.
    EXPECT_EQ(shown.find('\x1B') != std::string::npos, c.escapes)
        << testing::PrintToString(c.environment) << testing::PrintToString(shown);
  }
}

// A file that a command does not take is named for what it is, with the command that
// takes it; nothing of a binary file is printed.
TEST_F(Conventions, AFileOfAnotherKindIsNamedWithTheCommandThatTakesIt) {
  const std::string table = Table();
  const std::string source = (work / "t.txt").string();
  const std::string text = Write("u.txt", "Name=测试\nMaxCodes=4\n");
  // The same name as in u.txt, but in GBK. These bytes are not valid UTF-8, which lets the program
  // suggest --encoding GBK in its advice.
  const std::string gbk = Write("g.txt", "Name=\xB2\xE2\xCA\xD4\nMaxCodes=4\n");
  const std::string marked = Write("m.txt", "\xEF\xBB\xBFName=\xE6\xB5\x8B\n");
  // The s suffix makes a std::string with its length, so the NUL bytes stay in; as a plain C
  // string the data would end at the first one. The bytes at the end would clear a terminal's
  // screen if a message printed them.
  const std::string picture = Write("p.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x1B[2J"s);
  std::filesystem::create_directory(work / "folder");
  const std::string folder = (work / "folder").string();
  // Stops just before the arguments of the suggested command, because the GBK case puts --encoding
  // GBK there, ahead of the path.
  const std::string asText = "error: the file is a text, not a code table: 'mbgen import ";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // all of standard error, after "mbgen: "
  };
  // The advice has to be a command the user can copy, so the real path is part of it. It also
  // depends on the command: export takes a source as well as a table, so its advice ends with the
  // import and has no compile step. In the last case "Name=" fills bytes 0 to 4, so the first bad
  // byte is byte 5, 0xB2.
  const std::vector<Case> cases{
      {{"dump", text},
       1,
       text + ": " + asText + text +
           " -o SOURCE.txt' writes it as a source, and "
           "'mbgen compile SOURCE.txt' makes its table"},
      {{"lookup", gbk, "a"},
       1,
       gbk + ": " + asText + "--encoding GBK " + gbk +
           " -o SOURCE.txt' writes it as a source, and 'mbgen compile "
           "SOURCE.txt' makes its table"},
      {{"export", "--to", "rime", text},
       1,
       text + ": error: the file is a text, not a source or code table: 'mbgen import " + text +
           " -o SOURCE.txt' writes it as a source, which this command takes"},
      {{"dump", source},
       1,
       source + ": error: the file is a source, not a code table: 'mbgen compile " + source +
           "' makes its table"},
      {{"lookup", picture, "a"},
       1,
       picture +
           ": error: the file is no code table, and no text at all: it looks like binary data"},
      {{"verify", folder}, 3, folder + ": error: is a folder, not a file"},
      {{"dump", folder}, 3, folder + ": error: is a folder, not a file"},
      // The arguments the other way round.
      {{"encode", source, table},
       1,
       table + ": error: PHRASES is no text: it looks like a code table of mbgen (.mb): TABLE "
               "comes first, then PHRASES"},
      {{"import", "--encoding", "GBK", marked, "-o", (work / "o.txt").string()},
       1,
       marked + ":1: error: the text begins with the byte-order mark of UTF-8 (EF BB BF), so it is "
                "no GBK: import it without --encoding; nothing was written"},
      {{"import", gbk, "-o", (work / "o.txt").string()},
       1,
       gbk + ":1: error: invalid UTF-8 at byte 5 (0xB2); nothing was written\nmbgen: " + gbk +
           ": note: the text reads as GBK: 'mbgen import --encoding GBK " + gbk + " -o " +
           (work / "o.txt").string() + "' imports it"},
  };
  for (const Case& c : cases) {
    const Outcome r = Mbgen(c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    // Compares the whole of standard error, so a further line or a piece of the binary file would
    // show. The last case holds the second "mbgen: " itself because its message has two lines.
    EXPECT_EQ(r.err, "mbgen: " + c.err + "\n") << testing::PrintToString(c.args);
  }
  // Has to come before the import below, which succeeds and creates this very file.
  EXPECT_FALSE(std::filesystem::exists(work / "o.txt"));
  // The mark of GB18030 is its own, and is read as such.
  const std::string gb18030 = Write("b.txt", "\x84\x31\x95\x33Name=x\n");
  EXPECT_EQ(
      Mbgen({"import", "--encoding", "GB18030", gb18030, "-o", (work / "o.txt").string()}).status,
      0);
}

TEST_F(Conventions, DashIsStandardInputOrStandardOutput) {
  const std::string table = Table();
  const std::string source = test::BytesOf(Example());
  // Drops the first unit, the byte-order mark, because the UTF-8 text is to come without one. The
  // CR LF line ends stay, which is why the import below reports 0 line ends converted.
  const std::string utf8 = Utf8FromUtf16(std::u16string_view(Example()).substr(1));

  Outcome r = MbgenWithInput({"check", "-"}, source);
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match just at the start, so this tests how the output begins and
  // leaves the rest open.
  EXPECT_EQ(r.out.rfind("source       <stdin>\nname         例\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nverdict      convertible\n"), std::string::npos) << r.out;

  // --lines reads the entries from the same input, which can be read only once.
  r = MbgenWithInput({"check", "-q", "--lines", "-"},
                     test::BytesOf(test::SourceText({u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z",
                                                     u"NumRules=0", u"[Text]", u"一a", u"一a"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "mbgen: <stdin>:7: warning: the entry '一' 'a' repeats line 6\n");

  r = MbgenWithInput({"check", "-"}, "\xEF\xBB\xBF" + utf8);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("mbgen: <stdin>: 格式错误\n", 0), 0u) << r.err;
  // The advice keeps the "-" that the user typed, while the messages call the same input <stdin>.
  EXPECT_NE(r.err.find("'mbgen import - -o SOURCE.txt'"), std::string::npos) << r.err;

  r = MbgenWithInput({"import", "-", "-o", "-"}, utf8);
  EXPECT_EQ(r.status, 0) << r.err;
  // The import puts the byte-order mark back and changes nothing else, so the result is the
  // original source byte for byte. A plain comparison in EXPECT_TRUE keeps the UTF-16 bytes out of
  // a failure message.
  EXPECT_TRUE(r.out == source);
  const std::string imported = (work / "imported.txt").string();
  r = MbgenWithInput({"import", "-", "-o", imported}, utf8);
  EXPECT_EQ(r.err, "mbgen: <stdin>: UTF-8, 0 line ends converted -> " + imported + "\n");
  EXPECT_TRUE(test::ReadFile(imported) == source);

  // Written to standard output, the source must have the same bytes as in a file, with no line of
  // summary mixed in.
  r = Mbgen({"dump", table, "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string dumped = (work / "dumped.txt").string();
  EXPECT_EQ(Mbgen({"dump", table, "-o", dumped}).status, 0);
  EXPECT_TRUE(r.out == test::ReadFile(dumped));
  EXPECT_FALSE(std::filesystem::exists(work / "-"));

  // Codes one a line; a CR before the line end and empty lines are no codes.
  r = MbgenWithInput({"lookup", table}, "a\r\n\nba\nb");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "一\ta\n万丈\tba\n七\tb\n");
  r = MbgenWithInput({"lookup", table}, "aa\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mbgen: " + table + ": no entry has the code aa\n");
}

// The notes that standard error gives after the verdict are in the document too.
TEST_F(Conventions, CheckJsonHasTheNotesOfTheText) {
  const std::string bad =
      Write("bad.txt", test::BytesOf(test::SourceText({u"maxcodes=2", u"UsedCodes=ab",
                                                       u"WildChar=z", u"NumRules=0", u"[Text]"})));
  const Outcome r = Mbgen({"check", "--json", bad});
  EXPECT_EQ(r.status, 1);
  const Json j = Parsed(r);
  EXPECT_EQ(j["message"], "MaxCodes= is missing (keys are case-sensitive)");
  // Both sides are compared as parsed values, so the order of the fields and the line break inside
  // this literal make no difference.
  EXPECT_EQ(j["notes"], Json::parse(R"([{"line": 1, "message":
      "MaxCodes= is missing (keys are case-sensitive): this line reads 'maxcodes=2'"}])"));
}

TEST_F(Conventions, CheckJsonHasTheFactsOfTheText) {
  const std::string good = Write("t.txt", test::BytesOf(Example()));
  Outcome r = Mbgen({"check", "--json", good});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The numbers count UTF-16 units with the mark and the CR LF ends. The mark is 1 and the six
  // lines up to [Text] take 8, 12, 14, 12, 12 and 8, so the entries start at 67; they take 4, 5, 4
  // and 6 more, which makes 86. dump() puts the path in quotes and escapes it.
  EXPECT_EQ(Parsed(r), Json::parse(R"({
    "source": )" + Json(good).dump() +
                                   R"(,
    "description": {"name": "例", "maxCodes": 1, "keys": "ab", "wildcard": "z",
                    "maxElement": null, "numRules": 0, "ruleLines": [], "textStart": 67,
                    "textLineFound": true, "sourceUnits": 86, "layout": "small",
                    "output": )" + Json((work / "t.mb").string()).dump() +
                                   R"(},
    "verdict": "convertible", "convertible": true, "message": "", "failedChecks": [],
    "notes": [], "textBlock": null})"));

  // Each failed check with what names it, in the words standard error gives.
  struct Rejected {
    std::u16string_view keys;
    std::u16string_view rule;
    Json failedCheck;  // its message aside
  };
  const std::vector<Rejected> rejected{
      {u"UsedCodes=aB", u"ca2=p11+p12",
       Json{{"check", "key-set-bad-character"},
            {"ruleLine", nullptr},
            {"element", nullptr},
            {"character", "B"}}},
      {u"UsedCodes=ab", u"ca2=p11+x12",
       Json{{"check", "rule-element-letter"}, {"ruleLine", 1}, {"element", 2}, {"character", "x"}}},
  };
  for (const Rejected& c : rejected) {
    const std::string bad =
        Write("bad.txt", test::BytesOf(test::SourceText({c.keys, u"MaxCodes=2", u"WildChar=z",
                                                         u"NumRules=1", c.rule, u"[Text]"})));
    r = Mbgen({"check", "--json", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const Json j = Parsed(r);
    EXPECT_EQ(j["verdict"], "some-error");
    EXPECT_EQ(j["message"], "MB has someError");
    EXPECT_EQ(j["description"]["ruleLines"], Json::array({Utf8FromUtf16(c.rule)}));
    ASSERT_EQ(j["failedChecks"].size(), 1u) << j.dump(2);
    // A copy, from which the message is taken out so that the rest can be compared as a whole. The
    // message is then looked up in what a plain check prints, which ties the two forms together
    // without repeating its wording here.
    Json check = j["failedChecks"][0];
    const std::string message = check["message"];
    check.erase("message");
    EXPECT_EQ(check, c.failedCheck);
    EXPECT_NE(Mbgen({"check", bad}).err.find("mbgen: " + bad + ": error: " + message + "\n"),
              std::string::npos)
        << message;
  }

  // Even a file that cannot be opened gives a document on standard output, with the reason in
  // "message", so a script need not read standard error.
  r = Mbgen({"check", "--json", (work / "missing.txt").string()});
  EXPECT_EQ(r.status, 3);
  Json j = Parsed(r);
  EXPECT_EQ(j["description"], nullptr);
  EXPECT_EQ(j["verdict"], "unreadable");
  EXPECT_EQ(j["message"], "cannot open: No such file or directory");

  // The fixes in the command line's words, as standard error gives them.
  const std::string utf8 = Write("u.txt", "\xEF\xBB\xBFName=x\r\n");
  j = Parsed(Mbgen({"check", "--json", utf8}));
  ASSERT_EQ(j["notes"].size(), 2u);
  EXPECT_EQ(j["notes"][1]["message"], "for UTF-8 or UTF-16BE text, 'mbgen import " + utf8 +
                                          " -o SOURCE.txt' writes it as a "
                                          "source");
  // A single byte cannot fill a 16-bit unit, so this file fails in reading, before its format can
  // be judged.
  j = Parsed(Mbgen({"check", "--json", Write("e.txt", "\xFF")}));
  EXPECT_EQ(j["message"],
            "cannot read: the file holds no complete 16-bit unit; a source is UTF-16LE text that "
            "begins with the bytes FF FE (mbgen import writes one from UTF-8 text)");

  const std::string lines = Write(
      "l.txt", test::BytesOf(test::SourceText({u"MaxCodes=4", u"UsedCodes=abc", u"WildChar=z",
                                               u"NumRules=0", u"[Text]", u"一a", u"中x", u"一a"})));
  r = Mbgen({"check", "--json", "--lines", lines});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "");
  j = Parsed(r);
  EXPECT_EQ(j["textBlock"]["warnings"], 1);
  EXPECT_EQ(j["textBlock"]["errors"], 1);
  ASSERT_EQ(j["textBlock"]["diagnostics"].size(), 2u);
  EXPECT_EQ(j["textBlock"]["diagnostics"][0]["line"], 7);
  EXPECT_EQ(j["textBlock"]["diagnostics"][0]["severity"], "error");
  EXPECT_EQ(j["textBlock"]["diagnostics"][1]["message"], "the entry '一' 'a' repeats line 6");
}

TEST_F(Conventions, VerifyAndLookupJsonHaveTheFactsOfTheText) {
  const std::string table = Table();
  Outcome r = Mbgen({"verify", "--json", table});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(table).dump() + R"(,
    "sound": true, "problems": [], "unlisted": 0, "entries": 4, "keys": 2, "maxCodes": 1,
    "rules": 0, "layout": "small"})"));

  // Takes a sound table and changes one byte. The example has no rules, so a 1 here contradicts
  // its RuleCount of 0 and gives exactly one problem, at offset 16.
  std::string bytes = test::ReadFile(table);
  bytes[16] = 1;  // HasRules
  const std::string bad = Write("bad.mb", bytes);
  r = Mbgen({"verify", "--json", bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  // Once the table is not sound, its facts are null and not numbers read from a file that
  // contradicts itself.
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(bad).dump() + R"(,
    "sound": false, "problems": [{"offset": 16, "message": "HasRules is 1, not 0 for RuleCount 0"}],
    "unlisted": 0, "entries": null, "keys": null, "maxCodes": null, "rules": null,
    "layout": null})"));

  const std::string missing = (work / "none.mb").string();
  r = Mbgen({"verify", "--json", missing});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(missing).dump() +
                                   R"(, "error": "cannot open: No such file or directory"})"));

  // One code and one character are found, and one of each is not, so the status is 2 while the
  // document still holds all four answers.
  r = Mbgen({"lookup", "--json", table, "a", "aa", "--char", "丁", "--char", "万"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "");
  // The offset 57842 is where the entries begin: a table of 57880 bytes with 38 bytes of entries,
  // as in the Cli tests, leaves 57880 - 38 = 57842 before them. 万 has no formation code because it
  // has no entry of its own.
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(table).dump() + R"(, "prefix": false,
    "codes": [{"code": "a", "entries": [{"word": "一", "code": "a", "offset": 57842}]},
              {"code": "aa", "entries": []}],
    "characters": [{"character": "丁", "formationCode": "a", "problem": null},
                   {"character": "万", "formationCode": null,
                    "problem": "万 has no word-formation code stored"}]})"));

  // lookup checks the table first and gives no entries from one that is not sound, even for a code
  // that the sound table has.
  r = Mbgen({"lookup", "--json", bad, "a"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r)["error"], "the file is not sound (1 problem; mbgen verify lists them)");
}

// Each command's document, for inputs of every kind, against its schema in docs/json/:
// every field there, of its type (numbers as numbers), null where there is nothing.
TEST_F(Conventions, EachJsonDocumentMatchesItsSchema) {
  const std::string table = Table();
  std::string unsound = test::ReadFile(table);
  unsound[16] = 1;  // HasRules
  const std::string bad = Write("bad.mb", unsound);
  const std::string missing = (work / "none").string();
  const std::string keys = Write(
      "keys.txt", test::BytesOf(test::SourceText({u"UsedCodes=aB", u"MaxCodes=2", u"WildChar=z",
                                                  u"NumRules=1", u"ca2=p11+x12", u"[Text]"})));
  const std::string number = Write(
      "number.txt", test::BytesOf(test::SourceText({u"UsedCodes=ab", u"MaxCodes=four",
                                                    u"WildChar=z", u"NumRules=x", u"[Text]"})));
  const std::string lines = Write(
      "lines.txt", test::BytesOf(test::SourceText({u"MaxCodes=4", u"UsedCodes=abc", u"WildChar=z",
                                                   u"NumRules=0", u"[Text]", u"一a", u"中x"})));
  const std::string utf8 = Write("utf8.txt", "Name=x\n");
  struct Case {
    std::vector<std::string> args;
    const char* schema;
  };
  // Chosen so that the fields take their different forms: filled in, null after a failure, lists
  // with and without members, and documents that carry an error.
  const std::vector<Case> cases{
      {{"check", "--json", (work / "t.txt").string()}, "check"},
      {{"check", "--json", keys}, "check"},
      {{"check", "--json", number}, "check"},
      {{"check", "--json", utf8}, "check"},
      {{"check", "--json", missing}, "check"},
      {{"check", "--json", "--lines", lines}, "check"},
      {{"check", "--json", "--lines", keys}, "check"},
      {{"verify", "--json", table}, "verify"},
      {{"verify", "--json", bad}, "verify"},
      {{"verify", "--json", missing}, "verify"},
      {{"lookup", "--json", table, "a", "aa", "--char", "丁", "--char", "万", "--char", "ab"},
       "lookup"},
      {{"lookup", "--json", "--prefix", table, "a"}, "lookup"},
      {{"lookup", "--json", bad, "a"}, "lookup"},
      {{"lookup", "--json", missing, "a"}, "lookup"},
  };
  for (const Case& c : cases) {
    const Outcome r = Mbgen(c.args);
    // The validator is another program and reads the document from a file, which is overwritten in
    // each round.
    const std::string document = Write("document.json", r.out);
    const test::RunResult valid = test::RunProgram(
        {"/usr/bin/python3", std::string(MBGEN_SOURCE_DIR) + "/tests/cli/validate-json",
         std::string(MBGEN_SOURCE_DIR) + "/docs/json", std::string(c.schema) + ".schema.json",
         document});
    // With 77, the status that test tools commonly use for a skipped test, the validator says it
    // cannot do its work here. The whole test is then skipped, with its reason.
    if (valid.status == 77) GTEST_SKIP() << valid.err;
    EXPECT_EQ(valid.status, 0) << testing::PrintToString(c.args) << "\n"
                               << valid.out << valid.err << r.out;
  }
}

TEST_F(Conventions, JsonOfAPathThatIsNotUtf8IsStillADocument) {
  // A path may hold any byte; the document shows what it cannot carry as U+FFFD.
  const std::string table = Table();
  // The byte FF occurs nowhere in valid UTF-8, so the path cannot go into JSON as it is. The
  // escape ends at the dot, which is no hex digit.
  const std::string odd = (work / "t\xFF.mb").string();
  std::filesystem::copy_file(table, odd);
  const Outcome r = Mbgen({"verify", "--json", odd});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // One bad byte becomes one U+FFFD and the rest of the path stays. The path in the document is
  // therefore for reading and cannot be used to open the file.
  EXPECT_EQ(Parsed(r)["table"], (work / "t\uFFFD.mb").string());
}

TEST_F(Conventions, ImportReadsGbkAndGb18030AndNamesABadByte) {
  const std::u16string units = test::SourceText({u"Name=测", u"MaxCodes=4", u"UsedCodes=abc",
                                                 u"WildChar=z", u"NumRules=0", u"[Text]", u"中a"});
  struct Case {
    const char* encoding;
    std::string bytes;
  };
  // The literal is split before the last "a" because a hex escape takes every hex digit that
  // follows, and "\xD0a" would be read as a single, too large number.
  const std::string body =
      "Name=\xB2\xE2\nMaxCodes=4\nUsedCodes=abc\nWildChar=z\nNumRules=0\n"
      "[Text]\n\xD6\xD0"
      "a\n";
  // The bodies are the same, and the second has the byte-order mark of GB18030 in front. Both must
  // give the same source, so that mark must not end up in the text.
  const std::vector<Case> cases{{"GBK", body}, {"GB18030", "\x84\x31\x95\x33" + body}};
  for (const Case& c : cases) {
    const std::string input = Write(std::string(c.encoding) + ".txt", c.bytes);
    const std::string output = (work / "out.txt").string();
    const Outcome r = Mbgen({"import", "--encoding", c.encoding, input, "-o", output});
    EXPECT_EQ(r.status, 0) << r.err;
    // The body has seven lines, each ending in a bare LF: five of description, [Text] and one
    // entry. Each LF becomes CR LF.
    EXPECT_EQ(r.err, "mbgen: " + input + ": " + c.encoding + ", 7 line ends converted -> " +
                         output + "\n");
    EXPECT_TRUE(test::ReadFile(output) == test::BytesOf(units)) << c.encoding;
    EXPECT_EQ(Mbgen({"check", "-q", output}).status, 0);
  }

  const std::string invalid = Write("bad.txt",
                                    "Name=x\nab\x81\x20"
                                    "cd\n");
  const std::string target = (work / "never.txt").string();
  const Outcome r = Mbgen({"import", "--encoding", "GBK", invalid, "-o", target});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "mbgen: " + invalid + ":2: error: invalid GBK at byte 9 (0x81); nothing was written\n");
  // The bytes before the bad one are valid, yet none of them may be left in a half-written file.
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace mbgen
