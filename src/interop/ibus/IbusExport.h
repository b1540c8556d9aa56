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
//
// With options.settingsFrom, the definition is that file's (an ibus-table .db or its
// text): every setting of the engine as the original gives it, but those the table sets
// where it changed them: the name, the rules, and MAX_KEY_LENGTH and VALID_INPUT_CHARS,
// widened for a code longer than any of the original's or a key none of its codes uses. Throws
// FileError naming that file when it cannot be read.
ExportedText ExportIbus(const TableContent& content, const ExportOptions& options,
                        ImportReport& report);

// The same as the database ibus-table-createdb makes of that text, its bytes in `text`:
// its tables, columns and rows as ibus-table-createdb writes them, which ibus-table loads
// as it is. A database holds what the text cannot (U+3000's phrase-building code, the
// word NOSYMBOL, any value of a setting). With settings from a database whose pinyin or
// suggestion mode is on, its pinyin and suggestion rows are written too; from a text,
// they are not (ibus-table-createdb takes them from files of its own), which is said.
ExportedText ExportIbusDatabase(const TableContent& content, const ExportOptions& options,
                                ImportReport& report);

}  // namespace mbgen
