#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/MessageLimit.h"
#include "base/SourceNote.h"
#include "source/TSourceSettings.h"

namespace mbgen {

// What becomes of one line of the text block, when it is not simply filed.
struct LineDiagnostic {
  enum class Severity { Warning, Error };
  std::size_t line = 0;  // line of the file, from 1
  Severity severity = Severity::Warning;
  std::string message;              // UTF-8, lower case
  SourceFix fix = SourceFix::None;  // worded after the message by the face that shows it
  MessageKind kind;                 // the place that words it, for the limit of each kind
};

// Reads the text block from settings.TextStart on as the scanner does and says, line by
// line: which lines are dropped and why (no word, no code, a space before the code), the
// lines with a key error (errors: the compiler stops at the first), codes longer than the
// maximum code length, codes whose second unit is not a key, words and codes cut at 15
// units, second codes that are not stored, entries repeated word for word, line feeds that
// do not end a line, a last line without CR LF, and (at its last line) each character
// whose stored word-formation code will be none of its codes. Goes on past errors.
std::vector<LineDiagnostic> LintTextBlock(std::u16string_view units,
                                          const TSourceSettings& settings);

}  // namespace mbgen
