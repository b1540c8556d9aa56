// Tables from and to the other frameworks, and phrase codes, as a user meets them: the
// installed tables of Debian import, check, compile and verify; the peers' own compilers
// take our exports; round trips give the same source; no command writes over its input.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "format/CodeTableLayout.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/WorkedExample.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::RunMbgen;
using test::RunProgram;
using test::RunResult;

constexpr const char* kWubi86 = "/usr/share/rime-data/wubi86.dict.yaml";
constexpr const char* kRimeCangjie = "/usr/share/rime-data/cangjie5.dict.yaml";
constexpr const char* kJidian = "/usr/share/ibus-table/tables/wubi-jidian86.db";
constexpr const char* kIbusCangjie = "/usr/share/ibus-table/tables/cangjie5.db";
constexpr const char* kHaifeng = "/usr/share/ibus-table/tables/wubi-haifeng86.db";
constexpr const char* kWbx = "/usr/share/libime/wbx.main.dict";
constexpr const char* kIbusEngine = "/usr/share/ibus-table/engine/tabsqlitedb.py";

#define REQUIRE_FILE(path) \
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed (./dev setup installs it)"

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines "word\tcode" that lookup prints for a code, as words.
std::vector<std::string> WordsFound(const RunResult& lookup) {
  std::vector<std::string> words;
  for (const std::string& line : Lines(lookup.out))
    words.push_back(line.substr(0, line.find('\t')));
  return words;
}

class Interop : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (work.path() / name).string(); }

  // Imports, checks, compiles with and without --sorted (the same file), verifies, and
  // looks up `code`: its words in the framework's candidate order.
  void ImportAndCompile(const std::string& format, const std::string& input,
                        const std::string& code, const std::vector<std::string>& words,
                        const std::vector<std::string>& extra = {}) {
    const std::string source = Path(format + ".txt");
    std::vector<std::string> args{"import", "--from", format, input, "-o", source};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult imported = RunMbgen(args);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.err.find("entries written"), std::string::npos) << imported.err;
    ASSERT_EQ(RunMbgen({"check", "-q", source}).status, 0);
    ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", Path("plain.mb")}).status, 0);
    ASSERT_EQ(RunMbgen({"compile", "-q", "--sorted", source, "-o", Path("sorted.mb")}).status, 0);
    EXPECT_EQ(test::ReadFile(Path("plain.mb")), test::ReadFile(Path("sorted.mb")));
    const RunResult verified = RunMbgen({"verify", Path("plain.mb")});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(WordsFound(RunMbgen({"lookup", Path("plain.mb"), code})), words);
  }

  test::TempDir work;
};

TEST_F(Interop, RimeTablesImportCompileAndKeepTheirOrder) {
  REQUIRE_FILE(kWubi86);
  ImportAndCompile("rime", kWubi86, "aaaa", {"工", "恭恭敬敬", "㠭"});
  REQUIRE_FILE(kRimeCangjie);
  ImportAndCompile("rime", kRimeCangjie, "a", {"日", "曰"});
}

TEST_F(Interop, IbusDatabasesImportCompileAndKeepTheirOrder) {
  REQUIRE_FILE(kJidian);
  ImportAndCompile("ibus", kJidian, "aaaa", {"工", "恭恭敬敬", "㠭"});
  REQUIRE_FILE(kIbusCangjie);
  ImportAndCompile("ibus", kIbusCangjie, "a", {"日", "曰"});
}

TEST_F(Interop, LibimeTablesImportCompileAndKeepTheirOrder) {
  REQUIRE_FILE(kWbx);
  const std::string text = Path("wbx.txt");
  ASSERT_EQ(RunProgram({"libime_tabledict", "-d", kWbx, text}).status, 0);
  ImportAndCompile("libime", text, "aaaa", {"工", "恭恭敬敬"}, {"--name", "五笔"});
  // The rules the table declares, as the window shows them.
  const RunResult checked = RunMbgen({"check", Path("libime.txt")});
  EXPECT_NE(checked.out.find("ce2=p11+p12+p21+p22\n             ce3=p11+p21+p31+p32\n"
                             "             ca4=p11+p21+p31+n11\n"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("五笔"), std::string::npos);
}

TableContent ContentOfSource(const std::string& sourcePath) {
  const std::string bytes = test::ReadFile(sourcePath);
  const SourceUnits units = UnitsFromBytes(bytes.data(), bytes.size());
  return ContentFromSource(std::u16string_view(units.data(), units.size()), sourcePath);
}

// The entries of a source, "word code" in the order of its lines.
std::vector<std::u16string> EntriesOf(const TableContent& content) {
  std::vector<std::u16string> entries;
  for (const ContentEntry& e : content.entries)
    entries.push_back(std::u16string(e.word) + u' ' + std::u16string(e.code));
  return entries;
}

// The phrase-building codes of a source that are none of their character's codes.
std::vector<std::string> StemsThatAreNoCode(const TableContent& content) {
  std::map<char16_t, std::set<std::u16string>> codes;
  for (const ContentEntry& e : content.entries) {
    if (e.word.size() == 1) codes[e.word[0]].emplace(e.code);
  }
  std::vector<std::string> strays;
  for (const auto& [character, stem] : content.stems) {
    if (!codes[character].contains(stem))
      strays.push_back(Utf8FromUtf16(std::u16string(1, character) + u' ' + stem));
  }
  return strays;
}

// A round trip through a peer keeps the entries and their order; the import back gives
// a character with several codes the one its framework builds phrases from, so the
// stems the original had stay and the others are codes of their characters.
void ExpectSameTable(const std::string& original, const std::string& back) {
  const TableContent a = ContentOfSource(original);
  const TableContent b = ContentOfSource(back);
  EXPECT_TRUE(EntriesOf(a) == EntriesOf(b)) << back << " holds other entries than " << original;
  for (const auto& [character, stem] : a.stems) {
    const auto it = b.stems.find(character);
    EXPECT_TRUE(it != b.stems.end() && it->second == stem)
        << Utf8FromUtf16(std::u16string(1, character));
  }
  TableContent added = b;
  for (const auto& [character, stem] : a.stems) added.stems.erase(character);
  EXPECT_EQ(StemsThatAreNoCode(added), std::vector<std::string>{});
}

// The words of each code of a source, in the order of its lines.
std::map<std::string, std::vector<std::string>> WordsByCode(const std::string& sourcePath) {
  const TableContent content = ContentOfSource(sourcePath);
  std::map<std::string, std::vector<std::string>> words;
  for (const ContentEntry& e : content.entries)
    words[Utf8FromUtf16(e.code)].push_back(Utf8FromUtf16(e.word));
  return words;
}

// How the candidates of an ibus database's import compare with the order of ibus-table's
// own best_candidates (its Python module, given the rows of each code as its select_words
// merges them): the codes with two candidates or more, those in the same order, and a few
// that differ. Words the import leaves out (a code unit in the word, say) are left out of
// both lists, and ibus-table shows at most 100.
struct PeerComparison {
  std::size_t codes = 0;
  std::size_t same = 0;
  std::vector<std::string> differing;
};

class IbusPeer : public Interop {
 protected:
  PeerComparison Compare(const std::string& db) {
    PeerComparison result;
    const std::string source = Path("ibus.txt");
    EXPECT_EQ(RunMbgen({"import", "-q", "--from", "ibus", db, "-o", source}).status, 0);
    const auto ours = WordsByCode(source);
    fs::create_directories(Path("home"));
    const RunResult theirs =
        RunProgram({"env", "HOME=" + Path("home"), "python3",
                    std::string(MBGEN_SOURCE_DIR) + "/tests/cli/ibus-candidates", db});
    EXPECT_EQ(theirs.status, 0) << theirs.err;
    for (const std::string& line : Lines(theirs.out)) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
      const std::string code = fields.front();
      const auto it = ours.find(code);
      const std::vector<std::string> mine =
          it == ours.end() ? std::vector<std::string>{} : it->second;
      const std::set<std::string> mineSet(mine.begin(), mine.end());
      const std::set<std::string> shown(fields.begin() + 1, fields.end());
      std::vector<std::string> a, b;
      for (auto f = fields.begin() + 1; f != fields.end(); ++f)
        if (mineSet.contains(*f)) a.push_back(*f);
      for (const std::string& w : mine)
        if (shown.contains(w)) b.push_back(w);
      if (a.size() < 2) continue;
      ++result.codes;
      if (a == b) {
        ++result.same;
      } else if (result.differing.size() < 5) {
        result.differing.push_back(line);
      }
    }
    return result;
  }
};

