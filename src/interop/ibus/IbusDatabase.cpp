#include "interop/ibus/IbusDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/ibus/IbusText.h"

namespace mbgen {
namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinishStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinishStatement>;

// A private folder for a copy of a database and its write-ahead log, removed with
// everything in it when done.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mbgen-ibus-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw Error(Reason("cannot make a private copy of the database", errno));
    }
    path_ = pattern;
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteCopy(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Error("cannot make a private copy of the database");
}

// The write-ahead log beside a database, when it holds anything: content not yet in the
// database file itself. Read as the database is, never followed out of its folder.
std::optional<std::string> WriteAheadLog(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string() + "-wal";
  const std::string folder = file.parent_path().string();
  struct stat st {};
  if (::lstat((file.parent_path() / name).c_str(), &st) != 0) return std::nullopt;
  std::string log = InputFile::OpenInFolder(folder, name).readAll();
  if (log.empty()) return std::nullopt;
  return log;
}

class Reader {
 public:
  Reader(const std::string& path, std::string bytes, ImportReport& report)
      : path_(path), bytes_(std::move(bytes)), report_(report) {}

  ForeignTable read(const std::vector<IbusUserRow>& user) {
    open();
    requireTable("ime");
    requireTable("phrases");
    ForeignTable table;
    const IbusAttributes attributes = readAttributes();
    IbusRowFrequencies frequencies;
    readPhrases(table, frequencies);
    if (hasTable("goucima")) readGoucima(table);
    // All is read: the database and its bytes go before the entries are ordered.
    close();
    FinishIbusTable(attributes, path_, std::move(frequencies), user, table, report_);
    return table;
  }

