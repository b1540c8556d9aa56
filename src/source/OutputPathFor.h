#pragma once

#include <string>

namespace mbgen {

// Where the table of a source goes by default, always beside the source: a name that ends
// in "txt" (any letter case) loses those three letters and gets "mb" (table.txt gives
// table.mb); any other name gets ".mb" appended (table gives table.mb, t.mb gives t.mb.mb).
std::string OutputPathFor(const std::string& sourcePath);

}  // namespace mbgen