// Every code with several candidates lists them as ibus-table does, in Debian's tables.
TEST_F(IbusPeer, IbusDatabasesKeepTheCandidateOrderOfIbusTable) {
  REQUIRE_FILE(kIbusEngine);
  for (const char* db : {kJidian, kHaifeng, kIbusCangjie}) {
    REQUIRE_FILE(db);
    const PeerComparison c = Compare(db);
    ASSERT_GT(c.codes, 1000u) << db;
    EXPECT_GE(static_cast<double>(c.same), 0.999 * static_cast<double>(c.codes))
        << db << ": " << c.same << " of " << c.codes << " codes, e.g. "
        << ::testing::PrintToString(c.differing);
    RecordProperty(fs::path(db).stem().string() + "_codes", static_cast<int>(c.codes));
    RecordProperty(fs::path(db).stem().string() + "_same", static_cast<int>(c.same));
  }
}

// The same, exactly, for tables no real one is like: frequencies and user frequencies of
// either sign and up to 2^40, one word with one code in rows far apart, row ids negative
// and past 2^31, first characters that tie by Big5 (ア has a code in ibus-table's Big5
// only, 𠀀 none) in a cangjie5 table and by code point in another; and one of 80,000
// rows, which the import reads, sorts and merges on several threads.
TEST_F(IbusPeer, GeneratedDatabasesKeepTheCandidateOrderOfIbusTable) {
  REQUIRE_FILE(kIbusEngine);
  const std::vector<std::string> characters{"一", "丁", "人", "三", "丙", "甲",
                                            "墻", "あ", "ア", "～", "𠀀"};
  std::uint64_t state = 7;
  const auto next = [&](std::uint64_t below) {  // a fixed sequence, the same everywhere
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % below;
  };
  const auto signedNext = [&](std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(next(static_cast<std::uint64_t>(high - low)));
  };
  for (const std::string name : {"cangjie5.db", "generated.db", "large.db"}) {
    const int rows = name == "large.db" ? 80000 : 4000;
    fs::create_directories(Path(name) + ".d");
    const std::string db = Path(name) + ".d/" + name;
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    std::string sql =
        "CREATE TABLE ime (attr TEXT, val TEXT);"
        "INSERT INTO ime VALUES ('name', 'generated'), ('valid_input_chars', 'abcd');"
        "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT,"
        " freq INTEGER, user_freq INTEGER);"
        "BEGIN;";
    std::set<std::int64_t> ids;
    for (int row = 0; row < rows; ++row) {
      std::int64_t id = 0;
      do {
        const std::uint64_t kind = next(3);
        id = kind == 0   ? signedNext(1, 1000000)
             : kind == 1 ? -signedNext(1, std::int64_t{1} << 40)
                         : signedNext(std::int64_t{1} << 31, std::int64_t{1} << 62);
      } while (!ids.insert(id).second);
      std::string code, word;
      for (std::uint64_t k = 0, n = 1 + next(3); k < n; ++k) code += "abcd"[next(4)];
      for (std::uint64_t k = 0, n = 1 + next(3); k < n; ++k)
        word += characters[next(characters.size())];
      const std::uint64_t kind = next(3);
      const std::int64_t freq = kind == 0   ? signedNext(0, 5)
                                : kind == 1 ? signedNext(-3, 3)
                                            : signedNext(0, std::int64_t{1} << 40);
      const std::uint64_t userKind = next(8);
      const std::int64_t userFreq = userKind == 0   ? signedNext(-2, 4)
                                    : userKind == 1 ? std::int64_t{1} << 40
                                                    : 0;
      sql += "INSERT INTO phrases VALUES (" + std::to_string(id) + ", '" + code + "', '" + word +
             "', " + std::to_string(freq) + ", " + std::to_string(userFreq) + ");";
    }
    sql += "COMMIT;";
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_close(handle);
    const PeerComparison c = Compare(db);
    ASSERT_GT(c.codes, 50u) << name;
    EXPECT_EQ(c.same, c.codes) << name << ": " << ::testing::PrintToString(c.differing);
  }
}

