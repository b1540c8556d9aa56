#include "interop/ibus/IbusDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/ParallelFor.h"
#include "base/Printable.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/ibus/IbusText.h"
#include "interop/ibus/SqliteHandles.h"

namespace mbgen {
namespace {

using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinishStatement>;

// The write-ahead log beside a database, when it holds anything: content not yet in the
// database file itself. Read as the database is, never followed out of its folder; a
// fault is the log's, and names it.
std::optional<std::string> WriteAheadLog(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string() + "-wal";
  const std::string folder = file.parent_path().string();
  const std::string logPath = (file.parent_path() / name).string();
  struct stat st {};
  if (::lstat(logPath.c_str(), &st) != 0) return std::nullopt;
  std::string log;
  try {
    log = InputFile::OpenInFolder(folder, name, "the database's folder").readAll();
  } catch (const Error& e) {
    throw FileError(logPath, 0, e.what());
  }
  if (log.empty()) return std::nullopt;
  return log;
}

std::uint32_t Big32(const unsigned char* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
         std::uint32_t{at[3]};
}

// The running checksum of a write-ahead log: over 32-bit words, big-endian or
// little-endian as the log's magic number says, two sums that carry on from frame to
// frame.
struct LogChecksum {
  bool bigEndian = false;
  std::uint32_t first = 0;
  std::uint32_t second = 0;

