#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "interop/ExportedText.h"

namespace mbgen {

// The name a rime dictionary must give itself to be found as the file `fileName`
// (NAME.dict.yaml gives NAME), or why no dictionary can be that file.
std::variant<std::string, std::string> RimeNameOfFile(std::string_view fileName);

// Why rime cannot find a dictionary by this name as a file of its folder, or empty when
// it can.
std::string RimeNameFault(std::string_view name);

// The content as a rime dictionary: a YAML head (name, sort: original, columns text,
// code and, when there are phrase-building codes, stem; the encoder rules of the rule
// lines that rime can say), the line "...", then "word<TAB>code[<TAB>stem]" lines in the
// content's order. What rime cannot take (a word beginning with # or holding a control
// character, a rule rime cannot say) is reported and left out.
// `name` is the dictionary's name; empty: the content's.
ExportedText ExportRime(const TableContent& content, const ExportOptions& options,
                        ImportReport& report, const std::string& name = {});

}  // namespace mbgen
