#include "interop/RimeBody.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "base/Utf16.h"
#include "interop/ForeignText.h"

namespace mbgen {
namespace {

std::string_view Field(const std::vector<std::string_view>& fields, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[index]
                                                                       : std::string_view{};
}

}  // namespace

std::optional<double> RimeWeight(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;  // "nan" and "inf" read as numbers but order nothing
  }
  return value;
}

void ReadRimeBody(std::string_view body, const RimeColumns& columns, const Origin& where,
                  ForeignTable& table, ImportReport& report) {
  bool comments = true;
  std::vector<std::string_view> fields;
  ForEachLine(body, where.line, [&](std::string_view line, std::size_t number) {
    const Origin at{where.file, number};
    if (line.empty()) return true;
    if (line.front() == '#' && comments) {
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
    const std::string_view code = Field(fields, columns.code);
    if (text.empty()) {
      report.leaveOut(Loss::NoWord, at, "the line has no text");
      return true;
    }
    if (code.empty()) {
      report.leaveOut(Loss::NoCode, at,
                      "the text '" + std::string(text) +
                          "' has no code (rime makes one from its rules; mbgen encode can too)",
                      text);
      return true;
    }
    ForeignEntry entry{std::string(text), std::string(code), 0, at};
    if (const std::string_view weight = Field(fields, columns.weight); !weight.empty()) {
      entry.weight = RimeWeight(weight).value_or(0);
    }
    table.entries.push_back(std::move(entry));
    if (const std::string_view stem = Field(fields, columns.stem); !stem.empty()) {
      table.stems.push_back({std::string(text), std::string(stem), at});
    }
    return true;
  });
}

}  // namespace mbgen