// At the edges of the numbers a frequency can be: integers past 2^53 that one double
// holds, real numbers between integers, an integer and the real number it rounds to,
// and the highest of each kind; ibus-table and SQLite compare them exactly.
TEST_F(IbusPeer, FrequenciesAtTheEdgesOfTheirNumbersKeepTheOrderOfIbusTable) {
  REQUIRE_FILE(kIbusEngine);
  fs::create_directories(Path("edges.d"));
  const std::string db = Path("edges.d/edges.db");
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE ime (attr TEXT, val TEXT);"
      "INSERT INTO ime VALUES ('name', 'edges'), ('valid_input_chars', 'abcdefgh');"
      "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT,"
      " freq INTEGER, user_freq INTEGER);"
      "INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES"
      // 2^53 and 2^53 + 1 are one double; 1.2 and 1.5 one integer.
      " ('a', '一', 9007199254740992, 0), ('a', '丁', 9007199254740993, 0),"
      " ('b', '七', 1.2, 0), ('b', '万', 1.5, 0), ('b', '丈', 1, 0), ('b', '三', 2, 0),"
      // The highest integer, below the real number 2^63 it rounds to; the lowest ones.
      " ('c', '上', 9223372036854775807, 0), ('c', '下', 9223372036854775806, 0),"
      " ('c', '丌', 9.2233720368547758e18, 0), ('c', '不', 9223372036854775295, 0),"
      " ('d', '与', -9223372036854775808, 0), ('d', '丐', -9223372036854775807, 0),"
      " ('d', '丑', -9.2233720368547758e18, 0), ('d', '专', -9007199254740993, 0),"
      " ('d', '且', -9007199254740992, 0),"
      // The same for the user frequencies, above equal frequencies.
      " ('e', '丕', 5, 9007199254740992), ('e', '世', 5, 9007199254740993),"
      " ('e', '丘', 5, 2.5), ('e', '丙', 5, 2),"
      // One word with one code in rows apart: the highest of its frequencies counts.
      " ('f', '业', 9007199254740992, 0), ('f', '丛', 9007199254740993, 0),"
      " ('f', '业', 9007199254740994, 0), ('g', '东', 0.5, 0), ('g', '丝', 0, 0),"
      " ('g', '东', -1, 0);";
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_close(handle);
  const PeerComparison c = Compare(db);
  EXPECT_EQ(c.codes, 7u);
  EXPECT_EQ(c.same, c.codes) << ::testing::PrintToString(c.differing);
  // The words of the first code as ibus-table gives them, to show the test sees them.
  const auto words = WordsByCode(Path("ibus.txt"));
  EXPECT_EQ(words.at("a"), (std::vector<std::string>{"丁", "一"}));
  EXPECT_EQ(words.at("b"), (std::vector<std::string>{"三", "万", "七", "丈"}));
}

// A source imported from wubi86, for the exports.
class Exports : public Interop {
 protected:
  void SetUp() override {
    if (!fs::exists(kWubi86)) GTEST_SKIP() << kWubi86 << " is not installed";
    ASSERT_EQ(RunMbgen({"import", "-q", "--from", "rime", kWubi86, "-o", source}).status, 0);
  }
  std::string source = Path("wubi86.txt");
};

// The rows of an ibus database for one code, in ibus's order.
std::vector<std::string> IbusWords(const std::string& db, const std::string& code) {
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(
      sqlite3_prepare_v2(handle, "SELECT phrase FROM phrases WHERE tabkeys = ?1 ORDER BY freq DESC",
                         -1, &statement, nullptr),
      SQLITE_OK);
  sqlite3_bind_text(statement, 1, code.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> words;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    words.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return words;
}

std::size_t IbusCount(const std::string& db, const char* table) {
  sqlite3* handle = nullptr;
  sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(handle, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &statement,
                     nullptr);
  std::size_t count = 0;
  if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return count;
}

TEST_F(Exports, IbusTableCreatedbTakesTheExportWithEveryEntryAndItsOrder) {
  const std::string text = Path("wubi86.ibus.txt");
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", text}).status, 0);
  const std::string db = Path("wubi86.db");
  const RunResult created = RunProgram({"ibus-table-createdb", "-n", db, "-s", text});
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(IbusCount(db, "phrases"), 136745u);
  // The 25 stems of wubi86, and for each other character with several codes the code
  // rime's encoder takes for it.
  EXPECT_EQ(IbusCount(db, "goucima"), 4383u);
  EXPECT_EQ(IbusWords(db, "aaaa"), (std::vector<std::string>{"工", "恭恭敬敬", "㠭"}));
  // And the database imports back into the same table, as does the text, and both alike.
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "ibus", db, "-o", Path("back.txt")}).status, 0);
  ExpectSameTable(source, Path("back.txt"));
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "ibus", text, "-o", Path("back2.txt")}).status, 0);
  EXPECT_TRUE(test::ReadFile(Path("back2.txt")) == test::ReadFile(Path("back.txt")));
}

TEST_F(Exports, LibimeTabledictTakesTheExportWithEveryEntryAndItsOrder) {
  const std::string text = Path("wubi86.libime.txt");
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "libime", source, "-o", text}).status, 0);
  const std::string dict = Path("wubi86.main.dict");
  const RunResult built = RunProgram({"libime_tabledict", text, dict});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string dumped = Path("dumped.txt");
  ASSERT_EQ(RunProgram({"libime_tabledict", "-d", dict, dumped}).status, 0);
  // libime keeps every entry (it drops without a word what lies outside KeyCode= or
  // Length=), in our order within each code.
  std::vector<std::string> ours = Lines(test::ReadFile(text));
  std::vector<std::string> theirs = Lines(test::ReadFile(dumped));
  auto data = [](std::vector<std::string> lines) {
    std::vector<std::string> entries;
    bool in = false;
    for (const std::string& line : lines) {
      if (in && !line.starts_with("^")) entries.push_back(line);
      in = in || line == "[Data]";
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) {
                       return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
                     });
    return entries;
  };
  EXPECT_EQ(data(theirs), data(ours));
  EXPECT_EQ(data(ours).size(), 136745u);
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "libime", dumped, "--name", "wubi86", "-o",
                      Path("back.txt")})
                .status,
            0);
  ExpectSameTable(source, Path("back.txt"));
}

