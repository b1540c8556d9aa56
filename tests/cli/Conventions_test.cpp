// The command line's conventions as a user meets them: usage errors in our words, "-" for
// standard input and output, no source or table written to a terminal, --json, and import
// --encoding. Golden standard output, standard error and exit status of the built program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/Utf16.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/Terminal.h"

namespace mbgen {
namespace {

using Json = nlohmann::json;
using Outcome = test::RunResult;

class Conventions : public ::testing::Test {
 protected:
  Outcome Mbgen(const std::vector<std::string>& args, const test::Redirect& redirect = {}) {
    return test::RunMbgen(args, {}, redirect);
  }
  // A run whose standard input holds `input`.
  Outcome MbgenWithInput(const std::vector<std::string>& args, const std::string& input) {
    const std::string path = (inputs / "stdin").string();
    test::WriteFile(path, input);
    return Mbgen(args, {path, ""});
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (work / name).string();
    test::WriteFile(path, bytes);
    return path;
  }
  static std::u16string Example() {
    return test::SourceText({u"Name=例", u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z",
                             u"NumRules=0", u"[Text]", u"一a", u"丁ab", u"七b", u"万丈ba"});
  }
  // The worked example, compiled by the program.
  std::string Table() {
    const std::string source = Write("t.txt", test::BytesOf(Example()));
    EXPECT_EQ(Mbgen({"compile", "-q", source}).status, 0);
    return (work / "t.mb").string();
  }
  static Json Parsed(const Outcome& r) {
    try {
      return Json::parse(r.out);
    } catch (const Json::exception& e) {
      ADD_FAILURE() << "not one JSON document: " << e.what() << "\n" << r.out;
      return nullptr;
    }
  }

  test::TempDir work;
  test::TempDir inputs;
};

TEST_F(Conventions, UsageErrorsAreOneLineInOurWords) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string table = Table();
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
  };
  for (const Case& c : cases) {
    const Outcome r = Mbgen(c.args);
    EXPECT_EQ(r.status, 64) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(work.names(), (std::vector<std::string>{"t.mb", "t.txt"}));
}

TEST_F(Conventions, NoSourceOrTableGoesToATerminal) {
  struct Case {
    std::vector<std::string> args;
    bool inputIsTerminal;  // else standard output is
    int status;
    std::string err;  // after "mbgen: "
  };
  const std::string table = Table();
  const std::string text = Write("u.txt", "Name=x\n");
  const std::string refused =
      " is not text for a terminal: give -o FILE or redirect standard output\n";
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
    test::Terminal terminal;
    test::Redirect redirect;
    (c.inputIsTerminal ? redirect.input : redirect.output) = terminal.path();
    const Outcome r = Mbgen(c.args, redirect);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err.empty() ? "" : "mbgen: " + c.err);
  }
}

TEST_F(Conventions, DashIsStandardInputOrStandardOutput) {
  const std::string table = Table();
  const std::string source = test::BytesOf(Example());
  const std::string utf8 = Utf8FromUtf16(std::u16string_view(Example()).substr(1));

  Outcome r = MbgenWithInput({"check", "-"}, source);
  EXPECT_EQ(r.status, 0) << r.err;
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
  EXPECT_NE(r.err.find("'mbgen import - -o SOURCE.txt'"), std::string::npos) << r.err;

  r = MbgenWithInput({"import", "-", "-o", "-"}, utf8);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == source);
  const std::string imported = (work / "imported.txt").string();
  r = MbgenWithInput({"import", "-", "-o", imported}, utf8);
  EXPECT_EQ(r.out, "<stdin>: UTF-8, 0 line ends converted -> " + imported + "\n");
  EXPECT_TRUE(test::ReadFile(imported) == source);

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
  EXPECT_EQ(r.status, 1);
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
  EXPECT_EQ(j["notes"], Json::parse(R"([{"line": 1, "message":
      "MaxCodes= is missing (keys are case-sensitive): this line reads 'maxcodes=2'"}])"));
}

