#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/RimeHead.h"

namespace mbgen {

// One line of a rime dictionary's body, its fields as written (empty when the line has
// none); a line without a code is a phrase rime codes itself.
struct RimeRow {
  std::string text;
  std::string code;
  std::string weight;
  std::string stem;
  Origin origin;
};

// Reads the body of a rime dictionary (the lines after "..."), whose first line is
// `where.line`, into rows: fields separated by tabs in the order of the columns, blanks
// and tabs at a line's end not counted; lines beginning with # are comments until a line
// "# no comment". A line that is no entry (no text, invalid UTF-8) is reported and left
// out.
void ReadRimeBody(std::string_view body, const RimeColumns& columns, const Origin& where,
                  std::vector<RimeRow>& rows, ImportReport& report);

}  // namespace mbgen