TEST_F(Exports, RimeExportImportsBackIntoTheSameSourceFromSourceOrTable) {
  const std::string dict = Path("wubi86.dict.yaml");
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "rime", source, "-o", dict}).status, 0);
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "rime", dict, "-o", Path("back.txt")}).status, 0);
  EXPECT_EQ(test::ReadFile(Path("back.txt")), test::ReadFile(source));
  // From the compiled table: the same entries in the engine's order.
  ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", Path("w.mb")}).status, 0);
  const RunResult fromTable = RunMbgen({"export", "--to", "rime", Path("w.mb")});
  ASSERT_EQ(fromTable.status, 0) << fromTable.err;
  EXPECT_NE(fromTable.out.find("\n工\taaaa\n恭恭敬敬\taaaa\n㠭\taaaa\n"), std::string::npos);
}

// An export to rime or libime keeps an entry a source holds twice (one word with one code
// on two lines); its import back keeps the first and counts the others as left out, and
// the words after a repeat stand a place higher at their code. ibus-table lists a word
// once at a code: its export counts the others as left out itself.
TEST_F(Interop, AnExportImportsBackIntoItsSourceLessItsRepeats) {
  const std::string source = Path("repeats.txt");
  test::WriteFile(
      source,
      test::BytesOf(test::SourceText({u"Name=t", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                      u"NumRules=1", u"ce2=p11+p12+p21+p22", u"[Text]", u"一a",
                                      u"丁ab", u"一a", u"七ab", u"丁ab", u"三ab"})));
  for (const char* peer : {"rime", "ibus", "libime"}) {
    const std::string exported = Path(std::string(peer) + "/t.dict.yaml");
    fs::create_directories(fs::path(exported).parent_path());
    const RunResult out = RunMbgen({"export", "--to", peer, source, "-o", exported});
    ASSERT_EQ(out.status, 0) << out.err;
    // ibus and libime keep one word at one code once, and the count says what they keep;
    // ibus's export leaves the repeats out itself, libime's text holds them for libime.
    const bool ibus = std::string(peer) == "ibus";
    const bool keepsOnce = ibus || std::string(peer) == "libime";
    EXPECT_NE(out.err.find(keepsOnce ? "4 of 6 entries written" : "6 of 6 entries written"),
              std::string::npos)
        << peer << out.err;
    const std::string back = Path(std::string(peer) + ".txt");
    const RunResult in = RunMbgen({"import", "--from", peer, exported, "-o", back});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.err.find(ibus ? "4 entries written, nothing left out"
                               : "4 entries written; left out: 2 repeated entries"),
              std::string::npos)
        << peer << in.err;
    const auto words = WordsByCode(back);
    EXPECT_EQ(words.at("a"), (std::vector<std::string>{"一"})) << peer;
    EXPECT_EQ(words.at("ab"), (std::vector<std::string>{"丁", "七", "三"})) << peer;
  }
}

// Beside the table of every writing command in SameFile_test.cpp: a rime dictionary is
// one of the files its import reads.
TEST_F(Exports, ImportRefusesToWriteOverTheDictionaryItReads) {
  const std::string dict = Path("w.dict.yaml");
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "rime", source, "-o", dict}).status, 0);
  const std::string before = test::ReadFile(dict);
  const RunResult r = RunMbgen({"import", "--from", "rime", dict, "-o", dict});
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.err.find("is the input itself; nothing was written"), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadFile(dict), before);
}

TEST_F(Exports, EncodeGivesTheRulesCodesAndAppendsOnlyWhatIsNew) {
  const std::string phrases = Path("p.txt");
  test::WriteFile(phrases, "工期\t100\n新词语\n\n中zh\n工\n");
  const RunResult coded = RunMbgen({"encode", source, phrases});
  EXPECT_EQ(coded.status, 2);  // two phrases could not be coded
  EXPECT_EQ(coded.out, "工期\taaad\n新词语\tuyyg\n");
  EXPECT_NE(coded.err.find("p.txt:4: warning: the phrase '中zh': the character 'z' has no code"),
            std::string::npos)
      << coded.err;
  EXPECT_NE(coded.err.find("p.txt:5: warning:"), std::string::npos);
  // The table gives the same codes as its source.
  ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", Path("w.mb")}).status, 0);
  EXPECT_EQ(RunMbgen({"encode", Path("w.mb"), phrases}).out, coded.out);

  test::WriteFile(phrases, "工期\n新词语\n新词语\n");
  const std::string before = test::ReadFile(source);
  const RunResult appended = RunMbgen({"encode", "--append", source, phrases});
  ASSERT_EQ(appended.status, 0) << appended.err;
  EXPECT_NE(appended.err.find("1 entry added"), std::string::npos) << appended.err;
  const std::string after = test::ReadFile(source);
  EXPECT_EQ(after, before + test::BytesOf(u"新词语uyyg\r\n"));
  EXPECT_EQ(RunMbgen({"check", "-q", source}).status, 0);
  // Appending again adds nothing.
  EXPECT_EQ(RunMbgen({"encode", "-q", "--append", source, phrases}).status, 0);
  EXPECT_EQ(test::ReadFile(source), after);
  EXPECT_EQ(RunMbgen({"encode", "--append", Path("w.mb"), phrases}).status, 64);
}

