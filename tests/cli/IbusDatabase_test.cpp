// The ibus-table database as the export writes it, against ibus-table's own tools: the
// database ibus-table-createdb makes of the export's text, the candidates ibus-table's
// Python module lists, the engine settings of Debian's tables through a round trip, what
// ibus keeps of every table Debian installs, and where --install puts a table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::RunMbgen;
using test::RunProgram;
using test::RunResult;

constexpr const char* kTables = "/usr/share/ibus-table/tables";
constexpr const char* kIbusEngine = "/usr/share/ibus-table/engine/tabsqlitedb.py";

#define REQUIRE_FILE(path) \
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed (./dev setup installs it)"

std::string Table(const std::string& name) {
  return std::string(kTables) + "/" + name + ".db";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every row a query gives, its columns joined by tabs (NULL as \N).
std::vector<std::string> Rows(const std::string& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db;
    sqlite3_close(handle);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << db << ": " << sqlite3_errmsg(handle) << " in " << sql;
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (i > 0) row += '\t';
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row += text == nullptr ? "\\N" : std::string(text, sqlite3_column_bytes(statement, i));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return rows;
}

// The number a summary "ibus, N of M entries written" gives as N.
std::size_t Written(const std::string& err) {
  const std::size_t at = err.find("ibus, ");
  if (at == std::string::npos) return 0;
  return std::stoul(err.substr(at + 6));
}

class IbusDatabase : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (work.path() / name).string(); }

  // A small table with phrase-building rules, stems, several words at a code and a
  // character ibus-table-createdb's text cannot give a stem (U+3000).
  std::string Fixture() {
    const std::string source = Path("t.txt");
    test::WriteFile(source, test::BytesOf(test::SourceText(
                                {u"Name=t", u"MaxCodes=4", u"UsedCodes=abcdefg", u"WildChar=z",
                                 u"NumRules=2", u"ce2=p11+p12+p21+p22", u"ca3=p11+p21+p31+p32",
                                 u"[Text]", u"甲a abcd", u"乙a bcde", u"丙ab", u"丁ab", u"乙ab",
                                 u"甲乙abbc", u"\u3000b gggg", u"戊cd", u"己cd cdef", u"庚c"})));
    return source;
  }

  // Runs ibus-table-createdb on a text; its database.
  std::string Createdb(const std::string& text, const std::string& db) {
    const RunResult created = RunProgram({"ibus-table-createdb", "-n", db, "-s", text});
    EXPECT_EQ(created.status, 0) << created.err;
    return db;
  }

  test::TempDir work;
};

