/*
 * Turns the text after a dictionary's head into rows, in one pass over its lines. A line is
 * trimmed at its end, tested as a comment, checked as UTF-8 and cut at its tabs. The column
 * numbers then pick the fields, which are copied into the caller's rows; a line with bad bytes or
 * no text goes to the report instead.
 */
#include "interop/RimeBody.h"

#include <vector>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"

namespace mbgen {
namespace {

// A column of -1 and a line with too few fields both give an empty view, so short lines need no
// check of their own.
std::string_view Field(const std::vector<std::string_view>& fields, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[index]
                                                                       : std::string_view{};
}

}  // namespace

void ReadRimeBody(std::string_view body, const RimeColumns& columns, const Origin& where,
                  std::vector<RimeRow>& rows, ImportReport& report) {
  bool comments = true;
  std::vector<std::string_view> fields;
  ForEachLine(body, where.line, [&](std::string_view line, std::size_t number) {
    const Origin at{where.file, number};
    // Only the end is trimmed: "ab\tcd\t\t" becomes two fields, while "\tcd" keeps its empty first
    // field and, with text in column 0, is reported as having no text.
    const std::size_t last = line.find_last_not_of(" \t\r\v\f");
    line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
    if (line.empty()) return true;
    if (line.front() == '#' && comments) {
      // The marker line is itself skipped; the same line a second time is read as an entry.
      if (line == "# no comment") comments = false;
      return true;
    }
    if (!IsValidUtf8(line)) {
      report.leaveOut(Loss::BadLine, at, "the line is no UTF-8 text");
      return true;
    }
    fields.clear();
    for (std::size_t begin = 0;;) {
      const std::size_t tab = line.find('\t', begin);
      fields.push_back(line.substr(begin, tab == std::string_view::npos ? tab : tab - begin));
      if (tab == std::string_view::npos) break;
      begin = tab + 1;
    }
    const std::string_view text = Field(fields, columns.text);
    if (text.empty()) {
      report.leaveOut(Loss::NoWord, at, "the line has no text");
      return true;
    }
    rows.push_back({std::string(text), std::string(Field(fields, columns.code)),
                    std::string(Field(fields, columns.weight)),
                    std::string(Field(fields, columns.stem)), at});
    return true;
  });
}

}  // namespace mbgen
