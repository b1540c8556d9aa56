// Files from strangers through the real command line: FIFOs and devices where a file is
// expected, links out of a dictionary's folder, escape bytes, NUL, oversized fields and
// databases with a write-ahead log. Each ends in a clear error or a warned drop; nothing
// appears beside the input, and nothing is read that should not be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RunMbgen.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

// Builds the text of a Rime dictionary. `extraHead` goes before the `...` that closes the YAML
// head, so it must be whole lines, each with its newline. An empty `body` stands for two good
// entries, which the entry counts expected below include.
std::string Dictionary(const std::string& extraHead, const std::string& body = "") {
  std::string text = "---\nname: top\nversion: '1'\nsort: original\n" + extraHead + "...\n";
  return text + (body.empty() ? "工\ta\n了\tb\n" : body);
}

// Wraps the two parts in the markers of an ibus-table text source. Both arguments are whole lines
// ending in a newline, since the END markers follow them directly.
std::string IbusText(const std::string& definition, const std::string& table) {
  return "BEGIN_DEFINITION\nNAME = t\nVALID_INPUT_CHARS = abcdefghijklmnopqrstuvwxyz\n" +
         definition + "END_DEFINITION\nBEGIN_TABLE\n" + table + "END_TABLE\n";
}

// An ibus database of two phrases; with `walRow`, a third one that stays in its
// write-ahead log (a copy of the database taken while the writer still had it open).
void MakeDatabase(const fs::path& path, bool walRow) {
  // The database is built under a second name, so that `path` first appears as a finished file
  // that no connection has open.
  const fs::path made = path.string() + ".making";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
  auto run = [&](const char* sql) {
    // A failed ASSERT returns from this lambda only, so the statements after it still run and
    // report their own failures.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  // With automatic checkpoints off, a committed row stays in the log until a checkpoint is asked
  // for, which is what lets the third row be kept out of the database file.
  run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
  run("CREATE TABLE ime (attr TEXT, val TEXT);"
      "INSERT INTO ime VALUES ('name', 't'), ('valid_input_chars', 'abcdefghijklmnopqrstuvwxyz');"
      "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, freq INTEGER,"
      " user_freq INTEGER);"
      "INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES ('a', '工', 9, 0),"
      " ('b', '了', 9, 0);");
  if (!walRow) {
    // The checkpoint moves all rows into the database file, and leaving WAL mode removes the log,
    // so the one file renamed below is complete by itself.
    run("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;");
    sqlite3_close(db);
    fs::rename(made, path);
    return;
  }
  // Puts the first two rows into the database file and empties the log. The row inserted next is
  // then in the log alone: a reader that ignores the log finds 2 phrases, one that honours it
  // finds 3.
  run("PRAGMA wal_checkpoint(TRUNCATE);");
  run("INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES ('c', '以', 9, 0);");
  // Both copies must be made before sqlite3_close: closing the last connection checkpoints the log
  // into the database and deletes it, and the third row would no longer be in a log.
  fs::copy_file(made, path);
  fs::copy_file(made.string() + "-wal", path.string() + "-wal");
  sqlite3_close(db);
  // SQLite may already have deleted the log and the shared-memory file on closing. fs::remove only
  // returns false for a name that is gone, so these lines hold either way.
  fs::remove(made);
  fs::remove(made.string() + "-wal");
  fs::remove(made.string() + "-shm");
}

// One row of the parameterised test: how to set up the input folder, how to run the program, and
// what the run must give. `make` is kept as a function because the folders exist only once the
// test runs.
struct Hostile {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  // Fills the input folder; returns the arguments of the run (the output goes to `out`).
  std::function<std::vector<std::string>(const fs::path& in, const fs::path& out)> make;
  int status;                         // 0: the run succeeds, with the drops warned of
  std::vector<std::string> messages;  // each in standard error (or the summary)
  std::string stdinPath;              // standard input, when not empty
  // Counted in bytes, so a Chinese character in UTF-8 takes three of them.
  std::size_t longestLine;            // no line of standard error is longer
  std::vector<std::string> prefix;    // runs the command through this (a bound on its time)
};

// Fills in what the cases share: a limit of 400 bytes for a line of standard error, and no command
// in front. A case that needs another value changes it in the returned object, as Bounded does.
Hostile Case(const char* name,
             std::function<std::vector<std::string>(const fs::path&, const fs::path&)> make,
             int status, std::vector<std::string> messages, std::string stdinPath = "") {
  return {name, std::move(make), status, std::move(messages), std::move(stdinPath), 400, {}};
}

// A case whose fault was a run that took minutes: should it come back, the run is ended
// after seconds of processor time, not waited for, and fails the test.
Hostile Bounded(Hostile c) {
  // The limit is on processor seconds, not elapsed time, so a busy machine that keeps the process
  // waiting does not use it up. It carries over when prlimit replaces itself with the command.
  c.prefix = {"prlimit", "--cpu=10"};
  return c;
}

// An ibus database whose table phrases is made by `phrases` (SQL); with `schema`, the
// table's statement in the schema is that one afterwards (as a hostile file's may be,
// whatever its rows were written by).
void MakeDatabaseWith(const fs::path& path, const std::string& phrases,
                      const std::string& schema = "") {
  // An ordinary connection builds the file, rows first and the schema change last, so the rows are
  // stored under the table's first statement.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql =
      "CREATE TABLE ime (attr TEXT, val TEXT); INSERT INTO ime VALUES ('name', 't');" + phrases;
  if (!schema.empty()) {
    // `schema` is placed inside a quoted SQL string, so each quote in it must come doubled:
    // `''x''` in the argument is stored as `'x'`. SQLite refuses an UPDATE of sqlite_master unless
    // writable_schema is on.
    sql += "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '" + schema +
           "' WHERE name = 'phrases'; PRAGMA writable_schema = OFF;";
  }
  // EXPECT and not ASSERT, so that the connection is closed even when a statement fails.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// The output goes to a folder of its own, so that the input folder can be compared before and
// after the run without allowing for a result in it.
std::vector<std::string> ImportIbus(const fs::path& database, const fs::path& out) {
  return {"import", "--from", "ibus", database.string(), "-o", (out / "t.txt").string()};
}

std::vector<std::string> ImportRime(const fs::path& in, const fs::path& out) {
  return {
      "import", "--from", "rime", (in / "top.dict.yaml").string(), "-o", (out / "t.txt").string()};
}

void Write(const fs::path& path, const std::string& bytes) {
  test::WriteFile(path, bytes);
}

// Built once and kept, but the lambdas run only inside the test, each with its own pair of
// temporary folders. Nothing is created on disk by building the list.
const std::vector<Hostile>& Cases() {
  static const std::vector<Hostile> cases = {
      Case("ImportTablesNamesAFifo",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml", Dictionary("import_tables:\n  - ff\n"));
             // No writer is attached to the FIFO, so a plain open for reading would block until
             // one came. The table `ff` is looked for as `ff.dict.yaml`, and the test body watches
             // that name.
             EXPECT_EQ(::mkfifo((in / "ff.dict.yaml").c_str(), 0600), 0);
             return ImportRime(in, out);
           },
           1, {"the table 'ff' of import_tables: '", "ff.dict.yaml' is a FIFO, not a file"}),
      Case("ImportTablesLinkToDevZero",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml", Dictionary("import_tables:\n  - zero\n"));
             // Reading /dev/zero never reaches an end, so the link has to be refused before its
             // target is read as a table.
             fs::create_symlink("/dev/zero", in / "zero.dict.yaml");
             return ImportRime(in, out);
           },
           1, {"leads out of the dictionary's folder, to /dev/zero"}),
      Case("ImportTablesLinkOutOfTheFolder",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml", Dictionary("import_tables:\n  - other\n"));
             // The target is a well-formed dictionary, which leaves its place outside the folder
             // as the only ground for refusing it.
             Write(out / "other.dict.yaml", Dictionary(""));
             // The expected message uses the canonical temporary folder, because that folder can
             // itself be reached through a link while the error names the resolved place.
             fs::create_symlink(out / "other.dict.yaml", in / "other.dict.yaml");
             return ImportRime(in, out);
           },
           1,
           {"leads out of the dictionary's folder, to " +
            fs::canonical(fs::temp_directory_path()).string()}),
      Case("ImportTablesLinkWithinTheFolder",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml", Dictionary("import_tables:\n  - near\n"));
             fs::create_directory(in / "sub");
             Write(in / "sub" / "real.dict.yaml", Dictionary("", "以\tc\n"));
             // A relative link is resolved from the folder that holds it, so this one stays under
             // the dictionary's folder and is followed. The count is the 2 default entries of top
             // plus the 1 of real.dict.yaml.
             fs::create_symlink("sub/real.dict.yaml", in / "near.dict.yaml");
             return ImportRime(in, out);
           },
           0, {"rime, 3 entries written"}),
      Case("ImportedTableWithoutItsEnd",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml", Dictionary("import_tables:\n  - bad\n"));
             Write(in / "bad.dict.yaml", "---\nname: bad\n");
             return ImportRime(in, out);
           },
           1, {"bad.dict.yaml: error: no line '...' ends the YAML head"}),
      Case("ImportedTableWithoutATextColumn",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml", Dictionary("import_tables:\n  - bad\n"));
             Write(in / "bad.dict.yaml", "---\nname: bad\ncolumns:\n  - code\n...\n");
             return ImportRime(in, out);
           },
           1, {"bad.dict.yaml: error: the columns name no text column"}),
      Case("DeviceNamedByTheUser",
           [](const fs::path&, const fs::path& out) {
             // No --from is given, so the device must be refused while the format is still open;
             // the next case names the format and expects the same message.
             return std::vector<std::string>{"import", "/dev/zero", "-o", (out / "t.txt").string()};
           },
           3, {"/dev/zero: error: is a device, not a file"}),
      Case("DeviceNamedByTheUserForLibime",
           [](const fs::path&, const fs::path& out) {
             return std::vector<std::string>{"import",    "--from", "libime",
                                             "/dev/zero", "-o",     (out / "t.txt").string()};
           },
           3, {"/dev/zero: error: is a device, not a file"}),
      Case(
          "DeviceOnStandardInput",
          [](const fs::path&, const fs::path& out) {
            // The dash makes the program read standard input, which the test body redirects from
            // the case's `stdinPath`.
            return std::vector<std::string>{"import", "-", "-o", (out / "t.txt").string()};
          },
          3, {"<stdin>: error: is a device, not a file"}, "/dev/zero"),
      Case("EscapeSequencesInADictionary",
           [](const fs::path& in, const fs::path& out) {
             Write(in / "top.dict.yaml",
                   Dictionary("columns:\n  - text\n  - \"\\e]0;owned\\a\"\n  - code\n",
                              "\x1b[2J\n工\tx\ta\n"));
             return ImportRime(in, out);
           },
           0,
           {"the column '\\u001B]0;owned\\u0007' is unknown", "the text '\\u001B[2J' has no code"}),
      Case("NulInAWord",
           [](const fs::path& in, const fs::path& out) {
             // The length is given because a string made from a plain literal would stop at the
             // NUL. The first line is 1+1+3+1+3+1+1+1 = 12 bytes and the second 1+1+3+1+1+1 = 8,
             // together 20; a change to the text must change the number too.
             Write(in / "t.txt", IbusText("", std::string("a\t工\x00了\t9\nb\t了\t9\n", 20)));
             return std::vector<std::string>{"import", "--from",
                                             "ibus",   (in / "t.txt").string(),
                                             "-o",     (out / "t.txt").string()};
           },
           0,
           {"warning: the word '工\\u0000了' holds the control character '\\u0000'",
            "1 word holding a control character"}),
      Case("OversizedField",
           [](const fs::path& in, const fs::path& out) {
             // The field is 1 << 20 = 1048576 characters. The warning quotes the first 40 and
             // counts the rest: 1048576 - 40 = 1048536.
             Write(in / "top.dict.yaml", Dictionary("", std::string(1 << 20, 'x') + "\n工\ta\n"));
             return ImportRime(in, out);
           },
           0, {"the text 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx… (1048536 more characters)'"}),
      Case("ManyRulesThatCannotBeSaid",
           [](const fs::path& in, const fs::path& out) {
             std::string rules = "RULES = ";
             // Each `x;` is a rule that draws a warning. Of the 20000, the first 5 are printed and
             // the other 19995 are summed up in one line.
             for (int i = 0; i < 20000; ++i) rules += "x;";
             Write(in / "t.txt", IbusText(rules + "\n", "a\t工\t9\n"));
             return std::vector<std::string>{"import", "--from",
                                             "ibus",   (in / "t.txt").string(),
                                             "-o",     (out / "t.txt").string()};
           },
           0, {"19995 more warnings of the kind of the first 5"}),
      Case("DatabaseWithAWriteAheadLog",
           [](const fs::path& in, const fs::path& out) {
             MakeDatabase(in / "w.db", true);
             return std::vector<std::string>{"import", "--from",
                                             "ibus",   (in / "w.db").string(),
                                             "-o",     (out / "t.txt").string()};
           },
           0, {"ibus, 3 entries written"}),
      Bounded(Case("DatabaseWhosePhraseIsGenerated",
                   [](const fs::path& in, const fs::path& out) {
                     // Each row's phrase would be 2 GB of x, made as it is read.
                     MakeDatabaseWith(
                         in / "g.db",
                         "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT,"
                         " freq INTEGER, user_freq INTEGER, phrase TEXT);"
                         "INSERT INTO phrases (tabkeys, freq, user_freq) VALUES ('a', 1, 0),"
                         " ('b', 1, 0), ('c', 1, 0);",
                         "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT,"
                         " freq INTEGER, user_freq INTEGER, phrase TEXT AS"
                         " (printf(''%.*c'', 2000000000 - id, ''x'')))");
                     return ImportIbus(in / "g.db", out);
                   },
                   1,
                   {"g.db: error: the column phrase of table phrases is computed as it is read: "
                    "only the values stored in the file are read"})),
      // 178 codes of one character (outside the ranges a table keeps a phrase-building
      // code for) that a rule's parts read alike: 178^4 choices once walked, for one code.
      Bounded(Case("EncodeOfManyCodesThatGiveOne",
                   [](const fs::path& in, const fs::path& out) {
                     std::vector<std::u16string> codes;
                     for (int i = 0; i < 178; ++i) {
                       // The two middle keys count in base 26, which makes the codes distinct: i =
                       // 0 gives `aaaa`, i = 27 gives `abba` and i = 177 gives `avga`. All begin
                       // with the same key, so choosing another code for a character does not
                       // change the phrase's code.
                       codes.push_back(std::u16string(u"あa") +
                                       static_cast<char16_t>(u'a' + i % 26) +
                                       static_cast<char16_t>(u'a' + i / 26) + u"a");
                     }
                     std::vector<std::u16string_view> lines = {
                         u"Name=码",    u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
                         u"WildChar=z", u"NumRules=1", u"ca4=p11+p21+p31+n11",
                         u"[Text]"};
                     // `lines` holds views into the strings of `codes`, so `codes` must be
                     // complete by now and must not change until the source text has been made.
                     lines.insert(lines.end(), codes.begin(), codes.end());
                     Write(in / "s.txt", test::BytesOf(test::SourceText(lines)));
                     // One phrase of four equal characters, each with 178 codes: 178^4 is
                     // 1003875856 combinations, far more than the processor limit leaves time to
                     // walk, yet they yield a single code.
                     Write(in / "p.txt", "ああああ\n");
                     return std::vector<std::string>{"encode", (in / "s.txt").string(),
                                                     (in / "p.txt").string(), "-o",
                                                     (out / "t.txt").string()};
                   },
                   0, {"1 phrase coded, 1 code"})),
      Case("DatabaseWithAViewForATable",
           [](const fs::path& in, const fs::path& out) {
             // The view has the expected columns and a good row, so a plain query on it would
             // succeed. The refusal has to come from what kind of object `phrases` is.
             MakeDatabaseWith(in / "v.db",
                              "CREATE TABLE p (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT,"
                              " freq INTEGER, user_freq INTEGER);"
                              "INSERT INTO p VALUES (1, 'a', '工', 1, 0);"
                              "CREATE VIEW phrases AS SELECT * FROM p;");
             return ImportIbus(in / "v.db", out);
           },
           1, {"v.db: error: the database's phrases is a view, not a table"}),
      Case("DatabaseWithAVirtualTable",
           [](const fs::path& in, const fs::path& out) {
             // Needs an SQLite library with FTS4 built in; without it the statement fails and
             // MakeDatabaseWith reports that.
             MakeDatabaseWith(in / "f.db",
                              "CREATE VIRTUAL TABLE phrases USING fts4(id, tabkeys, phrase, freq,"
                              " user_freq);");
             return ImportIbus(in / "f.db", out);
           },
           1, {"f.db: error: the database's table phrases is a virtual table"}),
      // Nothing is written for a database with a log: TMPDIR is no folder here, and what
      // no run writes no signal can leave behind.
      [] {
        Hostile c = Case("DatabaseWithAWriteAheadLogAndNoRoomElsewhere",
                         [](const fs::path& in, const fs::path& out) {
                           MakeDatabase(in / "w.db", true);
                           return ImportIbus(in / "w.db", out);
                         },
                         0, {"ibus, 3 entries written"});
        // Set on the finished object because Case takes no prefix. `env` changes the variable for
        // this run alone and leaves the test process as it was.
        c.prefix = {"env", "TMPDIR=/dev/null"};
        return c;
      }(),
      Case("DatabaseWhoseLogIsAFifo",
           [](const fs::path& in, const fs::path& out) {
             // The database is complete without a log, so the FIFO beside it is the only thing
             // wrong. SQLite looks for a log under the database's name with `-wal` added.
             MakeDatabase(in / "w.db", false);
             EXPECT_EQ(::mkfifo((in / "w.db-wal").c_str(), 0600), 0);
             return ImportIbus(in / "w.db", out);
           },
           1, {"w.db-wal: error: is a FIFO, not a file"}),
      Case("Fcitx5ConfNamesAFifoByItsFullPath",
           [](const fs::path& in, const fs::path& out) {
             // File= holds an absolute path, so the FIFO is reached without any search through
             // data folders.
             Write(in / "t.conf",
                   "[InputMethod]\nName=t\n[Table]\nFile=" + (in / "ff.main.dict").string() + "\n");
             EXPECT_EQ(::mkfifo((in / "ff.main.dict").c_str(), 0600), 0);
             return std::vector<std::string>{"import", "--from",
                                             "libime", (in / "t.conf").string(),
                                             "-o",     (out / "t.txt").string()};
           },
           1, {"the table that File= names: is a FIFO, not a file"}),
      Case("DatabaseWhoseLogLeadsOutOfItsFolder",
           [](const fs::path& in, const fs::path& out) {
             MakeDatabase(in / "w.db", false);
             fs::create_symlink("/dev/zero", in / "w.db-wal");
             return ImportIbus(in / "w.db", out);
           },
           1, {"w.db-wal: error: leads out of the database's folder, to /dev/zero"}),
      Case("DatabaseInAReadOnlyFolder",
           [](const fs::path& in, const fs::path& out) {
             MakeDatabase(in / "r.db", false);
             // Replaces the folder's permissions with read and search alone, so no file can be
             // created beside the database. The test body gives the write permission back after
             // the run.
             fs::permissions(in, fs::perms::owner_read | fs::perms::owner_exec);
             return std::vector<std::string>{"import", "--from",
                                             "ibus",   (in / "r.db").string(),
                                             "-o",     (out / "t.txt").string()};
           },
           0, {"ibus, 2 entries written"}),
  };
  return cases;
}

