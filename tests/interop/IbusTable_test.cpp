// Reading ibus-table's source text and its SQLite databases, hostile ones included.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Error.h"
#include "interop/InteropSupport.h"
#include "interop/ibus/IbusCandidateOrder.h"
#include "interop/ibus/IbusDatabase.h"
#include "interop/ibus/IbusText.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

std::vector<std::string> Texts(const ForeignTable& table) {
  std::vector<std::string> texts;
  for (const test::GivenEntry& e : test::EntriesOf(table)) {
    texts.push_back(e.word + " " + e.code + " " + std::to_string(static_cast<long>(e.weight)));
  }
  return texts;
}

constexpr const char* kText =
    "### File header must not be modified\n"
    "SCIM_Generic_Table_Phrase_Library_TEXT\n"
    "VERSION_1_0\n"
    "BEGIN_DEFINITION\n"
    "### a comment inside a section\n"
    "NAME = WuBi\n"
    "name.zh_CN = 五笔\n"
    "VALID_INPUT_CHARS == ab=cd\n"
    "RULES = ce2:p11+p12+p21+p22;ca3:p11+p1-1\n"
    "no equals sign\n"
    "END_DEFINITION\n"
    "\n"
    "BEGIN_TABLE\n"
    "ab\t甲\t10\n"
    "ab\t乙\t20\textra field\n"
    "abcd\t甲乙\t5\n"
    "ab\tNOSYMBOL\t1\n"
    "ab\t丙\tmany\n"
    "END_TABLE\n"
    "BEGIN_GOUCI\n"
    "甲\tabcd\n"
    " 乙 \t bb \n"
    "丙\n"
    "END_GOUCI\n";

// Read in place, or with the bytes handed over (freed once the lines are read, before
// the entries are ordered): the same table.
TEST(IbusText, ReadsTheDefinitionTheTableAndTheGouci) {
  for (const bool handedOver : {false, true}) {
    SCOPED_TRACE(handedOver ? "the bytes handed over" : "read in place");
    ImportReport report;
    const ForeignTable table = handedOver ? ReadIbusText("t.txt", std::string(kText), report)
                                          : ParseIbusText(kText, "t.txt", report);
    EXPECT_EQ(table.name, "WuBi");
    EXPECT_EQ(table.declaredKeys, "ab=cd");
    EXPECT_EQ(table.ruleLines, (std::vector<std::string>{"ce2=p11+p12+p21+p22"}));
    EXPECT_TRUE(test::Named(report, "ca3:p11+p1-1"));
    EXPECT_TRUE(test::Named(report, "no ATTRIBUTE = value"));
    // In ibus-table's order: the higher frequency first.
    EXPECT_EQ(Texts(table),
              (std::vector<std::string>{"乙 ab 20", "甲 ab 10", "甲乙 abcd 5", " ab 1"}));
    EXPECT_EQ(test::EntriesOf(table)[0].origin.line, 15u);
    EXPECT_EQ(report.count(Loss::BadLine), 2u);  // the frequency "many", the gouci line 丙
    ASSERT_EQ(table.stems.size(), 2u);
    EXPECT_EQ(table.stems[1].character, "乙");
    EXPECT_EQ(table.stems[1].code, "bb");
  }
}

TEST(IbusText, SectionsMissingOrUnended) {
  ImportReport report;
  EXPECT_THROW(ParseIbusText("BEGIN_DEFINITION\nNAME = x\nEND_DEFINITION\n", "t", report), Error);
  // A table without a definition has no name; an unended section runs to the end.
  const ForeignTable table =
      ParseIbusText("BEGIN_TABLE\r\nab\t甲\t1\r\nEND_TABlE\r\nba\t乙\t2\r\n", "t", report);
  EXPECT_EQ(table.name, "");
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"乙 ba 2", "甲 ab 1"}));
  EXPECT_TRUE(test::Named(report, "has no END_TABLE"));
  EXPECT_TRUE(test::Named(report, "no BEGIN_DEFINITION"));
}

