#pragma once

#include <string>
#include <string_view>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// The source text of an ibus-table (what ibus-table-createdb reads; UTF-8): lines
// beginning with ### are comments; BEGIN_DEFINITION ... END_DEFINITION holds
// "ATTRIBUTE = value" lines (NAME, NAME.zh_CN, MAX_KEY_LENGTH, VALID_INPUT_CHARS,
// RULES), BEGIN_TABLE ... END_TABLE the entries "code<TAB>phrase<TAB>frequency", and the
// optional BEGIN_GOUCI ... END_GOUCI "character<TAB>phrase-building code". Entries are
// ordered by frequency (higher first) within one code. Throws Error when the text has
// no table section.
ForeignTable ParseIbusText(std::string_view text, const std::string& path, ImportReport& report);

// The name of an ibus table: NAME, or NAME.zh_CN when NAME is empty.
struct IbusAttributes {
  std::string name;
  std::string nameZhCn;
  std::string rules;
  std::string validInputChars;
  Origin rulesOrigin;
  Origin validInputCharsOrigin;
};

// Fills the parts of a table that the attributes give (name, rules, declared keys).
void ApplyIbusAttributes(const IbusAttributes& attributes, ForeignTable& table,
                         ImportReport& report);

}  // namespace mbgen