// A source and the table compiled from it give a phrase the same codes: a character's
// phrase-building code is what the compile stores, line over line.
TEST_F(Interop, EncodeGivesASourceTheCodesOfItsTable) {
  struct Case {
    std::vector<std::u16string_view> lines;  // after [Text]
    std::string phrases;
    std::string codes;
  };
  const std::vector<Case> cases = {
      // A full-length code on a later line writes over the second code of an earlier one.
      {{u"甲a abcd", u"甲efgh", u"乙c ijkl"}, "甲乙\n", "甲乙\tefij\n"},
      // Two codes of the longest length: the last line's is stored, the one code.
      {{u"甲ab", u"甲cd", u"乙ef"}, "甲乙\n", "甲乙\tcdef\n"},
      // A shorter code leaves the rest of an earlier one: 不gi, 不gii, 不i store iii.
      {{u"不gi", u"不gii", u"不i", u"乙ef"}, "不乙\n", "不乙\tiief\n"},
      // An empty second code writes nothing.
      {{u"甲ab", u"甲cd ", u"乙ef"}, "甲乙\n", "甲乙\tabef\n"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::u16string_view> lines = {
        u"Name=码",    u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
        u"WildChar=z", u"NumRules=1", u"ce2=p11+p12+p21+p22",
        u"[Text]"};
    lines.insert(lines.end(), cases[i].lines.begin(), cases[i].lines.end());
    const std::string source = Path("e" + std::to_string(i) + ".txt");
    const std::string table = Path("e" + std::to_string(i) + ".mb");
    const std::string phrases = Path("p" + std::to_string(i) + ".txt");
    test::WriteFile(source, test::BytesOf(test::SourceText(lines)));
    test::WriteFile(phrases, cases[i].phrases);
    ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", table}).status, 0) << i;
    const RunResult fromSource = RunMbgen({"encode", "-q", source, phrases});
    const RunResult fromTable = RunMbgen({"encode", "-q", table, phrases});
    EXPECT_EQ(fromTable.out, cases[i].codes) << i << fromTable.err;
    EXPECT_EQ(fromSource.out, cases[i].codes) << i << fromSource.err;
  }
}

// Keys that the peers treat specially: = in VALID_INPUT_CHARS (ibus-table-createdb splits
// a definition line at it), punctuation in KeyCode=, codes longer than the rules.
TEST_F(Interop, ThePeersTakePunctuationKeysAndLongCodes) {
  const std::string source = Path("punct.txt");
  test::WriteFile(source, test::BytesOf(test::SourceText(
                              {u"Name=标点", u"MaxCodes=6", u"UsedCodes=',./;=[]abc", u"WildChar=z",
                               u"NumRules=1", u"ce2=p11+p12+p21+p22", u"[Text]", u"甲a= a=",
                               u"乙;[", u"丙'abc]/", u"甲乙a=;[", u"丁abc,.a"})));
  ASSERT_EQ(RunMbgen({"check", "-q", source}).status, 0);
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", source, "-o", Path("p.ibus.txt")}).status, 0);
  const RunResult created =
      RunProgram({"ibus-table-createdb", "-n", Path("p.db"), "-s", Path("p.ibus.txt")});
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(IbusCount(Path("p.db"), "phrases"), 5u);
  EXPECT_EQ(IbusWords(Path("p.db"), "a=;["), (std::vector<std::string>{"甲乙"}));
  ASSERT_EQ(
      RunMbgen({"import", "-q", "--from", "ibus", Path("p.db"), "-o", Path("back.txt")}).status, 0);
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "libime", source, "-o", Path("p.libime.txt")}).status,
            0);
  ASSERT_EQ(RunProgram({"libime_tabledict", Path("p.libime.txt"), Path("p.main.dict")}).status, 0);
  ASSERT_EQ(RunProgram({"libime_tabledict", "-d", Path("p.main.dict"), Path("p.dump.txt")}).status,
            0);
  const std::string dumped = test::ReadFile(Path("p.dump.txt"));
  for (const char* line :
       {"\na= 甲\n", "\n;[ 乙\n", "\n'abc]/ 丙\n", "\na=;[ 甲乙\n", "\nabc,.a 丁\n"}) {
    EXPECT_NE(dumped.find(line), std::string::npos) << line << " in\n" << dumped;
  }
}

// The import lists the entries as a compile orders a bucket, letters folded to capitals:
// ab[ after abc, though [ comes before c. So --sorted and a plain compile agree.
TEST_F(Interop, AnImportCompilesAlikeSortedOrNot) {
  const std::string text = Path("order.libime");
  test::WriteFile(text, "KeyCode=[]abc\nLength=3\n[Data]\nab[ 甲\nabc 乙\nab] 丙\nab 丁\nab[ 戊\n");
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "libime", text, "-o", Path("order.txt")}).status,
            0);
  ASSERT_EQ(RunMbgen({"compile", "-q", Path("order.txt"), "-o", Path("plain.mb")}).status, 0);
  ASSERT_EQ(
      RunMbgen({"compile", "-q", "--sorted", Path("order.txt"), "-o", Path("sorted.mb")}).status,
      0);
  EXPECT_EQ(test::ReadFile(Path("plain.mb")), test::ReadFile(Path("sorted.mb")));
  EXPECT_EQ(WordsFound(RunMbgen({"lookup", "--prefix", Path("plain.mb"), "ab"})),
            (std::vector<std::string>{"丁", "乙", "甲", "戊", "丙"}));
}

// The summaries go to standard error after what was written; -q leaves errors alone, the
// warnings about what a source cannot carry too.
TEST_F(Interop, SummariesGoToStandardErrorAndQuietLeavesOnlyErrors) {
  const std::string text = Path("l.txt");
  test::WriteFile(text, "KeyCode=abc\nLength=4\n[Data]\nab 卡拉OK\na 中\n");
  const std::string source = Path("l-source.txt");
  RunResult r = RunMbgen({"import", "--from", "libime", text, "-o", source});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("mbgen: " + text + ":4: warning: the word '卡拉OK'"), std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("mbgen: " + text + ": libime, 1 entry written; left out: 1 word " +
                              "holding a unit from ' to { or a blank -> " + source + "\n"))
      << r.err;
  struct Case {
    std::vector<std::string> args;
    std::string summary;    // standard error without -q, after "mbgen: "
    bool quietHasWarnings;  // -q of export and encode prints the problems
  };
  const std::string phrases = Path("p.txt");
  test::WriteFile(phrases, "中中\n");
  test::WriteFile(Path("r.txt"), test::BytesOf(test::SourceExample()));
  const std::vector<Case> cases{
      {{"import", "--from", "libime", text, "-o", source}, "", false},
      {{"export", "--to", "rime", source, "-o", Path("l.dict.yaml")},
       source + ": rime, 1 of 1 entry written -> " + Path("l.dict.yaml") + "\n",
       false},
      {{"encode", Path("r.txt"), phrases, "-o", Path("codes.txt")},
       phrases + ": 0 phrases coded, 0 codes; 1 skipped -> " + Path("codes.txt") + "\n",
       true},
  };
  for (const Case& c : cases) {
    r = RunMbgen(c.args);
    EXPECT_EQ(r.out, "") << c.args[0];
    if (!c.summary.empty()) {
      EXPECT_TRUE(r.err.ends_with("mbgen: " + c.summary)) << r.err;
    }
    std::vector<std::string> quiet = c.args;
    quiet.insert(quiet.begin() + 1, "-q");
    r = RunMbgen(quiet);
    EXPECT_EQ(r.err.find("warning") != std::string::npos, c.quietHasWarnings) << c.args[0] << "\n"
                                                                              << r.err;
    EXPECT_EQ(r.err.find(" -> "), std::string::npos) << c.args[0] << "\n" << r.err;
  }
}

