#pragma once

#include "interop/ExportedText.h"

namespace mbgen {

// The content as the text of a fcitx5 table, which libime_tabledict compiles: KeyCode=
// every unit the codes use and Length= the longest code or rule (libime drops, without a
// word, an entry outside either), the rules as [Rule] lines "e2=..." and "a4=...", then
// [Data] lines "code word" in the content's order and a phrase-building code as
// "^code character" (ConstructPhrase). What libime cannot take (a word holding a control
// character, a rule with a zero) is reported and left out.
//
// libime itself then reads the text, and every entry and phrase-building code it does not
// keep is reported and not counted as written: a word or code holding a noncharacter
// (U+FFFFE), the same word with the same code again. A table without rules keeps no
// phrase-building code in libime: they are not written, and reported. With `binary` the
// result is the table in libime's binary form (NAME.main.dict), as libime writes it.
// Throws Error when libime refuses the table as a whole.
ExportedText ExportLibime(const TableContent& content, const ExportOptions& options,
                          ImportReport& report, bool binary = false);

}  // namespace mbgen
