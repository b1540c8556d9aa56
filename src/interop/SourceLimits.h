#pragma once

#include <string>
#include <string_view>

#include "interop/ImportReport.h"

namespace mbgen {

// Why a word cannot stand in a source, or empty when it can: it would end at a unit
// from ' to { or at a blank, a line end would break its line, or it is longer than the
// 15 units a source word keeps. `kind` tells which.
std::string SourceWordFault(std::u16string_view word, Loss& kind);

// Why a code cannot stand in a source, or empty when it can: a character that is no key,
// more than 12 keys. `what` names it in the message ("code", "phrase-building code").
std::string SourceCodeFault(std::u16string_view code, Loss& kind, const char* what);

}  // namespace mbgen
