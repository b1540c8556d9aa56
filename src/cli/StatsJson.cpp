#include "cli/StatsJson.h"

#include "analysis/Figures.h"
#include "base/Utf16.h"

namespace mbgen::cli {

namespace {

using Json = nlohmann::ordered_json;

// The figures of one group into `object`, each under its JSON name: a count as a number, a
// fraction as a number or null, the code lengths and the key shares as objects.
void AddFigures(Json& object, FigureGroup group, const TableStatistics& t, std::size_t set) {
  for (const Figure& figure : Figures()) {
    if (figure.group != group || (figure.withFrequencies && !t.withFrequencies)) continue;
    const std::string name(figure.json);
    switch (figure.kind) {
      case FigureKind::kCount:
        object[name] = figure.value(t, set).count;
        break;
      case FigureKind::kFraction: {
        const std::optional<double> value = figure.value(t, set).fraction;
        object[name] = value ? Json(*value) : Json(nullptr);
        break;
      }
      case FigureKind::kPerCodeLength: {
        Json lengths = Json::object();
        for (const auto& [length, n] : t.codeLengths) lengths[std::to_string(length)] = n;
        object[name] = lengths;
        break;
      }
      case FigureKind::kPerKey: {
        Json keys = Json::object();
        for (const auto& [key, share] : t.charsets[set].frequency->keys) {
          keys[Utf8FromUtf16(std::u16string(1, key))] = share;
        }
        object[name] = keys;
        break;
      }
    }
  }
}

}  // namespace

Json StatsDocument(const std::vector<AnalysedTable>& tables,
                   const std::vector<TableStatistics>& figures, bool list) {
  Json all = Json::array();
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const AnalysedTable& t = tables[k];
    const TableStatistics& s = figures[k];
    Json table{{"input", t.path},
               {"kind", InputKindName(t)},
               {"name", Utf8FromUtf16(t.content.name)},
               {"leftOut", t.report.leftOut()}};
    AddFigures(table, FigureGroup::kTable, s, 0);
    Json sets = Json::array();
    for (std::size_t i = 0; i < s.charsets.size(); ++i) {
      const CharsetFigures& f = s.charsets[i];
      Json set{{"name", f.name}};
      AddFigures(set, FigureGroup::kCharset, s, i);
      if (list)
        set["missingCharacters"] =
            Utf8FromCodePoints({f.missingCharacters.data(), f.missingCharacters.size()});
      Json frequency(nullptr);
      if (f.frequency) {
        frequency = Json::object();
        AddFigures(frequency, FigureGroup::kFrequency, s, i);
      }
      set["frequency"] = frequency;
      sets.push_back(std::move(set));
    }
    table["charsets"] = sets;
    AddFigures(table, FigureGroup::kAfterSets, s, 0);
    if (s.withFrequencies && list) {
      table["lackingCharacters"] =
          Utf8FromCodePoints({s.lackingCharacters.data(), s.lackingCharacters.size()});
    }
    all.push_back(std::move(table));
  }
  return Json{{"tables", all}};
}

}  // namespace mbgen::cli
