/*
 * Builds the ordered JSON document of table statistics by walking the shared list of figures:
 * StatsDocument makes an object per table, and AddFigures puts the figures of one group into it at
 * a time. ordered_json keeps insertion order, so the order of these calls and of the direct
 * assignments is the order of the printed keys. The helpers share no state: each takes the
 * statistics, some with the index of a character set, and returns a finished value or adds to the
 * object it is given.
 */
#include "cli/StatsJson.h"

#include "analysis/Figures.h"
#include "base/Utf16.h"

namespace mbgen::cli {

namespace {

using Json = nlohmann::ordered_json;

// Only kCount reads `count`; any other kind reads `fraction`, and one without a value becomes
// null, so its key still appears.
Json ValueJson(FigureKind kind, const FigureValue& value) {
  if (kind == FigureKind::kCount) return value.count;
  return value.fraction ? Json(*value.fraction) : Json(nullptr);
}

// The parts of a figure as one object; a part "curve.0" stands as "0" in "curve".
Json PartsJson(const Figure& figure, const TableStatistics& t, std::size_t set) {
  Json object = Json::object();
  for (const FigurePart& part : figure.parts) {
    const std::string_view name = part.json;
    const std::size_t dot = name.find('.');
    // The first part under a prefix creates the inner object. The reference is taken anew for each
    // part, because ordered_json keeps its members in a vector and a later insertion may move
    // them.
    Json& into = dot == std::string_view::npos ? object : object[std::string(name.substr(0, dot))];
    const std::string key(dot == std::string_view::npos ? name : name.substr(dot + 1));
    into[key] = ValueJson(part.kind, part.value(t, set));
  }
  return object;
}

// The figures of one group into `object`, each under its JSON name: a count as a number, a
// fraction as a number or null, the code lengths and the key shares as objects.
void AddFigures(Json& object, FigureGroup group, const TableStatistics& t, std::size_t set) {
  for (const Figure& figure : Figures()) {
    // A figure that needs frequencies is left out entirely when the table has none, rather than
    // written as null.
    if (figure.group != group || (figure.withFrequencies && !t.withFrequencies)) continue;
    const std::string name(figure.json);
    switch (figure.kind) {
      case FigureKind::kCount:
      case FigureKind::kFraction:
      case FigureKind::kPercentage:
        object[name] = ValueJson(figure.kind, figure.value(t, set));
        break;
      case FigureKind::kParts:
        object[name] = PartsJson(figure, t, set);
        break;
      case FigureKind::kLargestGroup: {
        Json codes = Json::array();
        for (const std::u16string& code : t.charsets[set].largestGroupCodes) {
          codes.push_back(Utf8FromUtf16(code));
        }
        object[name] = Json{{"size", t.charsets[set].largestGroup}, {"codes", codes}};
        break;
      }
      case FigureKind::kPerCodeLength: {
        Json lengths = Json::object();
        // JSON keys are strings, so length 4 stands as "4".
        for (const auto& [length, n] : t.codeLengths) lengths[std::to_string(length)] = n;
        object[name] = lengths;
        break;
      }
      case FigureKind::kPerKey: {
        Json keys = Json::object();
        // `frequency` is dereferenced untested: a figure of this kind needs a set that has one.
        // StatsDocument tests it before asking for the kFrequency group.
        for (const auto& [key, share] : t.charsets[set].frequency->keys) {
          // Parentheses matter here: braces would make a string of two units, U+0001 and the key.
          keys[Utf8FromUtf16(std::u16string(1, key))] = share;
        }
        object[name] = keys;
        break;
      }
    }
  }
}

std::string CharacterText(char32_t c) {
  return Utf8FromCodePoints({&c, 1});
}

// --list's duplicate groups: each code with its characters, most often typed first, and
// with frequencies their counts.
Json DuplicateGroupsJson(const CharsetFigures& set, bool withFrequencies) {
  Json groups = Json::array();
  for (const DuplicateGroup& group : set.duplicateGroups) {
    std::u32string characters;
    // Runs parallel to `characters`: counts[k] belongs to the k-th code point, not to the k-th
    // byte of the UTF-8 text.
    Json counts = Json::array();
    for (const auto& [c, n] : group.characters) {
      characters += c;
      counts.push_back(n);
    }
    Json entry{{"code", Utf8FromUtf16(group.code)},
               {"characters", Utf8FromCodePoints({characters.data(), characters.size()})}};
    if (withFrequencies) entry["counts"] = counts;
    groups.push_back(std::move(entry));
  }
  return groups;
}

Json NotFirstJson(const CharsetFigures& set) {
  Json characters = Json::array();
  for (const NotFirstCharacter& c : set.notFirstCharacters) {
    // Each inner pair begins with a string, so the library reads the outer braces as an object,
    // not as an array.
    characters.push_back({{"character", CharacterText(c.character)},
                          {"fullCode", Utf8FromUtf16(c.fullCode)},
                          {"fullPosition", c.fullPosition},
                          {"bestCode", Utf8FromUtf16(c.bestCode)},
                          {"bestPosition", c.bestPosition}});
  }
  return characters;
}

}  // namespace

Json StatsDocument(const std::vector<AnalysedTable>& tables,
                   const std::vector<TableStatistics>& figures, bool list) {
  Json all = Json::array();
  // The two vectors are parallel: figures[k] must describe tables[k], and `figures` must be at
  // least as long.
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const AnalysedTable& t = tables[k];
    const TableStatistics& s = figures[k];
    Json table{{"input", t.path},
               {"kind", InputKindName(t)},
               {"name", Utf8FromUtf16(t.content.name)},
               {"leftOut", t.report.leftOut()}};
    // Figures of the table are asked for once, outside the loop over sets, so the set index is
    // just 0.
    AddFigures(table, FigureGroup::kTable, s, 0);
    if (s.withFrequencies) table["commitRule"] = CommitRuleName(s.commitRule);
    Json sets = Json::array();
    for (std::size_t i = 0; i < s.charsets.size(); ++i) {
      const CharsetFigures& f = s.charsets[i];
      Json set{{"name", f.name}};
      AddFigures(set, FigureGroup::kCharset, s, i);
      if (list) {
        set["missingCharacters"] =
            Utf8FromCodePoints({f.missingCharacters.data(), f.missingCharacters.size()});
        set["duplicateGroups"] = DuplicateGroupsJson(f, s.withFrequencies);
        set["notFirstCharacters"] = NotFirstJson(f);
      }
      // Starts as null so that each set has the key "frequency", whether or not it has figures to
      // put there.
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
    // Needs both conditions: unlike "frequency", this key is absent, not null, when either fails.
    if (s.withFrequencies && list) {
      table["lackingCharacters"] =
          Utf8FromCodePoints({s.lackingCharacters.data(), s.lackingCharacters.size()});
    }
    all.push_back(std::move(table));
  }
  return Json{{"tables", all}};
}

}  // namespace mbgen::cli