  void add(const unsigned char* at, std::size_t bytes) {
    const auto word = [&](const unsigned char* w) {
      return bigEndian ? Big32(w)
                       : std::uint32_t{w[3]} << 24 | std::uint32_t{w[2]} << 16 |
                             std::uint32_t{w[1]} << 8 | std::uint32_t{w[0]};
    };
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
      first += word(at + i) + second;
      second += word(at + i + 4) + first;
    }
  }
  bool matches(const unsigned char* at) const {
    return first == Big32(at) && second == Big32(at + 4);
  }
};

// The database as SQLite reads it with its write-ahead log beside it, in place of its
// bytes: the pages of the log's committed transactions over those of the file, the size
// the last one gave. The log is read as SQLite recovers it: from its header on, frame by
// frame, until a frame that is not of this log (another salt, a wrong checksum); frames
// after the last commit are no part of it. A log whose header SQLite would pass over
// changes nothing. So nothing is ever written for a database with a log: no copy is left
// behind whatever ends the process, and a full or read-only TMPDIR does not matter.
void ReplayWriteAheadLog(std::string& database, std::string_view log, const std::string& logPath) {
  constexpr std::size_t kHeader = 32;
  constexpr std::size_t kFrameHeader = 24;
  if (log.size() <= kHeader) return;
  const auto* head = reinterpret_cast<const unsigned char*>(log.data());
  const std::uint32_t magic = Big32(head);
  if (magic != 0x377f0682 && magic != 0x377f0683) return;
  const std::uint32_t pageSize = Big32(head + 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return;
  LogChecksum sum{(magic & 1) != 0};
  sum.add(head, 24);
  if (!sum.matches(head + 24)) return;
  if (Big32(head + 4) != 3007000) {
    throw FileError(logPath, 0, "the write-ahead log is of a version that is not known");
  }
  struct Frame {
    std::uint32_t page;
    std::size_t data;  // where its page begins in the log
  };
  std::vector<Frame> committed;
  std::size_t pending = 0;  // frames after the last commit
  std::uint32_t pages = 0;  // the size the last commit gave, in pages
  for (std::size_t at = kHeader; log.size() - at >= kFrameHeader + pageSize;
       at += kFrameHeader + pageSize) {
    const unsigned char* frame = head + at;
    if (std::memcmp(frame + 8, head + 16, 8) != 0) break;
    const std::uint32_t page = Big32(frame);
    if (page == 0) break;
    sum.add(frame, 8);
    sum.add(frame + kFrameHeader, pageSize);
    if (!sum.matches(frame + 16)) break;
    committed.push_back({page, at + kFrameHeader});
    ++pending;
    if (const std::uint32_t size = Big32(frame + 4); size != 0) {
      pages = size;
      pending = 0;
    }
  }
  committed.resize(committed.size() - pending);
  if (committed.empty()) return;
  // Every page of a database with its log stands in one of the two files.
  const std::uint64_t bytes = std::uint64_t{pages} * pageSize;
  if (bytes > std::uint64_t{database.size()} + log.size()) {
    throw FileError(logPath, 0,
                    "the write-ahead log gives the database more pages than the two files hold");
  }
  database.resize(static_cast<std::size_t>(bytes), '\0');
  for (const Frame& f : committed) {
    if (f.page > pages) continue;
    std::memcpy(database.data() + std::size_t{f.page - 1} * pageSize, log.data() + f.data,
                pageSize);
  }
  // The pages of the database are the log's.
  const auto* image = reinterpret_cast<const unsigned char*>(database.data());
  const std::uint32_t headerSize = database.size() >= 18 ? (image[16] << 8 | image[17]) : 0;
  if ((headerSize == 1 ? 65536u : headerSize) != pageSize) {
    throw FileError(logPath, 0,
                    "the write-ahead log's pages are of another size than the database's");
  }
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
    if (hasTable("goucima")) {
      requireTable("goucima");
      readGoucima(table);
    }
    countEngineRows();
    // All is read: the database and its bytes go before the entries are ordered.
    close();
    FinishIbusTable(attributes, path_, std::move(frequencies), user, table, report_);
    return table;
  }

  IbusSettings readSettings() {
    open();
    requireTable("ime");
    IbusSettings settings;
    settings.fromDatabase = true;
    {
      const Statement statement = prepare("SELECT attr, val FROM ime ORDER BY rowid");
      while (step(statement.get(), "table ime")) {
        const auto attribute = Text(statement.get(), 0);
        const auto value = Text(statement.get(), 1);
        if (!attribute || !value) continue;
        settings.attributes.emplace_back(*attribute, *value);
      }
    }
    if (hasTable("phrases")) {
      requireTable("phrases");
      const Statement statement = prepare("SELECT DISTINCT tabkeys FROM phrases");
      while (step(statement.get(), "table phrases")) {
        if (const auto code = TextInPlace(statement.get(), 0)) NoteOriginalCode(settings, *code);
      }
    }
    if (hasTable("pinyin")) {
      requireTable("pinyin");
      const Statement statement = prepare("SELECT pinyin, zi, freq FROM pinyin ORDER BY rowid");
      while (step(statement.get(), "table pinyin")) {
        const auto pinyin = Text(statement.get(), 0);
        const auto character = Text(statement.get(), 1);
        if (!pinyin || !character) continue;
        settings.pinyin.push_back({*pinyin, *character, sqlite3_column_int64(statement.get(), 2)});
      }
    }
    if (hasTable("suggestion")) {
      requireTable("suggestion");
      const Statement statement = prepare("SELECT phrase, freq FROM suggestion ORDER BY rowid");
      while (step(statement.get(), "table suggestion")) {
        const auto phrase = Text(statement.get(), 0);
        if (!phrase) continue;
        settings.suggestions.push_back({*phrase, sqlite3_column_int64(statement.get(), 1)});
      }
    }
    close();
    return settings;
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
      const Origin origin = table.origin(e);
      rows.push_back({std::string(table.code(e)), std::string(table.word(e)),
                      frequencies.frequencyOf(i, table.weight(i)), frequencies.userFrequencyOf(i),
                      rowIds_[i], origin});
    }
    return rows;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { fail(what, db_.get()); }
  // The same for a fault of connection `db`.
  [[noreturn]] void fail(const std::string& what, sqlite3* db) const {
    if (overWorked_) {
      throw Error(what + ": the database asks more work than a file of its size needs");
    }
    const char* reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    throw Error(what + ": " + reason);
  }

  // Asked by SQLite every kStepsPerCall steps of its machine: true stops the statement.
  // Reading stored values takes a few steps for each byte of the file at most; a file
  // that makes SQLite take many more is refused, not waited for. The calls of every
  // connection of the reader count against the one bound.
  static constexpr int kStepsPerCall = 1000;
  static int OnProgress(void* self) {
    auto& reader = *static_cast<Reader*>(self);
    if (++reader.progressCalls_ <= reader.progressBound_) return 0;
    reader.overWorked_ = true;
    return 1;
  }

  // Nothing is ever written, beside the database or elsewhere: no journal, no
  // shared-memory file, no copy. Its bytes, read once already and ours, are read in place
  // by the database in memory, with a write-ahead log beside it replayed into them first.
  void open() {
    sizeBound_ = bytes_.size();
    if (const std::optional<std::string> log = WriteAheadLog(path_)) {
      sizeBound_ += log->size();
      ReplayWriteAheadLog(bytes_, *log, path_ + "-wal");
    }
    auto* image = reinterpret_cast<unsigned char*>(bytes_.data());
    // A database kept in write-ahead-log mode reads as well in the older mode, the only
    // one a database in memory has.
    if (bytes_.size() > 19 && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;
    progressBound_ = (64 * sizeBound_ + (std::size_t{1} << 24)) / kStepsPerCall;
    db_ = connect();
  }

  // A connection to the database in memory: its bytes, read in place and never written
  // (each connection of the reader reads the same bytes, at once if need be), with the
  // progress handler's bound.
  Database connect() {
    sqlite3* db = nullptr;
    const int status =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database connection(db);
    if (status != SQLITE_OK) fail("cannot open the database", db);
    const auto size = static_cast<sqlite3_int64>(bytes_.size());
    auto* image = reinterpret_cast<unsigned char*>(bytes_.data());
    // Read only, and neither freed nor grown by the database: the bytes stay ours, and
    // outlive it (close()).
    if (sqlite3_deserialize(db, "main", image, size, size, SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK) {
      fail("cannot open the database", db);
    }
    // A file from elsewhere: its schema runs nothing of ours, and damage is an error.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 24);
    sqlite3_progress_handler(db, kStepsPerCall, OnProgress, this);
    // A sort SQLite may need stays in memory too.
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    return connection;
  }

  // The database closed, its bytes gone.
  void close() {
    db_.reset();
    std::string().swap(bytes_);
  }

  Statement prepare(const char* sql) { return prepare(sql, db_.get()); }
  Statement prepare(const char* sql, sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      fail("the database cannot be read as an ibus table", db);
    }
    return Statement(statement);
  }

  // Steps a statement: true for a row, false at the end; a damaged file throws.
  bool step(sqlite3_stmt* statement, const char* what) {
    const int status = sqlite3_step(statement);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    fail(std::string("reading ") + what, sqlite3_db_handle(statement));
  }

  bool hasTable(const char* name) {
    const Statement statement =
        prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
    return step(statement.get(), "the list of tables") &&
           sqlite3_column_int64(statement.get(), 0) > 0;
  }

  // A table whose rows are read: one that holds its values. A view or a virtual table
  // standing in for it, or a generated column (computed as it is read), would have the
  // file decide what the reading costs; they are refused, as no ibus-table database has
  // them.
  void requireTable(const char* name) {
    const Statement kind = prepare("SELECT type, sql FROM sqlite_master WHERE name = ?1");
    sqlite3_bind_text(kind.get(), 1, name, -1, SQLITE_STATIC);
    std::string type;
    std::string sql;
    if (step(kind.get(), "the list of tables")) {
      type = Text(kind.get(), 0).value_or("");
      sql = Text(kind.get(), 1).value_or("");
    }
    const std::string refused = ": only the values stored in the file are read";
    if (type == "view") {
      throw Error(std::string("the database's ") + name + " is a view, not a table" + refused);
    }
    if (type != "table") {
      throw Error(std::string("the database has no table ") + name +
                  ": it is no ibus-table database");
    }
    std::string head = sql.substr(0, 32);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (head.find("virtual") != std::string::npos) {
      throw Error(std::string("the database's table ") + name + " is a virtual table" + refused);
    }
    const Statement columns = prepare("SELECT name, hidden FROM pragma_table_xinfo(?1)");
    sqlite3_bind_text(columns.get(), 1, name, -1, SQLITE_STATIC);
    // hidden is 0 for a column of its own, 3 for a generated one whose values are stored;
    // 2 is generated as it is read, 1 a column of a virtual table.
    while (step(columns.get(), "the columns of a table")) {
      const sqlite3_int64 hidden = sqlite3_column_int64(columns.get(), 1);
      if (hidden == 0 || hidden == 3) continue;
      throw Error("the column " + PrintableLine(Text(columns.get(), 0).value_or("?")) +
                  " of table " + name + " is computed as it is read" + refused);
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
    const std::size_t rows = reserveRows(table);
    if (!keepRowIds_ && readPhrasesAtOnce(table, frequencies, rows)) return;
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
  // Gives the rows counted.
  std::size_t reserveRows(ForeignTable& table) {
    const Statement count = prepare("SELECT count(*) FROM phrases");
    if (!step(count.get(), "table phrases")) return 0;
    const sqlite3_int64 rows = sqlite3_column_int64(count.get(), 0);
    if (rows <= 0) return 0;
    const std::size_t kept = std::min(static_cast<std::size_t>(rows), sizeBound_);
    table.entries.reserve(kept);
    return kept;
  }

  // Whether the id of table phrases is its row id (an INTEGER PRIMARY KEY of a table with
  // row ids): then a range of ids is found without a pass over the others, and the rows
  // of ranges one after the other stand in the order of their ids.
  bool idIsTheRowId() {
    const Statement key = prepare(
        "SELECT count(*), sum(pk = 1 AND name = 'id' COLLATE NOCASE AND "
        "type = 'INTEGER' COLLATE NOCASE) FROM pragma_table_info('phrases') WHERE pk > 0");
    if (!step(key.get(), "the columns of a table") || sqlite3_column_int64(key.get(), 0) != 1 ||
        sqlite3_column_int64(key.get(), 1) != 1) {
      return false;
    }
    // A table without row ids, and a key declared INTEGER PRIMARY KEY DESC, keep their
    // key in an index of its own.
    const Statement index =
        prepare("SELECT count(*) FROM pragma_index_list('phrases') WHERE origin = 'pk'");
    return step(index.get(), "the indexes of a table") && sqlite3_column_int64(index.get(), 0) == 0;
  }

  // The rows of a range of ids of table phrases, read on a thread of its own: texts and
  // frequencies as readPhrases takes them, joined after in the order of the ranges.
  struct PhrasesPart {
    static constexpr std::uint32_t kNoText = 0xFFFFFFFF;  // tabkeys or phrase is no UTF-8
    struct Row {
      std::int64_t id = 0;
      double weight = 0;           // the frequency's nearest double
      std::uint32_t codeSize = 0;  // of its tabkeys in `texts`, or kNoText
      std::uint32_t phraseSize = 0;
    };
    // A row whose frequency is no double or whose user frequency is not 0.
    struct Rare {
      std::size_t row = 0;
      std::int64_t offset = 0;
      IbusFrequency user;
    };
    std::int64_t first = 0;  // the ids of the range
    std::int64_t last = 0;
    std::vector<Row> rows;
    std::vector<char> texts;  // tabkeys then phrase of each row, one after the other
    std::vector<Rare> rare;
    std::exception_ptr failure;
    bool done = false;
  };

  // readPhrases on several threads, each with its connection of its own to the bytes, over
  // ranges of ids, the rows joined in order as each range is read: the same entries,
  // frequencies and messages. False, with nothing read, for a table whose ids are not its
  // row ids or too few rows to share.
  bool readPhrasesAtOnce(ForeignTable& table, IbusRowFrequencies& frequencies, std::size_t rows) {
    constexpr std::size_t kLeastRows = std::size_t{1} << 16;  // fewer are read on one thread
    // Parts of a few thousand rows at least, so that the first is joined soon after the
    // reading begins, and of at most some tens of thousands: the parts read ahead of the
    // join, at most a window of them, hold a few megabytes each.
    constexpr std::size_t kPartRows = std::size_t{1} << 13;
    constexpr std::size_t kMostPartRows = std::size_t{1} << 16;
    const std::size_t threads = UsableCores();
    const std::size_t partCount = std::max(std::min(threads * 4, rows / kPartRows),
                                           (rows + kMostPartRows - 1) / kMostPartRows);
    const std::size_t window = 2 * threads;
    if (threads < 2 || rows < kLeastRows || sqlite3_threadsafe() == 0 || !idIsTheRowId()) {
      return false;
    }
    // Each of its own: SQLite finds a lowest or a highest row id alone without a pass.
    const auto bound = [&](const char* sql) -> std::optional<std::int64_t> {
      const Statement statement = prepare(sql);
      if (!step(statement.get(), "table phrases") ||
          sqlite3_column_type(statement.get(), 0) != SQLITE_INTEGER) {
        return std::nullopt;
      }
      return sqlite3_column_int64(statement.get(), 0);
    };
    const std::optional<std::int64_t> lowest = bound("SELECT min(id) FROM phrases");
    const std::optional<std::int64_t> highest = bound("SELECT max(id) FROM phrases");
    if (!lowest || !highest) return false;
    const std::int64_t low = *lowest;
    const std::int64_t high = *highest;
    // Ranges of ids of about one size, from the lowest id to the highest.
    std::vector<PhrasesPart> parts(partCount);
    // low + span * p / partCount, without passing 64 bits.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    const std::uint64_t parts64 = partCount;
    for (std::size_t k = 0; k < partCount; ++k) {
      const auto at = [&](std::uint64_t p) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + span / parts64 * p +
                                         span % parts64 * p / parts64);
      };
      parts[k].first = k == 0 ? low : at(k) + 1;
      parts[k].last = k + 1 == partCount ? high : at(k + 1);
    }
    const std::size_t rowsAPart = rows / partCount + 1;
    const double bytesARow = static_cast<double>(bytes_.size()) / static_cast<double>(rows);
    std::mutex lock;
    std::condition_variable partDone;
    std::condition_variable partJoined;
    std::size_t joined = 0;         // the parts joined
    std::atomic<bool> stop{false};  // the join has ended early: read no more
    const auto readPart = [&](std::size_t k) {
      PhrasesPart& part = parts[k];
      {
        // A part is read only within the window after the last one joined: the parts
        // before it, taken first, are read or being read, so the join goes on.
        std::unique_lock<std::mutex> hold(lock);
        partJoined.wait(hold, [&] { return stop.load() || k < joined + window; });
      }
      try {
        if (!stop.load(std::memory_order_relaxed)) {
          part.rows.reserve(std::min(rowsAPart + rowsAPart / 8, rows));
          part.texts.reserve(static_cast<std::size_t>(bytesARow * static_cast<double>(rowsAPart)));
          readRange(part, stop);
        }
      } catch (...) {
        part.failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> hold(lock);
      part.done = true;
      partDone.notify_all();
    };
    // The threads read the parts in order while this one joins them.
    std::exception_ptr readersFailed;
    std::thread readers;
    try {
      readers = std::thread([&] {
        try {
          ParallelFor(threads, partCount, readPart);
        } catch (...) {
          readersFailed = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      return false;  // no thread to be had: nothing is read yet
    }
    std::size_t read = 0;
    try {
      const std::uint32_t source = table.sourceOf(path_, "phrases row ");
      for (PhrasesPart& part : parts) {
        {
          std::unique_lock<std::mutex> hold(lock);
          partDone.wait(hold, [&] { return part.done; });
        }
        if (part.failure) std::rethrow_exception(part.failure);
        joinPart(part, table, frequencies, source);
        read += part.rows.size();
        part = PhrasesPart{};
        {
          const std::lock_guard<std::mutex> hold(lock);
          ++joined;
        }
        partJoined.notify_all();
      }
    } catch (...) {
      {
        const std::lock_guard<std::mutex> hold(lock);
        stop = true;
      }
      partJoined.notify_all();
      readers.join();
      throw;
    }
    readers.join();
    if (readersFailed) std::rethrow_exception(readersFailed);
    if (read != rows) throw Error("reading table phrases: its rows were miscounted");
    return true;
  }

  // Reads the rows of a part's range of ids.
  void readRange(PhrasesPart& part, const std::atomic<bool>& stop) {
    const Database db = connect();
    const Statement statement = prepare(
        "SELECT id, tabkeys, phrase, freq, user_freq FROM phrases "
        "WHERE id BETWEEN ?1 AND ?2 ORDER BY id",
        db.get());
    sqlite3_stmt* const row = statement.get();
    sqlite3_bind_int64(row, 1, part.first);
    sqlite3_bind_int64(row, 2, part.last);
    const auto append = [&](std::string_view text) {
      part.texts.insert(part.texts.end(), text.begin(), text.end());
      return static_cast<std::uint32_t>(text.size());
    };
    while (step(row, "table phrases")) {
      if (stop.load(std::memory_order_relaxed)) return;
      PhrasesPart::Row r;
      r.id = sqlite3_column_int64(row, 0);
      const auto code = TextInPlace(row, 1);
      const auto phrase = TextInPlace(row, 2);
      if (!code || !phrase) {
        r.codeSize = PhrasesPart::kNoText;
        part.rows.push_back(r);
        continue;
      }
      const IbusFrequency frequency = FrequencyIn(row, 3);
      const IbusFrequency user = FrequencyIn(row, 4);
      r.weight = frequency.nearest;
      r.codeSize = append(*code);
      r.phraseSize = append(*phrase);
      if (frequency.offset != 0 || user.nearest != 0 || user.offset != 0) {
        part.rare.push_back({part.rows.size(), frequency.offset, user});
      }
      part.rows.push_back(r);
    }
  }

  // The rows of a part as readPhrases adds them.
  void joinPart(const PhrasesPart& part, ForeignTable& table, IbusRowFrequencies& frequencies,
                std::uint32_t source) {
    std::size_t at = 0;  // in its texts
    std::size_t rare = 0;
    for (std::size_t k = 0; k < part.rows.size(); ++k) {
      const PhrasesPart::Row& r = part.rows[k];
      if (r.codeSize == PhrasesPart::kNoText) {
        report_.leaveOut(Loss::BadLine, {path_, 0, "phrases row " + std::to_string(r.id)},
                         "tabkeys or phrase is no UTF-8 text");
        continue;
      }
      const std::string_view code(part.texts.data() + at, r.codeSize);
      const std::string_view phrase(part.texts.data() + at + r.codeSize, r.phraseSize);
      at += std::size_t{r.codeSize} + r.phraseSize;
      IbusFrequency frequency{r.weight, 0};
      IbusFrequency user;
      if (rare < part.rare.size() && part.rare[rare].row == k) {
        frequency.offset = part.rare[rare].offset;
        user = part.rare[rare].user;
        ++rare;
      }
      table.add(phrase, code, frequency.nearest, table.place(source, r.id));
      frequencies.add(table.entries.size() - 1, frequency, user);
    }
  }

  // The rows of the pinyin mode (characters typed by their pinyin) and of the suggestion
  // mode (phrases offered after a commit) are ibus-table's, not the table's own: a source
  // carries none, and they are counted as left out.
  void countEngineRows() {
    struct EngineTable {
      const char* name;
      const char* sql;
      const char* what;  // the mode whose rows the table holds
    };
    static constexpr EngineTable kTables[] = {
        {"pinyin", "SELECT rowid, zi, pinyin FROM pinyin", "pinyin mode"},
        {"suggestion", "SELECT rowid, phrase, '' FROM suggestion", "suggestion mode"},
    };
    for (const EngineTable& engine : kTables) {
      if (!hasTable(engine.name)) continue;
      requireTable(engine.name);
      const Statement statement = prepare(engine.sql);
      std::size_t rows = 0;
      while (step(statement.get(), engine.name)) {
        const sqlite3_int64 row = sqlite3_column_int64(statement.get(), 0);
        const std::string word = Text(statement.get(), 1).value_or("");
        const std::string code = Text(statement.get(), 2).value_or("");
        report_.leaveOutWith(
            Loss::SpecialEntry,
            {path_, 0, std::string(engine.name) + " row " + std::to_string(row)},
            [&] {
              return "the word " + QuotedUtf8(word) +
                     (code.empty() ? std::string() : " with the pinyin " + QuotedUtf8(code)) +
                     ": a row of ibus-table's " + engine.what + ", which a source does not carry";
            },
            word, code);
        ++rows;
      }
      if (rows > 0) {
        report_.warn({path_, 0, std::string("table ") + engine.name},
                     std::to_string(rows) + " rows of ibus-table's " + engine.what +
                         " are left out; an ibus export given this database as the original "
                         "writes them again");
      }
    }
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
  std::vector<std::int64_t> rowIds_;           // of the rows read, in order, when kept
  std::atomic<std::size_t> progressCalls_{0};  // of OnProgress, on every connection
  std::size_t progressBound_ = 0;              // calls past this stop the statement
  std::atomic<bool> overWorked_{false};        // OnProgress stopped it
  Database db_;
};

}  // namespace

ForeignTable ReadIbusDatabase(const std::string& path, std::string bytes, ImportReport& report,
                              const std::vector<IbusUserRow>& user) {
  return Reader(path, std::move(bytes), report).read(user);
}

ForeignTable ReadIbusDatabase(const std::string& path, ImportReport& report,
                              const std::vector<IbusUserRow>& user) {
  return ReadIbusDatabase(path, InputFile::Open(path).readAll(), report, user);
}

IbusSettings ReadIbusDatabaseSettings(const std::string& path, std::string bytes) {
  ImportReport unused;  // a settings reader leaves nothing out
  return Reader(path, std::move(bytes), unused).readSettings();
}

std::vector<IbusUserRow> ReadIbusUserDatabase(const std::string& path, ImportReport& report) {
  return Reader(path, InputFile::Open(path).readAll(), report).readUser();
}

}  // namespace mbgen
