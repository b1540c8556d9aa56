#pragma once

#include "interop/ExportedText.h"

namespace mbgen {

// The content as the source text of an ibus-table, which ibus-table-createdb compiles:
// the definition (NAME, a UUID made from the name, MAX_KEY_LENGTH and VALID_INPUT_CHARS
// wide enough for every code and rule, RULES), the entries "code<TAB>word<TAB>frequency"
// with frequencies falling in the content's order, so that ibus lists the words of one
// code in that order, and the phrase-building codes as BEGIN_GOUCI. What ibus cannot take
// (a word holding a control character, the word NOSYMBOL, which ibus reads as no word, a
// phrase-building code of a blank character) is reported and left out.
ExportedText ExportIbus(const TableContent& content, const ExportOptions& options,
                        ImportReport& report);

}  // namespace mbgen
