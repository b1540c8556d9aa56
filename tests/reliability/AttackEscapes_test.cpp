// Text of a hostile file through the real command line, to a file and to a terminal: the
// bytes that move a terminal's cursor, set its title or turn text round (ESC, BEL, NUL, the
// C1 controls, the bidirectional controls, the line and paragraph separators) never reach
// a terminal raw, and a data output to a file or a pipe keeps every byte of the user's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunMbgen.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/Terminal.h"

namespace mbgen {
namespace {

using test::RunResult;
using namespace std::string_literals;

// The first sequence of `bytes` that a terminal would act on or that would show text other
// than it is, described; empty when there is none. A tab and a line end (LF, CR LF: a
// terminal turns each LF it is given into CR LF) are the layout of a listing and pass.
std::string RawSequence(const std::string& bytes) {
  if (!IsValidUtf8(bytes))
    return "a byte that is no UTF-8 at " + std::to_string(FirstInvalidUtf8(bytes));
  const std::u16string units = Utf16FromUtf8(bytes);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool layout =
        u == u'\t' || u == u'\n' || (u == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n');
    if (ShownEscaped(u) && !IsSurrogate(u) && !layout) {
      return "the raw unit " + Printable(std::u16string_view(&u, 1), 1) + " at unit " +
             std::to_string(i);
    }
  }
  return "";
}

// The sources, tables and lists the attacks use, in a folder of their own.
class AttackEscapes : public testing::Test {
 protected:
  static constexpr const char* kRle = "\xE2\x80\xAE";  // U+202E RIGHT-TO-LEFT OVERRIDE
  static constexpr const char* kTitling = "cs\x1B]0;owned\x07.txt";

