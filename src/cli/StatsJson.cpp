#include "cli/StatsJson.h"

#include "base/Utf16.h"

namespace mbgen::cli {

std::string Utf8OfCharacters(const std::vector<char32_t>& characters) {
  std::u16string units;
  for (const char32_t c : characters) {
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return Utf8FromUtf16(units);
}

namespace {

using Json = nlohmann::ordered_json;

Json Fraction(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json FrequencyObject(const FrequencyFigures& f) {
  Json keys = Json::object();
  for (const auto& [key, share] : f.keys) keys[Utf8FromUtf16(std::u16string(1, key))] = share;
  return Json{{"typed", f.typed},
              {"selectionRate", Fraction(f.selectionRate)},
              {"keysPerCharacter", Fraction(f.keysPerCharacter)},
              {"keys", keys},
              {"handAlternation", Fraction(f.handAlternation)},
              {"sameKey", Fraction(f.sameKey)}};
}

}  // namespace

Json StatsDocument(const std::vector<AnalysedTable>& tables,
                   const std::vector<TableStatistics>& figures, bool list) {
  Json all = Json::array();
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const AnalysedTable& t = tables[k];
    const TableStatistics& s = figures[k];
    Json lengths = Json::object();
    for (const auto& [length, n] : s.codeLengths) lengths[std::to_string(length)] = n;
    Json sets = Json::array();
    for (const CharsetFigures& f : s.charsets) {
      Json set{{"name", f.name},
               {"size", f.size},
               {"covered", f.covered},
               {"missing", f.missing},
               {"duplicates", f.duplicates},
               {"groups", f.groups},
               {"notFirst", f.notFirst},
               {"notFirstAtBest", f.notFirstAtBest}};
      if (list) set["missingCharacters"] = Utf8OfCharacters(f.missingCharacters);
      set["frequency"] = f.frequency ? FrequencyObject(*f.frequency) : Json(nullptr);
      sets.push_back(std::move(set));
    }
    Json table{{"input", t.path},
               {"kind", InputKindName(t)},
               {"name", Utf8FromUtf16(t.content.name)},
               {"leftOut", t.report.leftOut()},
               {"entries", s.entries},
               {"characters", s.characters},
               {"phrases", s.phrases},
               {"codes", s.codes},
               {"codeLengths", lengths},
               {"charsets", sets},
               {"phraseDuplicates", s.phraseDuplicates},
               {"phraseGroups", s.phraseGroups}};
    if (s.withFrequencies) {
      table["phraseSelectionRate"] = Fraction(s.phraseSelectionRate);
      table["frequencyCharacters"] = s.frequencyCharacters;
      table["frequencyLacking"] = s.lackingCharacters.size();
      if (list) table["lackingCharacters"] = Utf8OfCharacters(s.lackingCharacters);
    }
    all.push_back(std::move(table));
  }
  return Json{{"tables", all}};
}

namespace {

Json Texts(const std::vector<std::u16string>& texts) {
  Json all = Json::array();
  for (const std::u16string& t : texts) all.push_back(Utf8FromUtf16(t));
  return all;
}

}  // namespace

Json DiffDocument(const std::string& oldPath, const std::string& newPath, const TableDiff& diff,
                  bool countsOnly) {
  Json document{{"old", oldPath},
                {"new", newPath},
                {"same", diff.same()},
                {"counts",
                 {{"added", diff.added.size()},
                  {"removed", diff.removed.size()},
                  {"changed", diff.changed.size()},
                  {"reordered", diff.reordered.size()},
                  {"description", diff.description.size()}}}};
  if (countsOnly) return document;
  auto words = [](const std::vector<WordCodes>& list) {
    Json all = Json::array();
    for (const WordCodes& w : list) {
      all.push_back({{"word", Utf8FromUtf16(w.word)}, {"codes", Texts(w.codes)}});
    }
    return all;
  };
  document["added"] = words(diff.added);
  document["removed"] = words(diff.removed);
  Json changed = Json::array();
  for (const CodeChange& c : diff.changed) {
    changed.push_back(
        {{"word", Utf8FromUtf16(c.word)}, {"old", Texts(c.oldCodes)}, {"new", Texts(c.newCodes)}});
  }
  document["changed"] = changed;
  Json reordered = Json::array();
  for (const Reordering& r : diff.reordered) {
    reordered.push_back(
        {{"code", Utf8FromUtf16(r.code)}, {"old", Texts(r.oldOrder)}, {"new", Texts(r.newOrder)}});
  }
  document["reordered"] = reordered;
  Json description = Json::array();
  for (const DescriptionChange& d : diff.description) {
    description.push_back(
        {{"field", d.field}, {"old", Texts(d.oldValue)}, {"new", Texts(d.newValue)}});
  }
  document["description"] = description;
  return document;
}

}  // namespace mbgen::cli
