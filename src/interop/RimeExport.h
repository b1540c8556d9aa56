#pragma once

#include "interop/ExportedText.h"

namespace mbgen {

// The content as a rime dictionary: a YAML head (name, sort: original, columns text,
// code and, when there are phrase-building codes, stem; the encoder rules of the rule
// lines that rime can say), the line "...", then "word<TAB>code[<TAB>stem]" lines in the
// content's order. What rime cannot take (a word beginning with # or holding a control
// character, a rule rime cannot say) is reported and left out.
ExportedText ExportRime(const TableContent& content, const ExportOptions& options,
                        ImportReport& report);

}  // namespace mbgen
