#pragma once

#include <string>

#include "interop/rime/RimeImportOptions.h"

namespace mbgen::cli {

// mbgen import --from rime, ibus or libime.
struct ForeignImportOptions {
  std::string from;  // rime, ibus, libime
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
  std::string wildcard;      // --wildcard KEY
  std::string name;          // --name NAME, instead of the table's own
  std::string dropped;       // --dropped FILE: every record left out; "-" standard output
  std::string userDatabase;  // --user-database FILE: ibus-table's user database
  // rime: --vocabulary FILE, --no-vocabulary, --join-syllables.
  RimeImportOptions rime;
  std::string orderPolicy;  // --order-policy No|Fast|Freq: fcitx5's, instead of the .conf's
};

int RunImportForeign(const ForeignImportOptions& options);

}  // namespace mbgen::cli