// A list of phrases that cannot be coded names the first five of each kind and counts the
// rest in one line a kind; the exit status and the summary count them all.
TEST_F(Interop, EncodeNamesFiveSkippedPhrasesOfEachKindAndCountsTheRest) {
  test::WriteFile(Path("r.txt"), test::BytesOf(test::SourceExample()));
  const std::string noCode = "the phrase '丙丙': the character '丙' has no code";
  const std::string noRule = "the phrase '甲乙甲': no rule is for phrases of 3 characters";
  struct Case {
    std::size_t each;  // phrases of each kind that cannot be coded
    bool append;
  };
  for (const Case& c : {Case{10000, false}, Case{5, false}, Case{6, true}}) {
    std::string list = "甲乙\n";
    for (std::size_t i = 0; i < c.each; ++i) list += "丙丙\n甲乙甲\n";
    const std::string phrases = Path("p.txt");
    test::WriteFile(phrases, list);
    const RunResult r =
        RunMbgen(c.append ? std::vector<std::string>{"encode", "--append", Path("r.txt"), phrases}
                          : std::vector<std::string>{"encode", Path("r.txt"), phrases});
    const std::string shown = std::to_string(c.each) + (c.append ? " appended" : "");
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, c.append ? "" : "甲乙\tabbc\n") << shown;
    const std::vector<std::string> err = Lines(r.err);
    const std::size_t more = c.each - 5;
    for (const std::string& kind : {noCode, noRule}) {
      EXPECT_EQ(std::count_if(err.begin(), err.end(),
                              [&](const std::string& line) {
                                return line.find(": warning: " + kind + "; skipped") !=
                                       std::string::npos;
                              }),
                5)
          << shown << "\n"
          << r.err;
      EXPECT_EQ(std::count(err.begin(), err.end(),
                           "mbgen: " + phrases + ": warning: " + std::to_string(more) +
                               (more == 1 ? " more warning" : " more warnings") +
                               " of the kind of the first 5 (" + kind + ") not named"),
                more == 0 ? 0 : 1)
          << shown << "\n"
          << r.err;
    }
    // Ten named, a count line for each kind with more, the summary.
    EXPECT_EQ(err.size(), 10u + (more == 0 ? 0 : 2) + 1) << shown << "\n" << r.err;
    EXPECT_NE(err.back().find("1 phrase coded, 1 code; " + std::to_string(2 * c.each) + " skipped"),
              std::string::npos)
        << err.back();
  }
}