// The database is the one ibus-table-createdb makes of the text: the same tables and
// columns as its statements give them, the same attributes in the same rows, the same
// phrases with the same ids and frequencies, the same stems (the text's lacking U+3000's,
// which the database holds), the same page size; for a small table and a real one.
TEST_F(IbusDatabase, IsTheDatabaseIbusTableCreatedbMakesOfTheText) {
  REQUIRE_FILE(kIbusEngine);
  // A table with rules and no phrase-building codes: ibus-table-createdb would make them
  // itself and stop on U+3000, which it splits as a blank; the export writes them.
  const std::string noStems = Path("nostems.txt");
  test::WriteFile(
      noStems, test::BytesOf(test::SourceText(
                   {u"Name=n", u"MaxCodes=4", u"UsedCodes=abcd", u"WildChar=z", u"NumRules=1",
                    u"ce2=p11+p12+p21+p22", u"[Text]", u"甲ab", u"\u3000b", u"乙cd", u"甲abcd"})));
  std::vector<std::string> sources{Fixture(), noStems};
  if (fs::exists(Table("cangjie5"))) {
    ASSERT_EQ(
        RunMbgen({"import", "-q", "--from", "ibus", Table("cangjie5"), "-o", Path("cangjie5.txt")})
            .status,
        0);
    sources.push_back(Path("cangjie5.txt"));
  }
  for (const std::string& source : sources) {
    const std::string ours = source + ".db";
    const RunResult direct = RunMbgen({"export", "--to", "ibus", source, "-o", ours});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const RunResult text =
        RunMbgen({"export", "-q", "--to", "ibus", source, "-o", source + ".ibus"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string theirs = Createdb(source + ".ibus", source + ".createdb.db");
    for (const char* sql :
         {"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid",
          "SELECT rowid, attr, val FROM ime ORDER BY rowid",
          "SELECT id, tabkeys, phrase, freq, user_freq FROM phrases ORDER BY rowid",
          "SELECT count(*) FROM pinyin", "SELECT count(*) FROM suggestion", "PRAGMA page_size",
          "PRAGMA journal_mode", "PRAGMA encoding"}) {
      EXPECT_EQ(Rows(ours, sql), Rows(theirs, sql)) << source << ": " << sql;
    }
    std::vector<std::string> stems = Rows(ours, "SELECT rowid, zi, goucima FROM goucima");
    const std::vector<std::string> textStems = Rows(theirs, "SELECT zi, goucima FROM goucima");
    std::vector<std::string> withoutRowid;
    for (const std::string& row : stems) {
      const std::string stem = row.substr(row.find('\t') + 1);
      if (!stem.starts_with("\u3000")) withoutRowid.push_back(stem);
    }
    EXPECT_EQ(withoutRowid, textStems) << source;
    if (source == sources.front()) {
      // The text cannot give U+3000 a stem; the database does.
      EXPECT_EQ(stems.size(), textStems.size() + 1);
      EXPECT_EQ(Written(direct.err), 10u) << direct.err;
    }
  }
}

// ibus-table's own module loads the database and lists, for every code with several
// words, the words in the table's order.
TEST_F(IbusDatabase, IbusTableListsTheCandidatesOfEveryCodeInTheTablesOrder) {
  REQUIRE_FILE(kIbusEngine);
  std::vector<std::string> sources{Fixture()};
  if (fs::exists(Table("wubi-jidian86"))) {
    ASSERT_EQ(RunMbgen({"import", "-q", "--from", "ibus", Table("wubi-jidian86"), "-o",
                        Path("jidian.txt")})
                  .status,
              0);
    sources.push_back(Path("jidian.txt"));
  }
  fs::create_directories(Path("home"));
  for (const std::string& source : sources) {
    ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", source + ".db"}).status, 0);
    ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", source + ".mb"}).status, 0);
    const RunResult listed =
        RunProgram({"env", "HOME=" + Path("home"), "python3",
                    std::string(MBGEN_SOURCE_DIR) + "/tests/cli/ibus-candidates", source + ".db"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::map<std::string, std::string> theirs;  // code: its words, tab-separated
    for (const std::string& line : Lines(listed.out)) {
      theirs[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    }
    ASSERT_GE(theirs.size(), source == sources.front() ? 2u : 1000u) << source;
    // Our table's words at each of the first codes, as lookup lists them.
    std::vector<std::string> codes;
    for (const auto& [code, words] : theirs) {
      if (codes.size() < 300) codes.push_back(code);
    }
    std::vector<std::string> args{"lookup", source + ".mb"};
    args.insert(args.end(), codes.begin(), codes.end());
    const RunResult looked = RunMbgen(args);
    ASSERT_EQ(looked.status, 0) << looked.err;
    std::map<std::string, std::string> ours;
    for (const std::string& line : Lines(looked.out)) {
      const std::size_t tab = line.find('\t');
      std::string& words = ours[line.substr(tab + 1)];
      words += (words.empty() ? "" : "\t") + line.substr(0, tab);
    }
    for (const std::string& code : codes) {
      EXPECT_EQ(ours[code], theirs[code]) << source << ": the code " << code;
    }
  }
}

// ibus → source → ibus keeps every engine setting of Debian's tables: the attributes of
// table ime are the original's, row for row, whether the export writes the database or
// the text that ibus-table-createdb compiles, and with the settings taken from the
// database or from that text; a database keeps the pinyin mode's rows.
TEST_F(IbusDatabase, ARoundTripKeepsEveryEngineSettingOfDebiansTables) {
  REQUIRE_FILE(kIbusEngine);
  std::size_t tested = 0;
  for (const char* name : {"cantonese", "erbi-qs", "stroke5", "cangjie5", "wubi-jidian86"}) {
    const std::string original = Table(name);
    if (!fs::exists(original)) continue;
    ++tested;
    const std::string source = Path(std::string(name) + ".txt");
    ASSERT_EQ(RunMbgen({"import", "-q", "--from", "ibus", original, "-o", source}).status, 0);
    const std::string ime = "SELECT attr, val FROM ime ORDER BY attr, val";
    const std::vector<std::string> settings = Rows(original, ime);
    // Settings from the database, into a database and into the text.
    const std::string db = Path(std::string(name) + ".db");
    const RunResult direct =
        RunMbgen({"export", "--to", "ibus", source, "-o", db, "--settings-from", original});
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(Rows(db, ime), settings) << name;
    for (const char* table : {"pinyin", "suggestion"}) {
      const std::string all = std::string("SELECT pinyin, zi, freq FROM ") + table;
      const std::string sql = std::string(table) == "pinyin"
                                  ? "SELECT rowid, pinyin, zi, freq FROM pinyin ORDER BY rowid"
                                  : "SELECT rowid, phrase, freq FROM suggestion ORDER BY rowid";
      EXPECT_EQ(Rows(db, sql), Rows(original, sql)) << name << ": " << table;
    }
    const std::string text = Path(std::string(name) + ".ibus.txt");
    ASSERT_EQ(
        RunMbgen({"export", "-q", "--to", "ibus", source, "-o", text, "--settings-from", original})
            .status,
        0);
    EXPECT_EQ(Rows(Createdb(text, Path(std::string(name) + ".createdb.db")), ime), settings)
        << name;
    // Settings from that text, into a database.
    const std::string again = Path(std::string(name) + ".again.db");
    ASSERT_EQ(
        RunMbgen({"export", "-q", "--to", "ibus", source, "-o", again, "--settings-from", text})
            .status,
        0);
    EXPECT_EQ(Rows(again, ime), settings) << name;
  }
  if (tested == 0) GTEST_SKIP() << "no ibus table of Debian is installed";
}

// What the table changed is the table's: another name, other rules, a longer code and a
// key the original does not declare; every other setting stays the original's.
TEST_F(IbusDatabase, TheSettingsATableChangedAreItsOwn) {
  const std::string original = Path("original.ibus.txt");
  test::WriteFile(original,
                  "SCIM_Generic_Table_Phrase_Library_TEXT\nVERSION_1_0\nBEGIN_DEFINITION\n"
                  "NAME = Old\nNAME.zh_CN = 旧\nMAX_KEY_LENGTH = 2\nVALID_INPUT_CHARS = ab\n"
                  "COMMIT_KEYS = Return\nSELECT_KEYS = 1,2,3\nUSER_CAN_DEFINE_PHRASE = FALSE\n"
                  "DYNAMIC_ADJUST = TRUE\nPAGE_UP_KEYS == Page_Up,equal=\n"
                  "RULES = ce2:p11+p12+p21+p22\nEND_DEFINITION\n"
                  "BEGIN_CHAR_PROMPTS_DEFINITION\na 日\nb 月\nEND_CHAR_PROMPTS_DEFINITION\n"
                  "BEGIN_TABLE\nab\t甲\t1\nEND_TABLE\n");
  test::WriteFile(
      Path("new.txt"),
      test::BytesOf(test::SourceText({u"Name=New", u"MaxCodes=3", u"UsedCodes=abc", u"WildChar=z",
                                      u"NumRules=1", u"ce2=p11+p21+p22", u"[Text]", u"甲abc"})));
  const RunResult out = RunMbgen({"export", "--to", "ibus", Path("new.txt"), "-o", Path("new.db"),
                                  "--settings-from", original});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.err.find("the table's name 'New' is not the original's 'Old'"), std::string::npos)
      << out.err;
  const auto value = [&](const std::string& attr) {
    const std::vector<std::string> rows =
        Rows(Path("new.db"), "SELECT val FROM ime WHERE attr = '" + attr + "'");
    return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
  };
  EXPECT_EQ(value("name"), "New");
  EXPECT_EQ(value("name.zh_cn"), "旧");
  EXPECT_EQ(value("max_key_length"), "3");
  EXPECT_EQ(value("valid_input_chars"), "abc");
  EXPECT_EQ(value("rules"), "ce2:p11+p21+p22");
  EXPECT_EQ(value("commit_keys"), "Return");
  EXPECT_EQ(value("select_keys"), "1,2,3");
  EXPECT_EQ(value("user_can_define_phrase"), "FALSE");
  EXPECT_EQ(value("dynamic_adjust"), "TRUE");
  EXPECT_EQ(value("page_up_keys"), "Page_Up,equal=");
  EXPECT_EQ(value("char_prompts"), "{'a': '日', 'b': '月'}");
  // A file that is neither ibus's database nor its text is refused, naming it.
  test::WriteFile(Path("not.txt"), "hello\n");
  const RunResult refused = RunMbgen({"export", "--to", "ibus", Path("new.txt"), "-o",
                                      Path("other.db"), "--settings-from", Path("not.txt")});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("not.txt: error: the file has no BEGIN_DEFINITION"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(Path("other.db")));
  // Each framework takes its own kind of original: an ibus database is no rime head.
  const RunResult rime = RunMbgen({"export", "--to", "rime", Path("new.txt"), "-o",
                                   Path("new.dict.yaml"), "--settings-from", original});
  EXPECT_EQ(rime.status, 1) << rime.err;
  EXPECT_NE(rime.err.find("it is no rime dictionary; nothing was written"), std::string::npos)
      << rime.err;
  EXPECT_FALSE(fs::exists(Path("new.dict.yaml")));
}

// The char prompts of a text are stored as ibus-table-createdb stores them, Python's repr
// of their dict: quotes, backslashes and characters repr escapes included.
TEST_F(IbusDatabase, CharPromptsAreStoredAsIbusTableCreatedbStoresThem) {
  REQUIRE_FILE(kIbusEngine);
  const std::string original = Path("prompts.ibus.txt");
  test::WriteFile(original,
                  "SCIM_Generic_Table_Phrase_Library_TEXT\nVERSION_1_0\nBEGIN_DEFINITION\n"
                  "NAME = t\nVALID_INPUT_CHARS = abc\nEND_DEFINITION\n"
                  "BEGIN_CHAR_PROMPTS_DEFINITION\na 日\n' ⺃\nb x'y\"z\nc \\\n\\ \"\n"
                  "### x 注\n\xE2\x80\x8B \xC2\xAD\na 月\nEND_CHAR_PROMPTS_DEFINITION\n"
                  "BEGIN_TABLE\nab\t甲\t1\nEND_TABLE\n");
  const std::string theirs = Createdb(original, Path("prompts.createdb.db"));
  const std::string source = Fixture();
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", Path("ours.db"),
                      "--settings-from", original})
                .status,
            0);
  const std::string sql = "SELECT val FROM ime WHERE attr = 'char_prompts'";
  EXPECT_EQ(Rows(Path("ours.db"), sql), Rows(theirs, sql));
  // And back through the text the export writes.
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", Path("ours.txt"),
                      "--settings-from", Path("ours.db")})
                .status,
            0);
  EXPECT_EQ(Rows(Createdb(Path("ours.txt"), Path("ours.createdb.db")), sql), Rows(theirs, sql));
}