class HostileFiles : public ::testing::TestWithParam<Hostile> {};

// Runs one case from start to end: set up, record the input folder, run, then compare. The checks
// are EXPECTs, so a failed one does not hide the others or skip the restoring of permissions near
// the end.
TEST_P(HostileFiles, EndInAClearErrorOrAWarnedDropWithNothingBesideTheInput) {
  const Hostile& c = GetParam();
  test::TempDir in;
  test::TempDir out;
  // Must come before the folder's state is recorded, so that the case's own files count as part of
  // the input and not as a change.
  const std::vector<std::string> args = c.make(in.path(), out.path());
  // StateOf reads only regular files and notes a fixed text for anything else, so taking it
  // neither blocks on a FIFO nor reads a device through a link.
  const test::FolderState before = test::StateOf(in);
  test::Redirect redirect;
  if (!c.stdinPath.empty()) redirect.input = c.stdinPath;

  test::MbgenProcess run(args, c.prefix, redirect);
  // A FIFO in the folder must never be opened for reading: should the program open it,
  // the test sees it here (its writer end opens), ends the program's wait and fails.
  const fs::path fifo = fs::exists(in / "w.db-wal") ? in / "w.db-wal" : in / "ff.dict.yaml";
  const auto running = [&run] {
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be collected, so Finish can still get its status. WNOHANG
    // makes the call return at once, and si_pid then stays 0 while the child runs, which is why
    // `info` starts zeroed. A failing waitid counts as not running and ends the loop.
    return ::waitid(P_PID, static_cast<id_t>(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  };
  while (fs::is_fifo(fifo) && running()) {
    // With O_NONBLOCK, opening a FIFO for writing fails with ENXIO while nobody has it open for
    // reading, so success proves that there is a reader. The open also releases a reader blocked
    // in its own open, and closing the descriptor gives it end of file, so the run can finish.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
      ::close(writer);
      ADD_FAILURE() << "the FIFO was opened for reading";
    }
    std::this_thread::yield();
  }
  const RunResult r = run.Finish();

  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& message : c.messages) {
    // The two streams are searched as one string, since the entry counts may stand in the summary
    // and not among the errors.
    EXPECT_NE((r.err + r.out).find(message), std::string::npos) << "missing: " << message << "\n"
                                                                << r.err << r.out;
  }
  for (char byte : r.err) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would look like
    // control bytes, so the comparison is made on the unsigned value.
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_TRUE(b >= 0x20 || b == '\n') << "a raw control byte " << int(b) << " in\n" << r.err;
    // One failure is enough; each would print the whole of standard error again.
    if (b < 0x20 && b != '\n') break;
  }
  std::size_t lineStart = 0;
  // Each round measures one line without its newline. For "ab\ncde\n" the lengths are 2 - 0 = 2
  // and 6 - 3 = 3.
  for (std::size_t at = r.err.find('\n'); at != std::string::npos;
       lineStart = at + 1, at = r.err.find('\n', lineStart)) {
    EXPECT_LE(at - lineStart, c.longestLine) << r.err.substr(lineStart, 200);
  }
  // An ibus-table database has no dictionary.
  if (std::find(args.begin(), args.end(), "ibus") != args.end()) {
    // The stem matches both "dictionary" and "dictionaries". A message shared with the Rime reader
    // must therefore be worded for the format at hand.
    EXPECT_EQ(r.err.find("dictionar"), std::string::npos) << r.err;
  }
  // Deleting the entries of a folder needs write permission on it, which the read-only case took
  // away. Adding the bits leaves the other cases' permissions otherwise as they are.
  fs::permissions(in.path(), fs::perms::owner_all, fs::perm_options::add);
  // Names and contents are both compared, so a leftover log or shared-memory file shows up as well
  // as a changed byte in the database.
  EXPECT_EQ(test::StateOf(in), before) << "the input folder changed";
  if (c.status == 0) {
    EXPECT_TRUE(fs::is_regular_file(out / "t.txt"));
  }
}

// Names each test after its case instead of its index, so a case can be picked by name in a filter
// and keeps that name when others are added before it.
INSTANTIATE_TEST_SUITE_P(Inputs, HostileFiles, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace mbgen
