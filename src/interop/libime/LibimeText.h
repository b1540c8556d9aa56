#pragma once

#include <string>
#include <string_view>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// The text form of a fcitx5 table (what "libime_tabledict -d" writes; UTF-8): header
// lines KeyCode=, Length=, Pinyin=, Prompt=, ConstructPhrase=, InvalidChar=; a section
// [Rule] of lines "e2=p11+p12+p21+p22" (exactly 2 characters) and "a4=..." (4 or more);
// a section [Data] of lines "code word" in candidate order. A data line whose code begins
// with the ConstructPhrase character gives a character's phrase-building code; one that
// begins with the Pinyin or Prompt character is another kind of entry. A code holding a
// key outside KeyCode (which libime itself drops) is reported and left out. Throws Error
// when the text has no [Data] section.
ForeignTable ParseLibimeText(std::string_view text, const std::string& path, ImportReport& report);

}  // namespace mbgen