// What the export counts as written is what ibus keeps, on every table Debian installs:
// the words ibus-table lists at their codes (each once) in the database the export
// writes and in the one ibus-table-createdb makes of its text. Each imports back without
// --wildcard (easy-big's codes use every key, and its wildcard is ?).
TEST_F(IbusDatabase, TheExportCountsWhatIbusKeepsOfEveryDebianTable) {
  REQUIRE_FILE(kIbusEngine);
  std::size_t tested = 0;
  const std::string kept = "SELECT count(*) FROM (SELECT DISTINCT tabkeys, phrase FROM phrases)";
  for (const fs::directory_entry& file : fs::directory_iterator(kTables)) {
    if (file.path().extension() != ".db") continue;
    const std::string name = file.path().stem().string();
    ++tested;
    const std::string source = Path(name + ".txt");
    const RunResult imported =
        RunMbgen({"import", "-q", "--from", "ibus", file.path().string(), "-o", source});
    ASSERT_EQ(imported.status, 0) << name << imported.err;
    const RunResult direct = RunMbgen({"export", "--to", "ibus", source, "-o", Path(name + ".db"),
                                       "--settings-from", file.path().string()});
    ASSERT_EQ(direct.status, 0) << name << direct.err;
    // And every engine setting is the original's.
    const std::string ime = "SELECT attr, val FROM ime ORDER BY attr, val";
    EXPECT_EQ(Rows(Path(name + ".db"), ime), Rows(file.path().string(), ime)) << name;
    EXPECT_EQ(Rows(Path(name + ".db"), kept),
              std::vector<std::string>{std::to_string(Written(direct.err))})
        << name;
    const RunResult text =
        RunMbgen({"export", "--to", "ibus", source, "-o", Path(name + ".ibus.txt")});
    ASSERT_EQ(text.status, 0) << name << text.err;
    EXPECT_EQ(Rows(Createdb(Path(name + ".ibus.txt"), Path(name + ".createdb.db")), kept),
              std::vector<std::string>{std::to_string(Written(text.err))})
        << name;
    const RunResult back =
        RunMbgen({"import", "-q", "--from", "ibus", Path(name + ".db"), "-o", "/dev/null"});
    EXPECT_EQ(back.status, 0) << name << back.err;
  }
  if (tested == 0) GTEST_SKIP() << "no ibus table of Debian is installed";
  RecordProperty("tables", static_cast<int>(tested));
}