  AttackEscapes() {
    // Every kind of raw text in the name and the words of one source, and the table
    // compiled from it.
    const std::u16string head =
        u"MaxCodes=4\r\nUsedCodes=abcdefghijklmnopqrstuvwxyz\r\n"
        u"WildChar=z\r\nNumRules=1\r\nca2=p11+p12+p21+p22\r\n[Text]\r\n";
    const std::u16string hostile =
        u"\uFEFFName=t\u202E\u001B]0;x\u0007\r\n" + head +
        u"工a\r\n了b\r\n工\u001B了c\r\n\u202E工\u2066d\r\n工\u0085了\u2028e\r\n"
        u"工\u0007了" +
        std::u16string(1, u'\0') + u"f\r\n工\u009B了\u200Fg\r\n";
    test::WriteFile(path("a.txt"), test::BytesOf(hostile));
    test::WriteFile(path("b.txt"), test::BytesOf(u"\uFEFFName=t\r\n" + head + u"工a\r\n了b\r\n"));
    const RunResult compiled = test::RunMbgen({"compile", "-q", path("a.txt"), "-o", path("a.mb")});
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    // A plain name, so that it can be exported; U+202E and U+2028 have codes of their
    // own, so that phrases with them are coded.
    test::WriteFile(path("e.txt"),
                    test::BytesOf(u"\uFEFFName=e\r\n" + head +
                                  u"工a\r\n了b\r\n\u202Ec\r\n\u2028d\r\n工\u202E了e\r\n"
                                  u"\u0085工f\r\n"));
    test::WriteFile(path("p.txt"), "工\xE2\x80\xAE\n\xE2\x80\xA8了\n");
    // Two sources whose words differ only in a lone surrogate, and a table of the first.
    auto alone = [&](char16_t surrogate) {
      return test::BytesOf(u"\uFEFFName=t\r\n" + head + u"工a\r\n了" +
                           std::u16string(1, surrogate) + u"b\r\n");
    };
    test::WriteFile(path("s1.txt"), alone(0xD800));
    test::WriteFile(path("s2.txt"), alone(0xDFFF));
    const RunResult lone = test::RunMbgen({"compile", "-q", path("s1.txt"), "-o", path("s1.mb")});
    EXPECT_EQ(lone.status, 0) << lone.err;
    // A rime dictionary whose line with U+202E in its word is left out.
    test::WriteFile(path("d.dict.yaml"),
                    "---\nname: d\nversion: \"1\"\nsort: original\n...\n工\xE2\x80\xAE\ta\xC3\xA9\n"
                    "了\tb\n");
    // A character set of 工, 了, U+0085, U+202E and U+2066; the same under a name that
    // would retitle a terminal, and under a long one.
    test::WriteFile(path("cs.txt"), "工了\xC2\x85\xE2\x80\xAE\xE2\x81\xA6");
    test::WriteFile(path(kTitling), test::ReadFile(path("cs.txt")));
    test::WriteFile(path(std::string(60, 'n') + ".txt"), test::ReadFile(path("cs.txt")));
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  test::TempDir dir_;
};

// Each attack: a command whose standard output holds text of a crafted file. A listing
// (meant for reading) is escaped wherever it goes; a data output is exact to a file, where
// it holds `raw` and writes what -o writes, and escaped on a terminal, where it shows
// `shown`. Standard error is a listing too.
TEST_F(AttackEscapes, NothingRawReachesATerminal) {
  struct Attack {
    std::vector<std::string> args;
    std::vector<std::string> shown;    // on a terminal (and, for a listing, in a file)
    std::vector<std::string> raw;      // a data output: what a file holds exactly; none: a listing
    std::vector<std::string> written;  // a data output: the run that writes it to a file
    int status = 0;
  };
  const std::string rle = kRle;
  const std::vector<Attack> attacks{
      // C1 controls and bidirectional characters in a listing.
      {{"check", path("a.txt")}, {"t\\u202E\\u001B]0;x\\u0007"}, {}, {}},
      {{"diff", path("a.txt"), path("b.txt")},
       {"工\\u001B了", "\\u202E工\\u2066", "工\\u0085了\\u2028", "工\\u0007了\\u0000",
        "工\\u009B了\\u200F"},
       {},
       {},
       1},
      {{"stats", path("b.txt"), "--charset", path("cs.txt"), "--list"},
       {"b.txt: cs missing (3): \\u0085\\u202E\\u2066"},
       {},
       {}},
      {{"import", "--from", "rime", path("d.dict.yaml"), "-o", path("d.txt"), "--dropped", "-"},
       {"6\t工\\u202E\ta"},
       {"6\t工" + rle + "\ta"},
       {"import", "--from", "rime", path("d.dict.yaml"), "-o", path("d.txt"), "--dropped",
        path("d.dropped")}},
      // A set named after a file: its name in the table of figures and in the lists.
      {{"stats", path("b.txt"), "--charset", path(kTitling), "--list"},
       {"\ncs\\u001B]0;owned\\u0007\n  size", "b.txt: cs\\u001B]0;owned\\u0007 missing (3)"},
       {},
       {}},
      {{"stats", path("b.txt"), "--charset", path(std::string(60, 'n') + ".txt"), "--list"},
       {"\n" + std::string(40, 'n') + "… (20 more characters)\n  size",
        "b.txt: " + std::string(40, 'n') + "… (20 more characters) missing (3)"},
       {},
       {}},
      {{"export", path("e.txt"), "--to", "rime"},
       {"\\u202E\tc", "工\\u202E了\te", "\\u0085工\tf"},
       {rle + "\tc\n", "\xE2\x80\xA8\td\n", "工" + rle + "了\te\n", "\xC2\x85工\tf\n"},
       {"export", path("e.txt"), "--to", "rime", "-o", path("e.dict.yaml")}},
      {{"export", path("e.txt"), "--to", "libime"},
       {"c \\u202E", "d \\u2028"},
       {"c " + rle + "\n", "e 工" + rle + "了\n"},
       {"export", path("e.txt"), "--to", "libime", "-o", path("out")}},
      {{"encode", path("e.txt"), path("p.txt")},
       {"工\\u202E\tac", "\\u2028了\tdb"},
       {"工" + rle + "\tac\n", "\xE2\x80\xA8了\tdb\n"},
       {"encode", path("e.txt"), path("p.txt"), "-o", path("out")}},
      // Lone surrogates in JSON: escaped as the text output shows them, each its own.
      // A JSON document on a terminal: the same characters, as JSON escapes.
      {{"diff", "--json", path("a.txt"), path("b.txt")},
       {"\"word\": \"\\u202E工\\u2066\"", "\"word\": \"工\\u0085了\\u2028\"",
        "\"word\": \"工\\u001b了\""},
       {"\"word\": \"" + rle + "工\xE2\x81\xA6\"", "\"word\": \"工\xC2\x85了\xE2\x80\xA8\""},
       {},
       1},
      {{"diff", "--json", path("s1.txt"), path("s2.txt")},
       {"\"word\": \"了\\\\uDFFF\"", "\"word\": \"了\\\\uD800\""},
       {},
       {},
       1},
      {{"diff", path("s1.txt"), path("s2.txt")}, {"+ 了\\uDFFF\tb", "- 了\\uD800\tb"}, {}, {}, 1},
      {{"lookup", "--json", path("s1.mb"), "b"}, {"\"word\": \"了\\\\uD800\""}, {}, {}},
      // A table's name and words in the listing of dump and the answers of lookup.
      {{"dump", path("a.mb")},
       {"Name=t\\u202E\\u001B]0;x\\u0007\n", "工\\u001B了c\n", "工\\u0007了\\u0000f\n",
        "工\\u0085了\\u2028e\n"},
       {"Name=t" + rle + "\x1B]0;x\x07\n", "工\x1B了c\n", "工\x07了"s + '\0' + "f\n",
        "工\xC2\x85了\xE2\x80\xA8"
        "e\n"},
       {}},
      {{"lookup", path("a.mb"), "c", "d", "f", "g"},
       {"工\\u001B了\tc\n", "\\u202E工\\u2066\td\n", "工\\u0007了\\u0000\tf\n",
        "工\\u009B了\\u200F\tg\n"},
       {"工\x1B了\tc\n", rle + "工\xE2\x81\xA6\td\n", "工\x07了"s + '\0' + "\tf\n",
        "工\xC2\x9B了\xE2\x80\x8F\tg\n"},
       {}},
  };
  for (const Attack& a : attacks) {
    SCOPED_TRACE(testing::PrintToString(a.args));
    const RunResult toFile = test::RunMbgen(a.args);
    EXPECT_EQ(toFile.status, a.status) << toFile.err;
    EXPECT_EQ(RawSequence(toFile.err), "");
    if (a.raw.empty()) {
      EXPECT_EQ(RawSequence(toFile.out), "");
      for (const std::string& s : a.shown) EXPECT_NE(toFile.out.find(s), std::string::npos) << s;
    } else {
      for (const std::string& s : a.raw) EXPECT_NE(toFile.out.find(s), std::string::npos) << s;
      if (!a.written.empty()) {
        const RunResult written = test::RunMbgen(a.written);
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(test::ReadFile(a.written.back()), toFile.out);
      }
    }

    test::Terminal terminal;
    test::Redirect redirect;
    redirect.output = terminal.path();
    const RunResult toTerminal = test::RunMbgen(a.args, {}, redirect);
    EXPECT_EQ(toTerminal.status, a.status) << toTerminal.err;
    EXPECT_EQ(RawSequence(toTerminal.err), "");
    std::string shown = terminal.Drain();
    EXPECT_EQ(RawSequence(shown), "");
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
    for (const std::string& s : a.shown) EXPECT_NE(shown.find(s), std::string::npos) << s;
    // A JSON document says the same on a terminal.
    if (std::find(a.args.begin(), a.args.end(), "--json") != a.args.end()) {
      EXPECT_EQ(nlohmann::json::parse(shown), nlohmann::json::parse(toFile.out));
    }
  }
}

}  // namespace
}  // namespace mbgen
