/*
 * Turns the statistics of several inputs into rows of text, one value per input in the order of
 * the inputs. FigureRows lays down the rows in a fixed sequence, and AddRow fills each by calling
 * a small function on every table. The first table decides which character sets and which
 * frequency rows appear, so the other tables must hold the same sets in the same order and
 * frequencies wherever the first has them. Code lengths are instead gathered from all the tables.
 */
#include "analysis/FigureRows.h"

#include <cstdio>
#include <set>

namespace mbgen {

std::string FractionText(const std::optional<double>& value) {
  if (!value) return "-";
  char text[32];
  // The value is rounded to the decimals shown, so 0.66667 gives "0.6667" and 0.00004 gives
  // "0.0000", which differs from the "-" of a figure that does not exist.
  std::snprintf(text, sizeof text, "%.4f", *value);
  return text;
}

namespace {

// Calls `value` once per table before it returns, which is why callers can pass lambdas that
// capture their loop variables by reference.
template <typename Value>
void AddRow(std::vector<FigureRow>& rows, const std::string& label, const std::string& key,
            const std::vector<TableStatistics>& tables, Value value) {
  FigureRow row{label, key, {}};
  for (const TableStatistics& t : tables) row.values.push_back(value(t));
  rows.push_back(std::move(row));
}

std::string Count(std::size_t n) {
  return std::to_string(n);
}

}  // namespace

std::vector<FigureRow> FigureRows(const std::vector<TableStatistics>& tables) {
  std::vector<FigureRow> rows;
  // The code below reads tables.front(), so an empty list has to leave here.
  if (tables.empty()) return rows;
  AddRow(rows, "entries", "entries", tables,
         [](const TableStatistics& t) { return Count(t.entries); });
  AddRow(rows, "characters", "characters", tables,
         [](const TableStatistics& t) { return Count(t.characters); });
  AddRow(rows, "phrases", "phrases", tables,
         [](const TableStatistics& t) { return Count(t.phrases); });
  AddRow(rows, "codes", "codes", tables, [](const TableStatistics& t) { return Count(t.codes); });
  // The union of the lengths of all inputs, ascending as numbers, so that 10 comes after 9.
  std::set<std::size_t> lengths;
  for (const TableStatistics& t : tables) {
    for (const auto& [length, n] : t.codeLengths) lengths.insert(length);
  }
  for (const std::size_t length : lengths) {
    AddRow(rows, "code length " + std::to_string(length), "codeLengths." + std::to_string(length),
           tables, [length](const TableStatistics& t) {
             const auto found = t.codeLengths.find(length);
             // A length that only another input has counts as 0 here: with lengths {1, 2} and {2,
             // 4}, the first input shows 0 in the row for 4.
             return Count(found == t.codeLengths.end() ? 0 : found->second);
           });
  }
  const std::size_t sets = tables.front().charsets.size();
  for (std::size_t k = 0; k < sets; ++k) {
    const std::string name = tables.front().charsets[k].name;
    // A heading still carries one empty text per table, so every row has as many values as there
    // are inputs.
    rows.push_back({name, name, std::vector<std::string>(tables.size()), true});
    // The set is picked by its index k, not by its name.
    auto set = [k](const TableStatistics& t) -> const CharsetFigures& { return t.charsets[k]; };
    AddRow(rows, "size", "charsets." + name + ".size", tables,
           [&](const TableStatistics& t) { return Count(set(t).size); });
    AddRow(rows, "covered", "charsets." + name + ".covered", tables,
           [&](const TableStatistics& t) { return Count(set(t).covered); });
    AddRow(rows, "missing", "charsets." + name + ".missing", tables,
           [&](const TableStatistics& t) { return Count(set(t).missing); });
    AddRow(rows, "duplicates", "charsets." + name + ".duplicates", tables,
           [&](const TableStatistics& t) { return Count(set(t).duplicates); });
    AddRow(rows, "groups", "charsets." + name + ".groups", tables,
           [&](const TableStatistics& t) { return Count(set(t).groups); });
    AddRow(rows, "not first", "charsets." + name + ".notFirst", tables,
           [&](const TableStatistics& t) { return Count(set(t).notFirst); });
    AddRow(rows, "not first at best", "charsets." + name + ".notFirstAtBest", tables,
           [&](const TableStatistics& t) { return Count(set(t).notFirstAtBest); });
    // Asked of the first table only; the lambda below dereferences the optional of every table
    // without a check.
    if (!tables.front().charsets[k].frequency) continue;
    auto frequency = [&](const TableStatistics& t) -> const FrequencyFigures& {
      return *set(t).frequency;
    };
    AddRow(rows, "selection rate", "charsets." + name + ".frequency.selectionRate", tables,
           [&](const TableStatistics& t) { return FractionText(frequency(t).selectionRate); });
    AddRow(rows, "keys per character", "charsets." + name + ".frequency.keysPerCharacter", tables,
           [&](const TableStatistics& t) { return FractionText(frequency(t).keysPerCharacter); });
    AddRow(rows, "hand alternation", "charsets." + name + ".frequency.handAlternation", tables,
           [&](const TableStatistics& t) { return FractionText(frequency(t).handAlternation); });
    AddRow(rows, "same key", "charsets." + name + ".frequency.sameKey", tables,
           [&](const TableStatistics& t) { return FractionText(frequency(t).sameKey); });
  }
  // This heading has no figure of its own, hence the empty key.
  rows.push_back({"phrase codes", "", std::vector<std::string>(tables.size()), true});
  AddRow(rows, "phrase duplicates", "phraseDuplicates", tables,
         [](const TableStatistics& t) { return Count(t.phraseDuplicates); });
  AddRow(rows, "phrase groups", "phraseGroups", tables,
         [](const TableStatistics& t) { return Count(t.phraseGroups); });
  if (tables.front().withFrequencies) {
    AddRow(rows, "phrase selection rate", "phraseSelectionRate", tables,
           [](const TableStatistics& t) { return FractionText(t.phraseSelectionRate); });
    AddRow(rows, "frequency list lacking", "frequencyLacking", tables,
           [](const TableStatistics& t) { return Count(t.lackingCharacters.size()); });
  }
  return rows;
}

}  // namespace mbgen