TEST(IbusText, NameZhCnStandsInForAMissingName) {
  ImportReport report;
  const ForeignTable table = ParseIbusText(
      "BEGIN_DEFINITION\nNAME.zh_CN = 五笔\nEND_DEFINITION\nBEGIN_TABLE\nab\t甲\t1\nEND_TABLE\n",
      "t", report);
  EXPECT_EQ(table.name, "五笔");
}

// A database as ibus-table-createdb lays it out, with the SQL given.
class IbusDatabase : public ::testing::Test {
 protected:
  std::string Make(const std::string& sql) {
    const std::string path = (dir_.path() / ("t" + std::to_string(count_++) + ".db")).string();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
  }

  static constexpr const char* kSchema =
      "CREATE TABLE ime (attr TEXT, val TEXT);"
      "CREATE TABLE goucima (zi TEXT PRIMARY KEY, goucima TEXT);"
      "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, freq INTEGER,"
      " user_freq INTEGER);";

  test::TempDir dir_;
  int count_ = 0;
};

TEST_F(IbusDatabase, ReadsTheAttributesThePhrasesAndTheGoucima) {
  const std::string path =
      Make(std::string(kSchema) +
           "INSERT INTO ime VALUES ('name', 'CangJie5'), ('name.zh_cn', '仓颉'),"
           " ('rules', 'ce2:p11+p12+p21+p22'), ('valid_input_chars', 'ab?');"
           "INSERT INTO phrases VALUES (1, 'ab', '甲', 10, 0), (2, 'ab', '乙', 20, 0),"
           " (3, NULL, '丙', 1, 0), (4, 'ac', x'FF', 1, 0), (5, 'a', 7, 1, 0);"
           "INSERT INTO goucima VALUES ('甲', 'abcd');");
  ImportReport report;
  const ForeignTable table = ReadIbusDatabase(path, report);
  EXPECT_EQ(table.name, "CangJie5");
  EXPECT_EQ(table.ruleLines, (std::vector<std::string>{"ce2=p11+p12+p21+p22"}));
  EXPECT_EQ(table.declaredKeys, "ab?");
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"乙 ab 20", "甲 ab 10", "7 a 1"}));
  EXPECT_EQ(test::EntriesOf(table)[0].origin.record, "phrases row 2");
  EXPECT_EQ(report.count(Loss::BadLine), 2u);  // a NULL code, a phrase that is no UTF-8
  ASSERT_EQ(table.stems.size(), 1u);
  EXPECT_EQ(table.stems[0].code, "abcd");
}

