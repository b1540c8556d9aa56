#pragma once

#include <sqlite3.h>

#include <memory>

namespace mbgen {

// SQLite's handles, closed and finished when their owner goes.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinishStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace mbgen