TEST_F(Interop, NewCommandsHaveHelp) {
  for (const char* command : {"export", "encode", "import"}) {
    const RunResult r = RunMbgen({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Exit status"), std::string::npos) << command;
  }
  EXPECT_NE(RunMbgen({"import", "--help"}).out.find("--from"), std::string::npos);
}

// Imported from the peers' tables, every character builds phrases from a code it has:
// lookup --char shows one, the table and its source code phrases alike, and the exports
// of the table carry those codes (GOUCI, ^ lines) to compilers that take every entry.
TEST_F(Interop, EveryCharacterBuildsPhrasesFromACodeItHas) {
  REQUIRE_FILE(kWbx);
  ASSERT_EQ(RunProgram({"libime_tabledict", "-d", kWbx, Path("wbx.txt")}).status, 0);
  struct Case {
    const char* format;
    std::string input;
  };
  for (const Case& c : {Case{"ibus", kJidian}, Case{"ibus", kHaifeng}, Case{"ibus", kIbusCangjie},
                        Case{"libime", Path("wbx.txt")}}) {
    REQUIRE_FILE(c.input);
    SCOPED_TRACE(c.input);
    const std::string source = Path("t.txt");
    const std::string table = Path("t.mb");
    ASSERT_EQ(RunMbgen({"import", "-q", "--from", c.format, c.input, "-o", source}).status, 0);
    ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", table}).status, 0);
    const TableContent content = ContentOfSource(source);
    std::map<std::string, std::set<std::string>> codes;
    std::string phrases;
    for (const ContentEntry& e : content.entries) {
      if (e.word.size() == 1 && layout::CharSlot(e.word[0]) != 0) {
        codes[Utf8FromUtf16(e.word)].insert(Utf8FromUtf16(e.code));
      } else if (e.word.size() > 1) {
        phrases += Utf8FromUtf16(e.word) + "\n";
      }
    }
    std::vector<std::string> lookup{"lookup", table};
    for (const auto& [character, itsCodes] : codes) {
      lookup.push_back("--char");
      lookup.push_back(character);
    }
    const RunResult found = RunMbgen(lookup);
    std::size_t shown = 0;
    std::vector<std::string> strays;
    for (const std::string& line : Lines(found.out)) {
      const std::string character = line.substr(0, line.find('\t'));
      ++shown;
      if (!codes[character].contains(line.substr(line.find('\t') + 1)) && strays.size() < 5)
        strays.push_back(line);
    }
    EXPECT_EQ(shown, codes.size());
    EXPECT_EQ(strays, std::vector<std::string>{});

    test::WriteFile(Path("phrases.txt"), phrases);
    const RunResult fromSource = RunMbgen({"encode", source, Path("phrases.txt")});
    const RunResult fromTable = RunMbgen({"encode", table, Path("phrases.txt")});
    if (!content.ruleLines.empty()) {
      EXPECT_GT(fromSource.out.size(), phrases.size());
    }
    EXPECT_TRUE(fromSource.out == fromTable.out) << "encoding from the table and its source differ";

    ASSERT_EQ(RunMbgen({"export", "-q", "--to", "ibus", table, "-o", Path("t.ibus.txt")}).status,
              0);
    const RunResult created =
        RunProgram({"ibus-table-createdb", "-n", Path("t.db"), "-s", Path("t.ibus.txt")});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(IbusCount(Path("t.db"), "phrases"), content.entries.size());
    // ibus-table-createdb reads U+3000 as a blank: the export warns that it cannot carry it.
    EXPECT_EQ(IbusCount(Path("t.db"), "goucima"), codes.size() - codes.count("\u3000"));
    ASSERT_EQ(
        RunMbgen({"export", "-q", "--to", "libime", table, "-o", Path("t.libime.txt")}).status, 0);
    ASSERT_EQ(RunProgram({"libime_tabledict", Path("t.libime.txt"), Path("t.main.dict")}).status,
              0);
    ASSERT_EQ(
        RunProgram({"libime_tabledict", "-d", Path("t.main.dict"), Path("t.dump.txt")}).status, 0);
    std::size_t entries = 0, stems = 0;
    bool data = false;
    for (const std::string& line : Lines(test::ReadFile(Path("t.dump.txt")))) {
      if (data) ++(line.starts_with("^") ? stems : entries);
      data = data || line == "[Data]";
    }
    EXPECT_EQ(entries, content.entries.size());
    // libime keeps phrase-building codes only for a table with rules, and there every
    // character has one (a table with ^ lines builds no phrase of a character without).
    if (!content.ruleLines.empty()) {
      std::set<std::u16string> characters;
      for (const ContentEntry& e : content.entries) {
        if (e.word.size() == 1) characters.emplace(e.word);
      }
      EXPECT_EQ(stems, characters.size());
    }
  }
}

// Every record an import leaves out is listed by --dropped, one a line: where it stands,
// word, code and why, tab-separated, with a tab or line end of the file escaped; the
// warnings stay at five of a kind.
TEST_F(Interop, DroppedListsEveryRecordLeftOut) {
  const std::string text = Path("t.libime");
  std::string table = "KeyCode=abc\nLength=4\nPinyin=@\n[Data]\nab 甲\n";
  for (int i = 0; i < 7; ++i)
    table += "a" + std::string(1, static_cast<char>('x' + i % 3)) + " 乙\n";
  table += "@ab 丙\nab 甲\nabc 丁\tA\n";
  test::WriteFile(text, table);
  const RunResult r = RunMbgen({"import", "--from", "libime", text, "--name", "t", "-o",
                                Path("t.txt"), "--dropped", Path("d.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("(the first 5 named)"), std::string::npos) << r.err;
  std::size_t warnings = 0;
  for (const std::string& line : Lines(r.err))
    warnings += line.find("warning:") != std::string::npos;
  EXPECT_EQ(warnings, 5u + 1 + 1 + 1);  // five of seven codes, the pinyin, the repeat, 丁\tA
  const std::vector<std::string> dropped = Lines(test::ReadFile(Path("d.txt")));
  ASSERT_EQ(dropped.size(), 10u);
  EXPECT_EQ(dropped[0],
            "6\t乙\tax\tthe code 'ax' holds 'x', which is not in KeyCode (libime drops such an "
            "entry)");
  EXPECT_EQ(dropped[7].substr(0, dropped[7].find('\t', 3)), "13\t丙");
  EXPECT_EQ(dropped[8], "14\t甲\tab\tthe word '甲' with the code 'ab' again");
  EXPECT_TRUE(dropped[9].starts_with("15\t丁\\tA\tabc\t")) << dropped[9];
  // - writes the list to standard output, the source going to its file; not both there.
  const RunResult out =
      RunMbgen({"import", "-q", "--from", "libime", text, "-o", Path("t2.txt"), "--dropped", "-"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, test::ReadFile(Path("d.txt")));
  EXPECT_EQ(RunMbgen({"import", "--from", "libime", text, "--dropped", "-"}).status, 64);
  // A list that cannot be written leaves no source without it.
  EXPECT_EQ(RunMbgen({"import", "-q", "--from", "libime", text, "-o", Path("t4.txt"), "--dropped",
                      "/dev/full"})
                .status,
            3);
  EXPECT_FALSE(fs::exists(Path("t4.txt")));
  const RunResult over =
      RunMbgen({"import", "--from", "libime", text, "-o", Path("t3.txt"), "--dropped", text});
  EXPECT_EQ(over.status, 64);
  EXPECT_NE(over.err.find("--dropped " + text), std::string::npos) << over.err;
  EXPECT_EQ(test::ReadFile(text), table);
}

// A file plainly of another kind stops the import at once, with one message naming what
// it looks like and the command that makes its text.
TEST_F(Interop, BinaryInputStopsWithOneMessageAndItsCommand) {
  const std::string demo = std::string(MBGEN_SOURCE_DIR) + "/examples/demo.txt";
  ASSERT_EQ(RunMbgen({"compile", "-q", demo, "-o", Path("demo.mb")}).status, 0);
  // 0, the version 3, 26 keys, the keys and a NUL, then the longest code, as fcitx 4 begins.
  static constexpr char kFcitx4[] = "\0\0\0\0\3\x1a\0\0\0abcdefghijklmnopqrstuvwxyz\0\4";
  std::string fcitx4(kFcitx4, sizeof kFcitx4);
  fcitx4 += std::string(200, '\x01');
  test::WriteFile(Path("fcitx4.mb"), fcitx4);
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise += static_cast<char>(i * 7919 % 251);
  test::WriteFile(Path("noise.bin"), noise);
  struct Case {
    const char* from;
    std::string file;
    const char* says;
  };
  std::vector<Case> cases{
      {"libime", Path("demo.mb"), "a code table of mbgen (.mb); 'mbgen dump "},
      {"rime", demo, "UTF-16 text; 'iconv -f UTF-16 -t UTF-8 "},
      {"libime", Path("fcitx4.mb"), "a fcitx 4 table (.mb); 'libime_migrate_fcitx4_table -o "},
      {"ibus", Path("noise.bin"), "binary data"},
  };
  if (fs::exists(kIbusCangjie)) cases.push_back({"libime", kIbusCangjie, "--from ibus"});
  for (const Case& c : cases) {
    const RunResult r = RunMbgen({"import", "--from", c.from, c.file, "-o", Path("out.txt")});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("error: the file is no text: it looks like "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("out.txt")));
  }
}

// A fcitx5 table's .conf imports with the table's name and fcitx5's order; exported with
// the original's settings it gives a .conf that differs only in File=, and a dictionary
// that imports back into the same source. A damaged dictionary is named as such.
TEST_F(Interop, AFcitx5TableRoundTripKeepsItsSettingsNameAndOrder) {
  const std::string original = "/usr/share/fcitx5/inputmethod/wbx.conf";
  REQUIRE_FILE(original);
  const std::string source = Path("wbx.txt");
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "libime", original, "-o", source}).status, 0);
  const TableContent content = ContentOfSource(source);
  EXPECT_EQ(Utf8FromUtf16(content.name), "Wubi");
  const std::string dict = Path("out/wbx.main.dict"), conf = Path("out/wbx.conf");
  fs::create_directories(Path("out"));
  const RunResult out = RunMbgen({"export", "--to", "libime", source, "-o", dict, "--conf", conf,
                                  "--settings-from", original});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.err.find("99771 of 99771 entries written"), std::string::npos) << out.err;
  const std::vector<std::string> before = Lines(test::ReadFile(original));
  const std::vector<std::string> after = Lines(test::ReadFile(conf));
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].starts_with("File=")) {
      EXPECT_EQ(after[i], "File=" + dict);
    } else {
      EXPECT_EQ(after[i], before[i]);
    }
  }
  const std::string back = Path("back.txt");
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "libime", conf, "-o", back}).status, 0);
  EXPECT_TRUE(test::ReadFile(back) == test::ReadFile(source));
  // A second export would write over the .conf: refused without --force.
  const RunResult again = RunMbgen({"export", "-q", "--to", "libime", source, "-o", dict, "--conf",
                                    conf, "--settings-from", original});
  EXPECT_EQ(again.status, 64);
  EXPECT_NE(again.err.find("exists; give --force to write over it"), std::string::npos);

  std::string damaged = test::ReadFile(dict);
  damaged.resize(damaged.size() / 2);
  test::WriteFile(Path("damaged.main.dict"), damaged);
  for (const char* command : {"import", "stats", "diff"}) {
    std::vector<std::string> args{command};
    if (std::string(command) == "import") args = {"import", "--from", "libime", "-o", back};
    args.push_back(Path("damaged.main.dict"));
    if (std::string(command) == "diff") args.push_back(source);
    const RunResult r = RunMbgen(args);
    EXPECT_NE(r.err.find("the fcitx5 table in libime's binary form is damaged: the file ends "
                         "inside"),
              std::string::npos)
        << command << ": " << r.err;
    EXPECT_EQ(r.err.find("not sound"), std::string::npos) << r.err;
  }
}

