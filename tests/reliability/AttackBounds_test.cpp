// Small files that would make a command work far past their size or give a wrong result
// at the edges of their numbers, through the real command line: each ends at once, in a
// clear error or a warned drop, with the exit status a user sees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunMbgen.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

struct Attack {
  const char* name;
  // Fills the input folder; returns the arguments of the run (its output goes to `out`).
  std::function<std::vector<std::string>(const fs::path& in, const fs::path& out)> make;
  int status;
  std::vector<std::string> messages;  // each in standard error or standard output
  std::vector<std::string> unsaid;    // in neither
  // Bytes the written output holds, when not empty (out/t.txt).
  std::string written;
};

void Write(const fs::path& path, const std::string& bytes) {
  test::WriteFile(path, bytes);
}

// A rime dictionary whose exclude patterns are `patterns` (a YAML list), with two
// characters whose codes are `code` and its last key changed, and a phrase of both that
// the rules code.
std::string RimeWithExcludes(const std::string& patterns, const std::string& code) {
  std::string other = code;
  other.back() = other.back() == 'b' ? 'c' : 'b';
  return "---\nname: t\nencoder:\n  exclude_patterns: " + patterns +
         "\n  rules:\n    - length_equal: 2\n      formula: \"AaAbBaBb\"\n...\n"
         "甲\t" +
         code + "\n乙\t" + other + "\n甲乙\n";
}

std::string Repeated(const std::string& item, std::size_t times) {
  std::string list = "[";
  for (std::size_t i = 0; i < times; ++i) list += (i > 0 ? ", " : "") + item;
  return list + "]";
}

// An ibus database whose phrases are `rows` (tabkeys, phrase, freq, user_freq).
void MakeDatabase(const fs::path& path, const std::string& rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE ime (attr TEXT, val TEXT);"
      "INSERT INTO ime VALUES ('name', 't'), ('valid_input_chars', 'abcdefghijklmnopqrstuvwxyz');"
      "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, freq INTEGER,"
      " user_freq INTEGER);"
      "INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES " +
      rows + ";";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

std::vector<std::string> ImportRime(const fs::path& in, const fs::path& out) {
  return {
      "import", "--from", "rime", (in / "t.dict.yaml").string(), "-o", (out / "t.txt").string()};
}

const std::vector<Attack>& Attacks() {
  static const std::vector<Attack> attacks = {
      // 32 patterns of 1,000 steps a key against two codes of 50,000 keys took 13 s of
      // RE2's matching; the steps lent run out at the first code.
      {"ExcludePatternsPastTheirStepsOnLongCodes",
       [](const fs::path& in, const fs::path& out) {
         Write(in / "t.dict.yaml",
               RimeWithExcludes(Repeated("'[a-z]*a[a-z]{999}b'", 32), std::string(50000, 'a')));
         return ImportRime(in, out);
       },
       0,
       {"warning: encoder: the exclude patterns take 32192 steps a key of a code to match, "
        "more than the 256 a key is lent; from the code 'aaaaaaaaaa",
        "' on they exclude nothing", "rime, 1 entry written; left out: 2 codes longer than 12"},
       {},
       ""},
      // Patterns as rime's own tables have them, and many groups (which capture nothing),
      // match long codes within what the codes lend: the code of 甲 is excluded, and the
      // phrase gets none.
      {"ExcludePatternsWithinTheirSteps",
       [](const fs::path& in, const fs::path& out) {
         Write(in / "t.dict.yaml", RimeWithExcludes("['^x.*$', '^z.*$', '" + std::string(400, '(') +
                                                        "a*" + std::string(400, ')') + "']",
                                                    std::string(50000, 'a')));
         return ImportRime(in, out);
       },
       1,
       {"warning: the text '甲乙' has no code, and rime's encoder makes none",
        "error: no entry of the table can be written"},
       {"exclude nothing"},
       ""},
      // Two characters typed 9,999,999,999,999,999,999 times each: the typed figure wrapped
      // to 1,553,255,926,290,448,382; the list is refused at the line past 2^64 - 1.
      {"StatsCountsPastWhatTheFiguresHold",
       [](const fs::path& in, const fs::path&) {
         Write(in / "s.txt", test::BytesOf(test::SourceText(
                                 {u"Name=t", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                  u"NumRules=0", u"[Text]", u"一a", u"丁b"})));
         Write(in / "f.txt", "一\t9999999999999999999\n丁\t9999999999999999999\n");
         return std::vector<std::string>{"stats", (in / "s.txt").string(), "--freq",
                                         (in / "f.txt").string(), "--json"};
       },
       1,
       {"f.txt:2: error: the counts of the characters add up to more than 2^64, more than the "
        "figures hold"},
       {"\"typed\""},
       ""},
      // Frequencies read as integers and held as doubles put 一 (2^53) before 丁 (2^53 + 1)
      // and 七 (1.2) before 万 (1.5), where ibus-table puts them after.
      {"IbusFrequenciesPastWhatADoubleOrAnIntegerHolds",
       [](const fs::path& in, const fs::path& out) {
         MakeDatabase(in / "t.db",
                      "('a', '一', 9007199254740992, 0), ('a', '丁', 9007199254740993, 0),"
                      " ('b', '七', 1.2, 0), ('b', '万', 1.5, 0), ('b', '三', 2, 0)");
         return std::vector<std::string>{
             "import", "--from", "ibus", (in / "t.db").string(), "-o", (out / "t.txt").string()};
       },
       0,
       {"ibus, 5 entries written"},
       {},
       test::BytesOf(u"[Text]\r\n丁a\r\n一a\r\n三b\r\n万b\r\n七b\r\n")},
  };
  return attacks;
}

class AttackBounds : public ::testing::TestWithParam<Attack> {};

TEST_P(AttackBounds, EndAtOnceInAClearErrorOrAWarnedDrop) {
  const Attack& c = GetParam();
  test::TempDir in;
  test::TempDir out;
  const RunResult r = test::RunMbgen(c.make(in.path(), out.path()));
  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& message : c.messages) {
    EXPECT_NE((r.err + r.out).find(message), std::string::npos) << "missing: " << message << "\n"
                                                                << r.err << r.out;
  }
  for (const std::string& message : c.unsaid) {
    EXPECT_EQ((r.err + r.out).find(message), std::string::npos) << message << "\n" << r.err;
  }
  if (!c.written.empty()) {
    EXPECT_NE(test::ReadFile(out / "t.txt").find(c.written), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Attacks, AttackBounds, ::testing::ValuesIn(Attacks()),
                         [](const ::testing::TestParamInfo<Attack>& attack) {
                           return std::string(attack.param.name);
                         });

}  // namespace
}  // namespace mbgen