// Noncharacters, a line separator, a byte-order mark and characters beyond the Basic
// Multilingual Plane are words ibus-table-createdb keeps, and the database too: all are
// counted as written, and all are there.
TEST_F(IbusDatabase, UnusualCharactersAreKeptAndCountedAsIbusKeepsThem) {
  REQUIRE_FILE(kIbusEngine);
  const std::string source = Path("odd.txt");
  test::WriteFile(source, test::BytesOf(test::SourceText(
                              {u"Name=odd", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                               u"NumRules=0", u"[Text]", u"\uFDD0a", u"\uFFFEab", u"\uFFFFb",
                               u"\U0001FFFFba", u"\u2028aa", u"\uFEFF\u4E00bb", u"\U00020000a"})));
  const RunResult text = RunMbgen({"export", "--to", "ibus", source, "-o", Path("odd.ibus.txt")});
  ASSERT_EQ(text.status, 0) << text.err;
  const RunResult direct = RunMbgen({"export", "--to", "ibus", source, "-o", Path("odd.db")});
  ASSERT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(Written(text.err), 7u) << text.err;
  EXPECT_EQ(Written(direct.err), 7u) << direct.err;
  const std::string sql = "SELECT tabkeys, phrase FROM phrases ORDER BY id";
  const std::vector<std::string> created = Rows(Createdb(Path("odd.ibus.txt"), Path("c.db")), sql);
  EXPECT_EQ(created.size(), 7u);
  EXPECT_EQ(Rows(Path("odd.db"), sql), created);
}