// --install writes the dictionary and the input method into the user's fcitx5 folders
// ($XDG_DATA_HOME), the .conf naming the dictionary as fcitx5 finds it; never over an
// existing file without --force.
TEST_F(Interop, Fcitx5InstallWritesIntoTheUsersFoldersAndNeverOverAFile) {
  const std::string source = Path("t.txt");
  test::WriteFile(
      source, test::BytesOf(test::SourceText({u"Name=mytable", u"MaxCodes=2", u"UsedCodes=ab",
                                              u"WildChar=z", u"NumRules=1", u"ce2=p11+p12+p21+p22",
                                              u"[Text]", u"甲a", u"乙ab", u"甲乙ab"})));
  const std::string data = Path("data");
  const auto install = [&](std::vector<std::string> more) {
    std::vector<std::string> args{
        "env", "XDG_DATA_HOME=" + data, MBGEN_EXE, "export", "--to", "libime", source, "--install"};
    args.insert(args.end(), more.begin(), more.end());
    return RunProgram(args);
  };
  RunResult r = install({});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dict = data + "/fcitx5/table/mytable.main.dict";
  const std::string conf = data + "/fcitx5/inputmethod/mytable.conf";
  EXPECT_TRUE(fs::exists(dict));
  EXPECT_EQ(test::ReadFile(conf),
            "[InputMethod]\nName=mytable\nAddon=table\n\n[Table]\nFile=table/mytable.main.dict\n"
            "OrderPolicy=No\n");
  // The .conf reads back through the folders fcitx5 looks in.
  r = RunProgram({"env", "XDG_DATA_HOME=" + data, MBGEN_EXE, "import", "-q", "--from", "libime",
                  conf, "-o", Path("back.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Utf8FromUtf16(ContentOfSource(Path("back.txt")).name), "mytable");
  test::WriteFile(conf, "mine\n");
  r = install({});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(test::ReadFile(conf), "mine\n");
  r = install({"--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(test::ReadFile(conf), "mine\n");
  EXPECT_EQ(RunMbgen({"export", "--to", "rime", source, "--install"}).status, 64);
}

// ibus's cns11643 holds U+FFFFE and U+FFFFF, which libime drops: the export names them,
// and its count is what libime_tabledict keeps.
TEST_F(Interop, TheLibimeExportOfCns11643CountsWhatLibimeKeeps) {
  const std::string db = "/usr/share/ibus-table/tables/cns11643.db";
  REQUIRE_FILE(db);
  const std::string source = Path("cns.txt"), dict = Path("cns.main.dict");
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "ibus", db, "-o", source}).status, 0);
  const RunResult r = RunMbgen({"export", "--to", "libime", source, "-o", dict});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("holds the noncharacter U+FFFFF, which libime does not keep"),
            std::string::npos);
  EXPECT_NE(r.err.find("holds the noncharacter U+FFFFE, which libime does not keep"),
            std::string::npos);
  EXPECT_NE(r.err.find("libime, 92283 of 92285 entries written; libime would not keep 2 entries"),
            std::string::npos)
      << r.err;
  ASSERT_EQ(RunProgram({"libime_tabledict", "-d", dict, Path("cns.dump.txt")}).status, 0);
  std::size_t entries = 0;
  bool data = false;
  for (const std::string& line : Lines(test::ReadFile(Path("cns.dump.txt")))) {
    if (data && !line.starts_with("^")) ++entries;
    data = data || line == "[Data]";
  }
  EXPECT_EQ(entries, 92283u);
}

// A table without rules keeps no phrase-building code in libime: the export says how many
// it will lose (those that are no character's longest code, which its import gives back).
TEST_F(Interop, TheLibimeExportSaysWhatLibimeWillNotKeep) {
  const std::string source = Path("t.txt");
  test::WriteFile(source, test::BytesOf(test::SourceText({u"Name=t", u"MaxCodes=2", u"UsedCodes=ab",
                                                          u"WildChar=z", u"NumRules=0", u"[Text]",
                                                          u"甲a b", u"乙ab ab", u"乙b"})));
  const RunResult r = RunMbgen({"export", "--to", "libime", source, "-o", Path("t.main.dict")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the phrase-building code 'b' of '甲': libime keeps phrase-building "
                       "codes only in a table with rules"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("libime, 3 of 3 entries written; libime would not keep 1 "
                       "phrase-building code -> "),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace mbgen
