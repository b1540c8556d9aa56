#pragma once

#include <string>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/ibus/IbusCandidateOrder.h"
#include "interop/ibus/IbusSettings.h"

namespace mbgen {

// An ibus-table database NAME.db (SQLite), opened read-only: the attributes of table
// ime (name, name.zh_cn, valid_input_chars, rules), the entries of table phrases
// (tabkeys, phrase, freq, user_freq), the entries of one code as ibus-table lists them
// (with the rows of the user database `user` when the table reads one), and the
// goucima of table goucima when it has one. Throws Error with a reason for a file that
// is no SQLite database, is damaged, or lacks the tables. Nothing is written beside the
// database (no journal, no -shm file), so that one on a read-only medium imports too.
ForeignTable ReadIbusDatabase(const std::string& path, ImportReport& report,
                              const std::vector<IbusUserRow>& user = {});
// The same from its bytes, read already; `path` finds a write-ahead log beside it. The
// database reads the bytes where they are, and they are freed once its rows are read.
ForeignTable ReadIbusDatabase(const std::string& path, std::string bytes, ImportReport& report,
                              const std::vector<IbusUserRow>& user = {});

// The engine settings of a database (its bytes, read already): every row of table ime,
// and the rows of tables pinyin and suggestion. Throws Error as ReadIbusDatabase does.
IbusSettings ReadIbusDatabaseSettings(const std::string& path, std::string bytes);

// The rows of table phrases of an ibus-table user database (NAME-user.db), opened
// read-only, in their order. Throws Error as ReadIbusDatabase does.
std::vector<IbusUserRow> ReadIbusUserDatabase(const std::string& path, ImportReport& report);

}  // namespace mbgen