TEST_F(Conventions, CheckJsonHasTheFactsOfTheText) {
  const std::string good = Write("t.txt", test::BytesOf(Example()));
  Outcome r = Mbgen({"check", "--json", good});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r), Json::parse(R"({
    "source": )" + Json(good).dump() +
                                   R"(,
    "description": {"name": "例", "maxCodes": "1", "keys": "ab", "wildcard": "z",
                    "maxElement": null, "numRules": "0", "ruleLines": [], "textStart": 67,
                    "textLineFound": true, "sourceUnits": 86, "layout": "small",
                    "output": )" + Json((work / "t.mb").string()).dump() +
                                   R"(},
    "verdict": "convertible", "convertible": true, "message": "", "failedChecks": [],
    "notes": []})"));

  // Each failed check with what names it, in the words standard error gives.
  struct Rejected {
    std::u16string_view keys;
    std::u16string_view rule;
    Json failedCheck;  // its message aside
  };
  const std::vector<Rejected> rejected{
      {u"UsedCodes=aB", u"ca2=p11+p12",
       Json{{"check", "key-set-bad-character"}, {"character", "B"}}},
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
    Json check = j["failedChecks"][0];
    const std::string message = check["message"];
    check.erase("message");
    EXPECT_EQ(check, c.failedCheck);
    EXPECT_NE(Mbgen({"check", bad}).err.find("mbgen: " + bad + ": error: " + message + "\n"),
              std::string::npos)
        << message;
  }

  r = Mbgen({"check", "--json", (work / "missing.txt").string()});
  EXPECT_EQ(r.status, 1);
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

  std::string bytes = test::ReadFile(table);
  bytes[16] = 1;  // HasRules
  const std::string bad = Write("bad.mb", bytes);
  r = Mbgen({"verify", "--json", bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(bad).dump() + R"(,
    "sound": false, "problems": [{"offset": 16, "message": "HasRules is 1, not 0 for RuleCount 0"}],
    "unlisted": 0})"));

  const std::string missing = (work / "none.mb").string();
  r = Mbgen({"verify", "--json", missing});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(missing).dump() +
                                   R"(, "error": "cannot open: No such file or directory"})"));

  r = Mbgen({"lookup", "--json", table, "a", "aa", "--char", "丁", "--char", "万"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r), Json::parse(R"({"table": )" + Json(table).dump() + R"(, "prefix": false,
    "codes": [{"code": "a", "entries": [{"word": "一", "code": "a", "offset": 57842}]},
              {"code": "aa", "entries": []}],
    "characters": [{"character": "丁", "formationCode": "a"},
                   {"character": "万", "formationCode": null,
                    "problem": "万 has no word-formation code stored"}]})"));

  r = Mbgen({"lookup", "--json", bad, "a"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r)["error"], "the file is not sound (1 problem; mbgen verify lists them)");
}

TEST_F(Conventions, JsonOfAPathThatIsNotUtf8IsStillADocument) {
  // A path may hold any byte; the document shows what it cannot carry as U+FFFD.
  const std::string table = Table();
  const std::string odd = (work / "t\xFF.mb").string();
  std::filesystem::copy_file(table, odd);
  const Outcome r = Mbgen({"verify", "--json", odd});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Parsed(r)["table"], (work / "t\uFFFD.mb").string());
}

TEST_F(Conventions, ImportReadsGbkAndGb18030AndNamesABadByte) {
  const std::u16string units = test::SourceText({u"Name=测", u"MaxCodes=4", u"UsedCodes=abc",
                                                 u"WildChar=z", u"NumRules=0", u"[Text]", u"中a"});
  struct Case {
    const char* encoding;
    std::string bytes;
  };
  const std::string body =
      "Name=\xB2\xE2\nMaxCodes=4\nUsedCodes=abc\nWildChar=z\nNumRules=0\n"
      "[Text]\n\xD6\xD0"
      "a\n";
  const std::vector<Case> cases{{"GBK", body}, {"GB18030", "\x84\x31\x95\x33" + body}};
  for (const Case& c : cases) {
    const std::string input = Write(std::string(c.encoding) + ".txt", c.bytes);
    const std::string output = (work / "out.txt").string();
    const Outcome r = Mbgen({"import", "--encoding", c.encoding, input, "-o", output});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, input + ": " + c.encoding + ", 7 line ends converted -> " + output + "\n");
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
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace mbgen
