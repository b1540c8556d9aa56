#pragma once

#include "interop/ExportedText.h"

namespace mbgen {

// The content as the text of a fcitx5 table, which libime_tabledict compiles: KeyCode=
// every unit the codes use and Length= the longest code or rule (libime drops, without a
// word, an entry outside either), the rules as [Rule] lines "e2=..." and "a4=...", then
// [Data] lines "code word" in the content's order and a phrase-building code as
// "^code character" (ConstructPhrase). What libime cannot take (a word holding a control
// character, a rule with a zero) is reported and left out.
ExportedText ExportLibime(const TableContent& content, const ExportOptions& options,
                          ImportReport& report);

}  // namespace mbgen