TEST_F(IbusDatabase, DamagedOrForeignFilesGiveAClearError) {
  const std::string good = Make(std::string(kSchema) +
                                "INSERT INTO ime VALUES ('name', 'x');"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                " WHERE i < 3000) INSERT INTO phrases SELECT i, 'ab', '甲', i, 0"
                                " FROM n;");
  const std::string bytes = test::ReadFile(good);
  ASSERT_GT(bytes.size(), 8192u);
  struct Case {
    std::string path;
    const char* says;
  };
  const auto write = [&](const std::string& name, const std::string& content) {
    const std::string path = (dir_.path() / name).string();
    test::WriteFile(path, content);
    return path;
  };
  std::string corrupt = bytes;
  for (std::size_t i = 100; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(i);
  const std::vector<Case> cases{
      {write("truncated.db", bytes.substr(0, bytes.size() / 2)), "malformed"},
      {write("header-only.db", bytes.substr(0, 100)), ""},
      {write("corrupt.db", corrupt), ""},
      {write("text.db", "this is no database\n"), ""},
      {write("empty.db", ""), "no table"},
      {Make("CREATE TABLE ime (attr TEXT, val TEXT);"), "no table phrases"},
      {Make("CREATE TABLE ime (attr TEXT, val TEXT); CREATE TABLE phrases (a, b);"),
       "no such column"},
      {Make("CREATE TABLE ime (attr TEXT, val TEXT); CREATE TABLE p (id, tabkeys, phrase, freq);"
            "CREATE VIEW phrases AS SELECT * FROM p;"),
       "phrases is a view, not a table"},
      {(dir_.path() / "missing.db").string(), ""},
  };
  for (const Case& c : cases) {
    ImportReport report;
    try {
      ReadIbusDatabase(c.path, report);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << c.path << ": " << e.what();
    }
  }
}

// A table of tens of thousands of rows is read on several threads, each over a range of
// ids, where its id is the row id; with an id that is not (no key, a key in descending
// order, a table without row ids, a key of type INT), on one. Either way the entries, their
// order (which the frequencies decide, those past 2^53 and the user frequencies among
// them), their places and the rows left out are the same, on every core and on two (where
// the parts outnumber the window read ahead of the join). Ids run with gaps and below 0
// and past 2^31; a damaged database of as many rows is refused.
TEST_F(IbusDatabase, ALargeTableReadsOnSeveralThreadsAsOnOne) {
  const std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90000)"
      " INSERT INTO phrases SELECT"
      " CASE WHEN i = 5 THEN -7 WHEN i = 6 THEN 3000000000 WHEN i BETWEEN 30000 AND 40000"
      "  THEN i * 50 ELSE i * 2 END,"
      " CASE WHEN i % 9973 = 0 THEN NULL ELSE substr('abcdefghijklmnopqrstuvwxy', i % 25 + 1, 1)"
      "  || substr('abcdefghijklmnopqrstuvwxy', i / 25 % 25 + 1, 1) END,"
      " CASE WHEN i % 10007 = 0 THEN x'FF' ELSE char(19968 + i % 5000, 19968 + i / 7 % 3000) END,"
      " CASE WHEN i % 101 = 0 THEN 9007199254740993 WHEN i % 103 = 0 THEN 9007199254740992"
      "  WHEN i % 107 = 0 THEN 2.5 ELSE i % 1000 END,"
      " CASE WHEN i % 211 = 0 THEN i % 7 ELSE 0 END FROM n;";
  const std::string ime =
      "CREATE TABLE ime (attr TEXT, val TEXT);"
      "INSERT INTO ime VALUES ('name', 'x');";
  const auto phrases = [&](const std::string& id, const std::string& after = "") {
    return ime + "CREATE TABLE phrases (id " + id +
           ", tabkeys TEXT, phrase TEXT, freq INTEGER, user_freq INTEGER)" + after + ";" + rows;
  };
  struct Read {
    std::vector<std::string> entries;  // word, code, weight and place
    std::vector<std::string> dropped;
  };
  const auto read = [](const std::string& path) {
    ImportReport report;
    report.keepEveryLoss();
    const ForeignTable table = ReadIbusDatabase(path, report);
    Read r;
    for (const test::GivenEntry& e : test::EntriesOf(table)) {
      r.entries.push_back(e.word + " " + e.code + " " + std::to_string(e.weight) + " " +
                          e.origin.record);
    }
    for (const DroppedRecord& d : report.dropped()) r.dropped.push_back(d.origin.record);
    return r;
  };
  const std::string threaded = Make(phrases("INTEGER PRIMARY KEY"));
  const Read expected = read(threaded);
  {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    if (CPU_COUNT(&all) >= 2) {
      cpu_set_t two;
      CPU_ZERO(&two);
      for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &two);
          ++taken;
        }
      }
      ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
      const Read onTwo = read(threaded);
      ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
      EXPECT_TRUE(onTwo.entries == expected.entries);
      EXPECT_EQ(onTwo.dropped, expected.dropped);
    }
  }
  EXPECT_EQ(expected.entries.size(), 90000u - 9 - 8);
  EXPECT_EQ(expected.dropped.size(), 9u + 8u);
  EXPECT_EQ(expected.dropped.front(), "phrases row 19946");  // row 9973, in the order of ids
  EXPECT_NE(std::find_if(expected.entries.begin(), expected.entries.end(),
                         [](const std::string& e) { return e.ends_with("row 3000000000"); }),
            expected.entries.end());
  for (const auto& [id, after] :
       std::vector<std::pair<std::string, std::string>>{{"INTEGER", ""},
                                                        {"INTEGER PRIMARY KEY DESC", ""},
                                                        {"INTEGER PRIMARY KEY", " WITHOUT ROWID"},
                                                        {"INT PRIMARY KEY", ""}}) {
    const Read one = read(Make(phrases(id, after)));
    EXPECT_TRUE(one.entries == expected.entries) << id << after;
    EXPECT_EQ(one.dropped, expected.dropped) << id << after;
  }
  const std::string bytes = test::ReadFile(threaded);
  const std::string truncated = (dir_.path() / "truncated.db").string();
  test::WriteFile(truncated, bytes.substr(0, bytes.size() * 3 / 4));
  ImportReport report;
  EXPECT_THROW(ReadIbusDatabase(truncated, report), Error);
}