// encode codes erbi-qs's idioms that hold "，" as ibus-table's own parse_phrase does: only
// the characters the rule takes need a code.
TEST_F(IbusDatabase, EncodeCodesIdiomsWithPunctuationAsIbusTableDoes) {
  REQUIRE_FILE(kIbusEngine);
  REQUIRE_FILE(Table("erbi-qs"));
  const std::string source = Path("erbi-qs.txt");
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "ibus", Table("erbi-qs"), "-o", source}).status, 0);
  std::string idioms;
  for (const std::string& row :
       Rows(Table("erbi-qs"), "SELECT DISTINCT phrase FROM phrases WHERE phrase LIKE '%，%'")) {
    idioms += row + "\n";
  }
  test::WriteFile(Path("idioms.txt"), idioms);
  const RunResult ours = RunMbgen({"encode", source, Path("idioms.txt")});
  ASSERT_EQ(ours.status, 0) << ours.err;
  fs::create_directories(Path("home"));
  const RunResult theirs = RunProgram(
      {"env", "HOME=" + Path("home"), "python3", "-c",
       "import os, shutil, sys, tempfile\n"
       "sys.path.insert(0, '/usr/share/ibus-table/engine')\n"
       "import tabsqlitedb\n"
       "with tempfile.TemporaryDirectory() as d:\n"
       "    copy = os.path.join(d, 'erbi-qs.db')\n"
       "    shutil.copy(sys.argv[1], copy)\n"
       "    db = tabsqlitedb.TabSqliteDb(filename=copy, user_db='', unit_test=True)\n"
       "    for line in open(sys.argv[2], encoding='utf-8'):\n"
       "        print(line.rstrip('\\n') + '\\t' + db.parse_phrase(line.rstrip('\\n')))\n",
       Table("erbi-qs"), Path("idioms.txt")});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  std::vector<std::string> a = Lines(ours.out);
  std::vector<std::string> b = Lines(theirs.out);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_GE(b.size(), 35u);
  EXPECT_EQ(a, b);
}

