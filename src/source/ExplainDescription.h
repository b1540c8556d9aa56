#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/SourceNote.h"
#include "source/Description.h"
#include "source/DescriptionBlock.h"

namespace mbgen {

// Why a source whose unit 0 is not the byte-order mark was refused, and the fix.
std::vector<SourceNote> ExplainFormatError(char16_t firstUnit);

// What the description loop saw that explains the verdict of d, or that a user would not
// expect of a convertible source: line feeds that end no line, keys missing or written in
// another case, key lines read as rule lines, no "[Text]" line before unit 400.
std::vector<SourceNote> ExplainDescription(const DescriptionBlock& block, const Description& d,
                                           std::u16string_view units);

// "MaxCodes= is missing (keys are case-sensitive)", the message of a maximum code length
// that does not read because its line is missing.
std::string MissingKeyText(DescriptionKey key);

}  // namespace mbgen