// The rows SQLite itself reads of a database and the log beside it (a copy of both, so
// that its checkpoint on closing changes neither).
std::vector<std::string> RowsAsSqliteReadsThem(const std::filesystem::path& path) {
  const test::TempDir copy;
  const std::filesystem::path db = copy.path() / "c.db";
  std::filesystem::copy_file(path, db);
  const std::filesystem::path log = path.string() + "-wal";
  if (std::filesystem::exists(log)) std::filesystem::copy_file(log, db.string() + "-wal");
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(handle, "SELECT phrase, tabkeys, freq FROM phrases ORDER BY id", -1,
                               &statement, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(handle);
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) +
                   " " + reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)) + " " +
                   std::to_string(sqlite3_column_int64(statement, 2)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return rows;
}

// A database whose writer still has it open: what is in its write-ahead log is read as
// SQLite reads it, with no file written anywhere (TMPDIR is a file: nothing can be made
// in it).
TEST_F(IbusDatabase, ReadsTheWriteAheadLogAsSqliteDoesWritingNothing) {
  struct Case {
    const char* name;
    std::string after;       // SQL run with the log kept, the database left as it is
    std::size_t cutLog = 0;  // bytes taken off the log's end (a write that did not finish)
    std::size_t rows;
  };
  std::string many = "BEGIN;";
  for (int i = 0; i < 400; ++i) {
    many += "INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES ('c" +
            std::to_string(i) + "', '丙', " + std::to_string(i) + ", 0);";
  }
  many += "COMMIT;";
  const std::vector<Case> cases{
      {"one transaction", "INSERT INTO phrases VALUES (3, 'c', '丙', 3, 0);", 0, 3},
      {"three, one a deletion",
       "INSERT INTO phrases VALUES (3, 'c', '丙', 3, 0); UPDATE phrases SET freq = 9 WHERE id = 1;"
       "DELETE FROM phrases WHERE id = 2;",
       0, 2},
      {"a growing database", many, 0, 402},
      {"the last frame cut", many + "INSERT INTO phrases VALUES (999, 'z', '丁', 1, 0);", 100, 402},
      {"the log's header only", "INSERT INTO phrases VALUES (3, 'c', '丙', 3, 0);", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path made = dir_.path() / ("making" + std::to_string(count_) + ".db");
    const std::filesystem::path path = dir_.path() / ("w" + std::to_string(count_++) + ".db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;") +
                            kSchema +
                            "INSERT INTO ime VALUES ('name', 'w');"
                            "INSERT INTO phrases VALUES (1, 'a', '甲', 1, 0), (2, 'b', '乙', 2, 0);"
                            "PRAGMA wal_checkpoint(TRUNCATE);" +
                            c.after;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    std::filesystem::copy_file(made, path);
    std::string log = test::ReadFile(made.string() + "-wal");
    if (c.cutLog == 1) log.resize(32);
    if (c.cutLog > 1) log.resize(log.size() - c.cutLog);
    test::WriteFile(path.string() + "-wal", log);
    sqlite3_close(db);

    const std::vector<std::string> want = RowsAsSqliteReadsThem(path);
    ASSERT_EQ(want.size(), c.cutLog == 1 ? 2u : c.rows);
    // TMPDIR a file: nothing can be made below it, whoever runs the test.
    const std::string noFolder = (dir_.path() / "no-folder").string();
    test::WriteFile(noFolder, "");
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    setenv("TMPDIR", noFolder.c_str(), 1);
    ImportReport report;
    const ForeignTable table = ReadIbusDatabase(path.string(), report);
    if (before) {
      setenv("TMPDIR", kept.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    std::vector<std::string> got;
    for (const test::GivenEntry& e : test::EntriesOf(table)) {
      got.push_back(e.word + " " + e.code + " " + std::to_string(static_cast<long>(e.weight)));
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted);
  }
}

// A log that does not fit its database is named in the error.
TEST_F(IbusDatabase, ALogThatDoesNotFitTheDatabaseIsNamed) {
  const std::string path = Make(std::string(kSchema) + "INSERT INTO ime VALUES ('name', 'w');");
  // A valid header and one commit frame of page 1 that says the database has 2^20 pages.
  std::string log(32 + 24 + 4096, '\0');
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) log[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  auto checksum = [&](std::uint32_t& a, std::uint32_t& b, std::size_t from, std::size_t bytes) {
    for (std::size_t i = from; i < from + bytes; i += 8) {
      auto word = [&](std::size_t at) {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w = w << 8 | static_cast<unsigned char>(log[at + k]);
        return w;
      };
      a += word(i) + b;
      b += word(i + 4) + a;
    }
  };
  put(0, 0x377f0683);
  put(4, 3007000);
  put(8, 4096);
  put(16, 7);
  put(20, 9);
  std::uint32_t a = 0, b = 0;
  checksum(a, b, 0, 24);
  put(24, a);
  put(28, b);
  put(32, 1);        // page 1
  put(36, 1 << 20);  // a commit: the database is 2^20 pages
  put(40, 7);
  put(44, 9);
  checksum(a, b, 32, 8);
  checksum(a, b, 56, 4096);
  put(48, a);
  put(52, b);
  test::WriteFile(path + "-wal", log);
  ImportReport report;
  try {
    ReadIbusDatabase(path, report);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.file(), path + "-wal");
    EXPECT_NE(e.reason().find("more pages than the two files hold"), std::string::npos) << e.what();
  }
}

// The ties ibus-table breaks among the candidates of one code: frequency first; then the
// Big5 code of the first character for its cangjie and quick tables (unencodable last),
// or its code point for the others; then the order of the rows. A word given twice counts
// once, with its highest frequency, where it first stands.
TEST(IbusCandidateOrder, BreaksTiesAsIbusTableDoes) {
  struct Case {
    const char* file;
    std::vector<std::string> rows;  // "word frequency", one code
    std::vector<std::string> order;
  };
  // 人 is A448 in Big5 and U+4EBA, 三 A454 and U+4E09; 𠀀 has no Big5 code.
  const std::vector<Case> cases{
      {"cangjie5.txt", {"三 1", "𠀀 1", "人 1"}, {"人", "三", "𠀀"}},
      {"wubi.txt", {"三 1", "𠀀 1", "人 1"}, {"三", "人", "𠀀"}},
      {"/some/where/cangjie5.db", {"三 2", "人 1", "𠀀 2"}, {"三", "𠀀", "人"}},
      // ア is C6F8 in ibus's Big5 (and none in the C library's); 丁 A442.
      {"quick5.txt", {"ア 1", "丁 1"}, {"丁", "ア"}},
      {"wubi.txt", {"ア 1", "丁 1"}, {"ア", "丁"}},
      {"cangjie5.txt", {"日日 1", "日 1", "日月 1"}, {"日日", "日", "日月"}},
      {"cangjie5.txt", {"甲 1", "乙 5", "甲 9"}, {"甲", "乙"}},
  };
  for (const Case& c : cases) {
    std::string text = "BEGIN_TABLE\n";
    for (const std::string& row : c.rows) {
      text += "a\t" + row.substr(0, row.find(' ')) + "\t" + row.substr(row.find(' ') + 1) + "\n";
    }
    text += "END_TABLE\n";
    ImportReport report;
    const ForeignTable table = ParseIbusText(text, c.file, report);
    std::vector<std::string> words;
    for (const test::GivenEntry& e : test::EntriesOf(table)) {
      if (std::find(words.begin(), words.end(), e.word) == words.end()) words.push_back(e.word);
    }
    EXPECT_EQ(words, c.order) << c.file << ": " << ::testing::PrintToString(c.rows);
    EXPECT_FALSE(table.orderByWeight);
  }
}

// The user frequency of a user database comes before the frequency, and a word that only
// the user database has joins the table; a table that reads no user database ignores it.
TEST_F(IbusDatabase, TheUserDatabaseOrdersFirstWhereTheTableReadsIt) {
  const std::string user = Make(std::string(kSchema) +
                                "INSERT INTO phrases VALUES (1, 'ab', '甲', 0, 3),"
                                " (2, 'ab', '丙', -1, 1);");
  for (const char* reads : {"true", "false"}) {
    const std::string path =
        Make(std::string(kSchema) + "INSERT INTO ime VALUES ('name', 'x'), ('dynamic_adjust', '" +
             reads +
             "');"
             "INSERT INTO phrases VALUES (1, 'ab', '乙', 20, 0), (2, 'ab', '甲', 10, 0);");
    ImportReport report;
    const std::vector<IbusUserRow> rows = ReadIbusUserDatabase(user, report);
    ASSERT_EQ(rows.size(), 2u);
    const ForeignTable table = ReadIbusDatabase(path, report, rows);
    std::vector<std::string> words;
    for (const test::GivenEntry& e : test::EntriesOf(table)) words.push_back(e.word);
    if (reads == std::string("true")) {
      // Both rows of 甲 stand first (the source keeps one), with the highest frequencies.
      EXPECT_EQ(words, (std::vector<std::string>{"甲", "甲", "丙", "乙"}));
    } else {
      EXPECT_EQ(words, (std::vector<std::string>{"乙", "甲"}));
      EXPECT_TRUE(test::Named(report, "does not read its user database"));
    }
  }
}

// The Big5 codes that break ties are those of Python's codec, which ibus-table uses.
TEST(IbusCandidateOrder, Big5CodesAreThoseIbusTableEncodesWith) {
  const test::RunResult python =
      test::RunProgram({"python3", "-c",
                        "import sys\n"
                        "for c in range(0x10000):\n"
                        "  if 0xD800 <= c < 0xE000: continue\n"
                        "  try: b = chr(c).encode('big5')\n"
                        "  except UnicodeEncodeError: continue\n"
                        "  sys.stdout.write('%x %s\\n' % (c, b.hex()))\n"});
  if (python.status != 0) GTEST_SKIP() << "python3 does not run: " << python.err;
  std::vector<std::uint32_t> expected(0x10000, 0xFFFF);
  std::istringstream in(python.out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    const std::uint32_t c = std::stoul(line.substr(0, blank), nullptr, 16);
    std::uint32_t code = std::stoul(line.substr(blank + 1), nullptr, 16);
    if (line.size() - blank - 1 == 2) code <<= 8;
    expected[c] = code;
  }
  std::size_t differ = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    if (IbusBig5Rank(c) != expected[c] && differ++ < 5) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<std::uint32_t>(c) << ": " << IbusBig5Rank(c)
                    << " instead of " << expected[c];
    }
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(IbusBig5Rank(0x20000), 0xFFFFu);
}

}  // namespace
}  // namespace mbgen