// --install writes the database where ibus-table looks for a user's own tables (asked of
// its own module), never over one without --force; -o NAME.db likewise.
TEST_F(IbusDatabase, InstallGoesWhereIbusTableLooksAndWritesOverNothingUnasked) {
  REQUIRE_FILE(kIbusEngine);
  const std::string source = Fixture();
  fs::create_directories(Path("home"));
  const std::vector<std::string> env{"env", "-u", "XDG_DATA_HOME", "HOME=" + Path("home")};
  const RunResult installed = RunMbgen({"export", "--to", "ibus", "--install", source}, env);
  ASSERT_EQ(installed.status, 0) << installed.err;
  std::vector<std::string> ask = env;
  ask.insert(ask.end(),
             {"python3", "-c",
              "import sys, os; sys.path.insert(0, '/usr/share/ibus-table/engine'); "
              "import ibus_table_location as l; print(os.path.join(l.data_home(), 'byo-tables'))"});
  const RunResult folder = RunProgram(ask);
  ASSERT_EQ(folder.status, 0) << folder.err;
  const fs::path where = fs::path(Lines(folder.out).at(0)) / "t.db";
  EXPECT_TRUE(fs::is_regular_file(where)) << where;
  EXPECT_NE(installed.err.find("-> " + where.string()), std::string::npos) << installed.err;
  const std::string before = test::ReadFile(where);
  // Again: refused, the table as it was; with --force, written.
  const RunResult again = RunMbgen({"export", "--to", "ibus", "--install", source}, env);
  EXPECT_EQ(again.status, 64);
  EXPECT_NE(again.err.find("exists; give --force to write over it"), std::string::npos)
      << again.err;
  EXPECT_EQ(test::ReadFile(where), before);
  EXPECT_EQ(RunMbgen({"export", "-q", "--to", "ibus", "--install", "--force", source}, env).status,
            0);
  // -o NAME.db that exists: the same.
  test::WriteFile(Path("mine.db"), "mine");
  EXPECT_EQ(RunMbgen({"export", "--to", "ibus", source, "-o", Path("mine.db")}).status, 64);
  EXPECT_EQ(test::ReadFile(Path("mine.db")), "mine");
  EXPECT_EQ(
      RunMbgen({"export", "-q", "--to", "ibus", source, "-o", Path("mine.db"), "--force"}).status,
      0);
  EXPECT_NE(test::ReadFile(Path("mine.db")), "mine");
  // With -o: usage.
  EXPECT_EQ(RunMbgen({"export", "--to", "ibus", "--install", source, "-o", Path("x.db")}).status,
            64);
}

// /dev/null is how a user tries a run without keeping it: taken by import and export.
TEST_F(IbusDatabase, TheNullDeviceTakesAnOutput) {
  const std::string source = Fixture();
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", Path("t.ibus.txt")}).status, 0);
  const RunResult imported =
      RunMbgen({"import", "--from", "ibus", Path("t.ibus.txt"), "-o", "/dev/null"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("-> /dev/null"), std::string::npos) << imported.err;
  EXPECT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", "/dev/null"}).status, 0);
}

}  // namespace
}  // namespace mbgen
