#include "interop/ibus/IbusDatabaseWriter.h"

#include <sqlite3.h>

#include <memory>

#include "base/Error.h"
#include "interop/ibus/SqliteHandles.h"

namespace mbgen {
namespace {

// The image from sqlite3_serialize comes from SQLite's allocator, so it must go back through
// sqlite3_free, not delete.
struct FreeBytes {
  void operator()(unsigned char* bytes) const { sqlite3_free(bytes); }
};

// The in-memory database lives only as long as this connection, so the image has to be taken
// before the object goes. The connection is opened without a mutex and must not be used by two
// threads at once.
class Writer {
 public:
  Writer() {
    sqlite3* db = nullptr;
    const int status =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the status is checked: a failed open usually still yields a handle, which
    // fail() needs for the message and which must be closed.
    db_.reset(db);
    if (status != SQLITE_OK) fail("cannot make the database");
  }

  // Takes one statement or several separated by semicolons; execution stops at the first that
  // fails.
  void run(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      fail("cannot write the database");
    }
  }

  // A statement run once per row: `bind` binds the row's values.
  template <typename Rows, typename Bind>
  void insert(const char* sql, const Rows& rows, Bind&& bind) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
      fail("cannot write the database");
    }
    // Finalises the statement also when a row throws.
    const std::unique_ptr<sqlite3_stmt, FinishStatement> statement(raw);
    for (const auto& row : rows) {
      bind(statement.get(), row);
      // An INSERT returns no rows, so a successful step gives SQLITE_DONE at once.
      if (sqlite3_step(statement.get()) != SQLITE_DONE) fail("cannot write the database");
      // A stepped statement refuses new bindings until it is reset. Clearing them then drops the
      // pointers into the row just written.
      sqlite3_reset(statement.get());
      sqlite3_clear_bindings(statement.get());
    }
  }

  // SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must stay alive and
  // unchanged until the row is stepped. Indexes count from 1.
  static void Text(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

  std::string bytes() {
    sqlite3_int64 size = 0;
    const std::unique_ptr<unsigned char, FreeBytes> image(
        sqlite3_serialize(db_.get(), "main", &size, 0));
    if (!image || size < 0) fail("cannot write the database");
    return std::string(reinterpret_cast<const char*>(image.get()), static_cast<std::size_t>(size));
  }

 private:
  // The message belongs to the connection's latest call, so this must run directly after the
  // failure. A null handle means that the open could not even allocate one.
  [[noreturn]] void fail(const std::string& what) const {
    throw Error(what + ": " + (db_ ? sqlite3_errmsg(db_.get()) : "out of memory"));
  }

  std::unique_ptr<sqlite3, CloseDatabase> db_;
};

}  // namespace

const std::vector<std::pair<std::string, std::string>>& IbusDefaultAttributes() {
  // ibus-table's own, but uuid and serial_number, which it makes anew for each database
  // and which every definition this writer is given holds.
  static const std::vector<std::pair<std::string, std::string>> defaults = {
      {"always_show_lookup", "true"},
      {"author", "somebody"},
      {"auto_commit", "false"},
      {"auto_select", "false"},
      {"auto_wildcard", "true"},
      {"char_prompts", "{}"},
      {"commit_keys", "space"},
      {"def_full_width_letter", "false"},
      {"def_full_width_punct", "true"},
      {"description", "A IME under IBus Table"},
      {"dynamic_adjust", "false"},
      {"icon", "ibus-table.svg"},
      {"language_filter", ""},
      {"languages", ""},
      {"layout", "us"},
      {"least_commit_length", "0"},
      {"license", "LGPL"},
      {"max_key_length", "4"},
      {"name", ""},
      {"name.zh_cn", ""},
      {"name.zh_hk", ""},
      {"name.zh_tw", ""},
      {"orientation", "true"},
      {"page_down_keys", "Page_Down,KP_Page_Down,KP_Next,equal"},
      {"page_up_keys", "Page_Up,KP_Page_Up,KP_Prior,minus"},
      {"pinyin_mode", "false"},
      {"rules", ""},
      {"select_keys", "1,2,3,4,5,6,7,8,9,0"},
      {"serial_number", ""},
      {"start_chars", ""},
      {"status_prompt", ""},
      {"suggestion_mode", "false"},
      {"symbol", ""},
      {"user_can_define_phrase", "false"},
      {"uuid", ""},
      {"valid_input_chars", "abcdefghijklmnopqrstuvwxyz"},
  };
  return defaults;
}