  std::vector<IbusUserRow> readUser() {
    open();
    requireTable("phrases");
    ForeignTable table;
    IbusRowFrequencies frequencies;
    keepRowIds_ = true;
    readPhrases(table, frequencies);
    close();
    std::vector<IbusUserRow> rows;
    rows.reserve(table.entries.size());
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
      const ForeignEntry& e = table.entries[i];
      const Origin origin = table.origin(e.place);
      rows.push_back({std::string(table.code(e)), std::string(table.word(e)),
                      frequencies.frequencyOf(i, e.weight), frequencies.userFrequencyOf(i),
                      rowIds_[i], origin});
    }
    return rows;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    const char* reason = db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
    throw Error(what + ": " + reason);
  }

  // Nothing is ever written beside the database: no journal, no shared-memory file. Its
  // bytes, read once already and ours, are read in place by the database in memory; only
  // when a write-ahead log beside it holds content is a private copy of both opened, in a
  // folder of our own.
  void open() {
    sqlite3* db = nullptr;
    sizeBound_ = bytes_.size();
    if (const std::optional<std::string> log = WriteAheadLog(path_)) {
      copy_.emplace();
      const std::string copy = copy_->path() + "/table.db";
      WriteCopy(copy, bytes_);
      WriteCopy(copy + "-wal", *log);
      sizeBound_ += log->size();
      std::string().swap(bytes_);  // the copy holds them now
      const int status =
          sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      db_.reset(db);
      if (status != SQLITE_OK) fail("cannot open the database");
    } else {
      const int status =
          sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      db_.reset(db);
      if (status != SQLITE_OK) fail("cannot open the database");
      const auto size = static_cast<sqlite3_int64>(bytes_.size());
      auto* image = reinterpret_cast<unsigned char*>(bytes_.data());
      // A database kept in write-ahead-log mode reads as well in the older mode, the only
      // one a database in memory has.
      if (size > 19 && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;
      // Read only, and neither freed nor grown by the database: the bytes stay ours, and
      // outlive it (close()).
      if (sqlite3_deserialize(db_.get(), "main", image, size, size, SQLITE_DESERIALIZE_READONLY) !=
          SQLITE_OK) {
        fail("cannot open the database");
      }
    }
    // A file from elsewhere: its schema runs nothing of ours, and damage is an error.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, 1 << 24);
    if (copy_) {
      // The copy is ours, but nothing in it needs changing either.
      sqlite3_exec(db_.get(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    }
  }

  // The database closed, its bytes and its private copy gone.
  void close() {
    db_.reset();
    copy_.reset();
    std::string().swap(bytes_);
  }

  Statement prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
      fail("the database cannot be read as an ibus table");
    }
    return Statement(statement);
  }

  // Steps a statement: true for a row, false at the end; a damaged file throws.
  bool step(sqlite3_stmt* statement, const char* what) {
    const int status = sqlite3_step(statement);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    fail(std::string("reading ") + what);
  }

  bool hasTable(const char* name) {
    const Statement statement =
        prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
    return step(statement.get(), "the list of tables") &&
           sqlite3_column_int64(statement.get(), 0) > 0;
  }

  void requireTable(const char* name) {
    if (!hasTable(name)) {
      throw Error(std::string("the database has no table ") + name +
                  ": it is no ibus-table database");
    }
  }

  // The text of a column, or none when it is NULL or no UTF-8.
  static std::optional<std::string> Text(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    if (text == nullptr || size < 0) return std::nullopt;
    std::string value(text, static_cast<std::size_t>(size));
    if (!IsValidUtf8(value)) return std::nullopt;
    return value;
  }

  IbusAttributes readAttributes() {
    const Statement statement = prepare("SELECT attr, val FROM ime");
    IbusAttributes attributes;
    const Origin here{path_, 0, "table ime"};
    while (step(statement.get(), "table ime")) {
      const auto attribute = Text(statement.get(), 0);
      const auto value = Text(statement.get(), 1);
      if (!attribute || !value) continue;
      const std::string_view bare = TrimBlanks(*value);
      if (*attribute == "name") attributes.name = bare;
      if (*attribute == "name.zh_cn") attributes.nameZhCn = bare;
      if (*attribute == "rules") attributes.rules = bare;
      if (*attribute == "valid_input_chars") attributes.validInputChars = bare;
      if (*attribute == "user_can_define_phrase") attributes.userCanDefinePhrase = bare;
      if (*attribute == "dynamic_adjust") attributes.dynamicAdjust = bare;
    }
    attributes.rulesOrigin = here;
    attributes.validInputCharsOrigin = here;
    return attributes;
  }

  // A frequency as SQLite holds it: a real number as one, any other value as the
  // integer SQLite makes of it.
  static IbusFrequency FrequencyIn(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_FLOAT) {
      return IbusFrequency::OfReal(sqlite3_column_double(statement, column));
    }
    return IbusFrequency::OfInteger(sqlite3_column_int64(statement, column));
  }

  // The text of a column in place, valid until the statement steps on; none when it is
  // NULL or no UTF-8.
  static std::optional<std::string_view> TextInPlace(sqlite3_stmt* statement, int column) {
    // NULL gives no text, as does no memory for it.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    if (text == nullptr || size < 0) return std::nullopt;
    const std::string_view value(text, static_cast<std::size_t>(size));
    if (!IsValidUtf8(value)) return std::nullopt;
    return value;
  }

  // The rows in the order of their id, which ibus-table's own reading of the table gives
  // (the id is the row id: the rows are read in the order they are stored, nothing
  // sorted), with their frequencies beside them.
  void readPhrases(ForeignTable& table, IbusRowFrequencies& frequencies) {
    reserveRows(table);
    const Statement statement =
        prepare("SELECT id, tabkeys, phrase, freq, user_freq FROM phrases ORDER BY id");
    sqlite3_stmt* const row = statement.get();
    const std::uint32_t source = table.sourceOf(path_, "phrases row ");
    while (step(row, "table phrases")) {
      const sqlite3_int64 id = sqlite3_column_int64(row, 0);
      const auto code = TextInPlace(row, 1);
      const auto phrase = TextInPlace(row, 2);
      if (!code || !phrase) {
        report_.leaveOut(Loss::BadLine, {path_, 0, "phrases row " + std::to_string(id)},
                         "tabkeys or phrase is no UTF-8 text");
        continue;
      }
      const IbusFrequency frequency = FrequencyIn(row, 3);
      table.add(*phrase, *code, frequency.nearest, table.place(source, id));
      frequencies.add(table.entries.size() - 1, frequency, FrequencyIn(row, 4));
      if (keepRowIds_) rowIds_.push_back(id);
    }
  }

  // Room for the entries of every row, counted first, as a table of millions of them
  // would spend a third of its memory growing; never more than the database's bytes
  // could hold.
  void reserveRows(ForeignTable& table) {
    const Statement count = prepare("SELECT count(*) FROM phrases");
    if (!step(count.get(), "table phrases")) return;
    const sqlite3_int64 rows = sqlite3_column_int64(count.get(), 0);
    if (rows <= 0) return;
    table.entries.reserve(std::min(static_cast<std::size_t>(rows), sizeBound_));
  }

  void readGoucima(ForeignTable& table) {
    const Statement statement = prepare("SELECT rowid, zi, goucima FROM goucima");
    while (step(statement.get(), "table goucima")) {
      const Origin at{path_, 0,
                      "goucima row " + std::to_string(sqlite3_column_int64(statement.get(), 0))};
      const auto character = Text(statement.get(), 1);
      const auto code = Text(statement.get(), 2);
      if (!character || !code) {
        report_.leaveOut(Loss::BadLine, at, "zi or goucima is no UTF-8 text");
        continue;
      }
      table.stems.push_back({*character, *code, at});
    }
  }

  const std::string& path_;
  std::string bytes_;          // the database's, read in place: destroyed after it is closed
  std::size_t sizeBound_ = 0;  // the bytes of the database and its log
  ImportReport& report_;
  bool keepRowIds_ = false;
  std::vector<std::int64_t> rowIds_;   // of the rows read, in order, when kept
  std::optional<PrivateFolder> copy_;  // destroyed after the database is closed
  Database db_;
};

}  // namespace

bool LooksLikeSqlite(const std::string& bytesHead) {
  return bytesHead.starts_with(std::string_view("SQLite format 3\0", 16));
}

ForeignTable ReadIbusDatabase(const std::string& path, std::string bytes, ImportReport& report,
                              const std::vector<IbusUserRow>& user) {
  return Reader(path, std::move(bytes), report).read(user);
}

ForeignTable ReadIbusDatabase(const std::string& path, ImportReport& report,
                              const std::vector<IbusUserRow>& user) {
  return ReadIbusDatabase(path, InputFile::Open(path).readAll(), report, user);
}

std::vector<IbusUserRow> ReadIbusUserDatabase(const std::string& path, ImportReport& report) {
  return Reader(path, InputFile::Open(path).readAll(), report).readUser();
}

}  // namespace mbgen
