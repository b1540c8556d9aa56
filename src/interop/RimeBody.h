#pragma once

#include <optional>
#include <string_view>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/RimeHead.h"

namespace mbgen {

// Reads the body of a rime dictionary (the lines after "..."), whose first line is
// `where.line`, into entries and stems: fields separated by tabs in the order of the
// columns; lines beginning with # are comments until a line "# no comment". A line that
// is no entry (no text, invalid UTF-8) is reported and left out.
void ReadRimeBody(std::string_view body, const RimeColumns& columns, const Origin& where,
                  ForeignTable& table, ImportReport& report);

// A rime weight: a number, or a number followed by % (a share of the character's
// weight). None when the field is no number.
std::optional<double> RimeWeight(std::string_view text);

}  // namespace mbgen
