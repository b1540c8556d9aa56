#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextLines.h"
#include "base/Utf16.h"
#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/rime/RimeHead.h"

namespace mbgen {

// One line of a rime dictionary's body, its fields as written (empty when the line has
// none); a line without a code is a phrase rime codes itself. The fields point into the
// dictionary's bytes.
struct RimeRow {
  std::string_view text;
  std::string_view code;
  std::string_view weight;
  std::string_view stem;
  std::size_t line = 0;
};

// The body of one dictionary (the lines after "..."): where it stands and the columns
// its head declares.
struct RimeBody {
  std::string_view text;
  RimeColumns columns;
  std::string file;
  std::size_t firstLine = 1;
  bool validUtf8 = false;  // the whole body is UTF-8 text: its lines need no check
};

namespace rime_body {

// The line without its trailing blanks, split at tabs into `fields` (at most `wanted`:
// the fields past the last column are not needed).
void SplitFields(std::string_view line, std::size_t wanted, std::string_view* fields,
                 std::size_t& count);

inline std::string_view Field(const std::string_view* fields, std::size_t count, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < count ? fields[index] : std::string_view{};
}

}  // namespace rime_body

// Calls visit(const RimeRow&) for each entry line of a body: fields separated by tabs in
// the order of the columns, blanks and tabs at a line's end not counted; lines beginning
// with # are comments until a line "# no comment". A line that is no entry (no text,
// invalid UTF-8) is left out, and reported when `report` is given: a body is walked twice,
// and its faults are told once.
template <typename Visit>
void ForEachRimeRow(const RimeBody& body, ImportReport* report, Visit&& visit) {
  const RimeColumns& columns = body.columns;
  const int last = std::max({columns.text, columns.code, columns.weight, columns.stem});
  const std::size_t wanted = static_cast<std::size_t>(last) + 1;
  std::vector<std::string_view> fields(wanted);
  bool comments = true;
  TextLines lines(body.text, body.firstLine);
  std::string_view line;
  while (lines.next(line)) {
    const std::size_t number = lines.number();
    const std::size_t lastChar = line.find_last_not_of(" \t\r\v\f");
    line = lastChar == std::string_view::npos ? std::string_view{} : line.substr(0, lastChar + 1);
    if (line.empty()) continue;
    if (line.front() == '#' && comments) {
      if (line == "# no comment") comments = false;
      continue;
    }
    if (!body.validUtf8 && !IsValidUtf8(line)) {
      if (report != nullptr) {
        report->leaveOut(Loss::BadLine, {body.file, number}, "the line is no UTF-8 text");
      }
      continue;
    }
    std::size_t count = 0;
    rime_body::SplitFields(line, wanted, fields.data(), count);
    RimeRow row;
    row.text = rime_body::Field(fields.data(), count, columns.text);
    if (row.text.empty()) {
      if (report != nullptr) {
        report->leaveOut(Loss::NoWord, {body.file, number}, "the line has no text");
      }
      continue;
    }
    row.code = rime_body::Field(fields.data(), count, columns.code);
    row.weight = rime_body::Field(fields.data(), count, columns.weight);
    row.stem = rime_body::Field(fields.data(), count, columns.stem);
    row.line = number;
    visit(row);
  }
}

}  // namespace mbgen
