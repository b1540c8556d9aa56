#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/ibus/IbusCandidateOrder.h"

namespace mbgen {

// The source text of an ibus-table (what ibus-table-createdb reads; UTF-8): lines
// beginning with ### are comments; BEGIN_DEFINITION ... END_DEFINITION holds
// "ATTRIBUTE = value" lines (NAME, NAME.zh_CN, MAX_KEY_LENGTH, VALID_INPUT_CHARS,
// RULES), BEGIN_TABLE ... END_TABLE the entries "code<TAB>phrase<TAB>frequency", and the
// optional BEGIN_GOUCI ... END_GOUCI "character<TAB>phrase-building code". The entries
// of one code stand as ibus-table lists them (OrderAsIbusCandidates), with the rows of
// the user database `user` when the table reads one. Throws Error when the text has no
// table section.
ForeignTable ParseIbusText(std::string_view text, const std::string& path, ImportReport& report,
                           const std::vector<IbusUserRow>& user = {});
// The same with the bytes of the file at `path` handed over: they are freed once the
// lines are read, before the entries are ordered.
ForeignTable ReadIbusText(const std::string& path, std::string&& bytes, ImportReport& report,
                          const std::vector<IbusUserRow>& user = {});

// The name of an ibus table: NAME, or NAME.zh_CN when NAME is empty.
struct IbusAttributes {
  std::string name;
  std::string nameZhCn;
  std::string rules;
  std::string validInputChars;
  std::string userCanDefinePhrase;  // "true" in any case: ibus-table reads the user database
  std::string dynamicAdjust;        // the same
  Origin rulesOrigin;
  Origin validInputCharsOrigin;
};

// Fills the parts of a table that the attributes give (name, rules, declared keys),
// orders its entries as ibus-table lists them (with the user database's rows where the
// table reads one; `frequencies` beside the entries, shorter or empty) and says that a
// character with several codes and no goucima builds phrases from its longest, as
// ibus-table-createdb takes it. `path` names the file, whose name tells the tables
// that tie by Big5.
void FinishIbusTable(const IbusAttributes& attributes, const std::string& path,
                     IbusRowFrequencies frequencies, const std::vector<IbusUserRow>& user,
                     ForeignTable& table, ImportReport& report);

}  // namespace mbgen
