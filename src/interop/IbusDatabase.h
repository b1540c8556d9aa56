#pragma once

#include <string>
#include <string_view>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// An ibus-table database NAME.db (SQLite), opened read-only: the attributes of table
// ime (name, name.zh_cn, valid_input_chars, rules), the entries of table phrases
// (tabkeys, phrase, freq), ordered by code and then by frequency, higher first, and the
// goucima of table goucima when it has one. Throws Error with a reason for a file that
// is no SQLite database, is damaged, or lacks the tables.
// Nothing is written beside the database (no journal, no -shm file), so that one on a
// read-only medium imports too.
ForeignTable ReadIbusDatabase(const std::string& path, ImportReport& report);
// The same from its bytes, read already; `path` finds a write-ahead log beside it.
ForeignTable ReadIbusDatabase(const std::string& path, std::string_view bytes,
                              ImportReport& report);

// Whether a file begins as a SQLite database does.
bool LooksLikeSqlite(const std::string& bytesHead);

}  // namespace mbgen