std::string IbusDatabaseBytes(const IbusDatabaseRows& rows) {
  // The attributes as ibus-table-createdb leaves them: its defaults in the order of their
  // names, each attribute of the definition over its own or after them.
  std::vector<std::pair<std::string, std::string>> ime = IbusDefaultAttributes();
  for (const auto& [attribute, value] : rows.attributes) {
    // With the default layout "us", a given layout "de" replaces the value in place, while an
    // unknown name is appended. Appended rows are searched too, so a name given twice keeps its
    // last value.
    bool found = false;
    for (auto& row : ime) {
      if (row.first == attribute) {
        row.second = value;
        found = true;
      }
    }
    if (!found) ime.emplace_back(attribute, value);
  }

  Writer db;
  db.run("PRAGMA page_size = 4096");
  db.run("PRAGMA encoding = \"UTF-8\"");
  // The statements as ibus-table-createdb gives them: the database keeps their text.
  db.run("CREATE TABLE ime (attr TEXT, val TEXT)");
  db.insert("INSERT INTO ime (attr, val) VALUES (?1, ?2)", ime,
            [](sqlite3_stmt* s, const auto& row) {
              Writer::Text(s, 1, row.first);
              Writer::Text(s, 2, row.second);
            });
  // The primary key admits a character once; a second row for it fails the insert and throws.
  db.run("CREATE TABLE goucima\n            (zi TEXT PRIMARY KEY, goucima TEXT)");
  db.run("CREATE TABLE pinyin\n            (pinyin TEXT, zi TEXT, freq INTEGER)");
  db.run("CREATE TABLE suggestion\n            (phrase TEXT, freq INTEGER)");
  db.run(
      "CREATE TABLE phrases\n        (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT,\n"
      "        freq INTEGER, user_freq INTEGER)");
  // One transaction spans the bulk rows, which spares a commit for each.
  db.run("BEGIN");
  // No id is given, so SQLite numbers the phrases 1, 2, 3 in the order of the vector.
  db.insert("INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES (?1, ?2, ?3, 0)",
            rows.phrases, [](sqlite3_stmt* s, const IbusDatabaseRows::Phrase& row) {
              Writer::Text(s, 1, row.tabkeys);
              Writer::Text(s, 2, row.phrase);
              sqlite3_bind_int64(s, 3, row.frequency);
            });
  db.insert("INSERT INTO goucima (zi, goucima) VALUES (?1, ?2)", rows.goucima,
            [](sqlite3_stmt* s, const auto& row) {
              Writer::Text(s, 1, row.first);
              Writer::Text(s, 2, row.second);
            });
  // These rows carry no id, so the sorting below decides their final order: ("b", 5), ("a", 9),
  // ("a", 20) become ("a", 20), ("a", 9), ("b", 5).
  db.insert("INSERT INTO pinyin (pinyin, zi, freq) VALUES (?1, ?2, ?3)", rows.pinyin,
            [](sqlite3_stmt* s, const IbusSettings::PinyinRow& row) {
              Writer::Text(s, 1, row.pinyin);
              Writer::Text(s, 2, row.character);
              sqlite3_bind_int64(s, 3, row.frequency);
            });
  db.insert("INSERT INTO suggestion (phrase, freq) VALUES (?1, ?2)", rows.suggestions,
            [](sqlite3_stmt* s, const IbusSettings::SuggestionRow& row) {
              Writer::Text(s, 1, row.phrase);
              sqlite3_bind_int64(s, 2, row.frequency);
            });
  db.run("COMMIT");
  // ibus-table-createdb's optimisation: each table's rows in its order (a phrase keeps its
  // id), then a vacuum.
  db.run(
      "CREATE TABLE tmp AS SELECT * FROM main.phrases;"
      "DELETE FROM main.phrases;"
      "INSERT INTO main.phrases SELECT * FROM tmp ORDER BY "
      "tabkeys ASC, phrase ASC, user_freq DESC, freq DESC, id ASC;"
      "DROP TABLE tmp;"
      "CREATE TABLE tmp AS SELECT * FROM main.goucima;"
      "DELETE FROM main.goucima;"
      "INSERT INTO main.goucima SELECT * FROM tmp ORDER BY zi, goucima;"
      "DROP TABLE tmp;"
      "CREATE TABLE tmp AS SELECT * FROM main.pinyin;"
      "DELETE FROM main.pinyin;"
      "INSERT INTO main.pinyin SELECT * FROM tmp ORDER BY pinyin ASC, freq DESC;"
      "DROP TABLE tmp;"
      "CREATE TABLE tmp as SELECT * FROM main.suggestion;"
      "DELETE FROM main.suggestion;"
      "INSERT INTO main.suggestion SELECT * FROM tmp ORDER by phrase ASC, freq DESC;"
      "DROP TABLE tmp;");
  // VACUUM fails inside a transaction, hence after COMMIT. It drops the pages freed by the
  // temporary copies, which the image would otherwise include.
  db.run("VACUUM");
  return db.bytes();
}

}  // namespace mbgen
