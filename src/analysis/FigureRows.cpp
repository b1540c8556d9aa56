/*
 * Turns the measured statistics of several tables into rows of text, one value per table in each
 * row. FigureRows sets the order: figures of the whole table, then each character set under a
 * heading with its weighted figures, then the phrase figures. For each of these AddRows walks the
 * list of Figures(), keeps the figures of one group and lets their kind decide how many rows they
 * make. The first table decides which sets and weighted figures appear, so all tables must be
 * measured against the same sets and frequencies.
 */
#include "analysis/FigureRows.h"

#include <cstdio>
#include <set>

#include "analysis/Figures.h"
#include "base/Printable.h"

namespace mbgen {

std::string FractionText(const std::optional<double>& value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", *value);
  return text;
}

std::string PercentageText(const std::optional<double>& value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", *value * 100);
  return text;
}

std::string FigureText(const FigureValue& value) {
  // percent matters only for fractions; a count ignores it.
  if (!value.isFraction) return std::to_string(value.count);
  return value.percent ? PercentageText(value.fraction) : FractionText(value.fraction);
}

std::string LargestGroupCodesText(const CharsetFigures& set) {
  std::string text;
  for (std::size_t k = 0; k < set.largestGroupCodes.size(); ++k) {
    // Seven codes show four and then " +3"; exactly four end the loop before this test and get no
    // suffix.
    if (k == kLargestGroupCodesShown) {
      text += " +" + std::to_string(set.largestGroupCodes.size() - k);
      break;
    }
    text += (k == 0 ? "" : " ") + Printable(set.largestGroupCodes[k], kShownField);
  }
  return text.empty() ? "-" : text;
}

namespace {

// The rows of one group's figures: one per figure of one value that the table shows, one
// per code length for the code lengths (of every input, 0 where an input has none).
void AddRows(std::vector<FigureRow>& rows, FigureGroup group, const std::string& keyPrefix,
             const std::vector<TableStatistics>& tables, std::size_t set) {
  for (const Figure& figure : Figures()) {
    if (figure.group != group || figure.label.empty()) continue;
    if (figure.withFrequencies && !tables.front().withFrequencies) continue;
    if (figure.kind == FigureKind::kPerCodeLength) {
      // The union of all tables' lengths, ascending: with lengths 1 and 4 in one table and 2 and 4
      // in another, the rows are 1, 2 and 4, and the first table shows 0 in row 2.
      std::set<std::size_t> lengths;
      for (const TableStatistics& t : tables) {
        for (const auto& [length, n] : t.codeLengths) lengths.insert(length);
      }
      for (const std::size_t length : lengths) {
        FigureRow row{std::string(figure.label) + " " + std::to_string(length),
                      keyPrefix + std::string(figure.json) + "." + std::to_string(length),
                      {}};
        for (const TableStatistics& t : tables) {
          const auto found = t.codeLengths.find(length);
          row.values.push_back(std::to_string(found == t.codeLengths.end() ? 0 : found->second));
        }
        rows.push_back(std::move(row));
      }
      continue;
    }
    // One figure gives two rows here, the size and the codes, filled in the same pass so that both
    // have a value for every table.
    if (figure.kind == FigureKind::kLargestGroup) {
      FigureRow size{std::string(figure.label), keyPrefix + std::string(figure.json) + ".size", {}};
      FigureRow codes{std::string(figure.label) + " codes",
                      keyPrefix + std::string(figure.json) + ".codes",
                      {}};
      for (const TableStatistics& t : tables) {
        size.values.push_back(std::to_string(t.charsets[set].largestGroup));
        codes.values.push_back(LargestGroupCodesText(t.charsets[set]));
      }
      rows.push_back(std::move(size));
      rows.push_back(std::move(codes));
      continue;
    }
    for (const FigurePart& part : figure.parts) {
      FigureRow row{std::string(figure.label) + " " + std::string(part.label),
                    keyPrefix + std::string(figure.json) + "." + std::string(part.json),
                    {}};
      for (const TableStatistics& t : tables) {
        FigureValue value = part.value(t, set);
        // The readers don't set percent; the kind of the part does.
        value.percent = part.kind == FigureKind::kPercentage;
        row.values.push_back(FigureText(value));
      }
      rows.push_back(std::move(row));
    }
    // A figure made only of parts has no reader of its own, and its rows are already added; going
    // on would call a null one.
    if (!figure.value) continue;
    FigureRow row{std::string(figure.label), keyPrefix + std::string(figure.json), {}};
    for (const TableStatistics& t : tables) {
      FigureValue value = figure.value(t, set);
      value.percent = figure.kind == FigureKind::kPercentage;
      row.values.push_back(FigureText(value));
    }
    rows.push_back(std::move(row));
  }
}

}  // namespace

std::string SetNameText(const std::string& name) {
  return Printable(std::string_view(name), kShownField);
}

std::vector<FigureRow> FigureRows(const std::vector<TableStatistics>& tables) {
  std::vector<FigureRow> rows;
  if (tables.empty()) return rows;
  // The set index 0 is a filler: the readers of the table's own figures ignore it, so it is
  // harmless even without sets.
  AddRows(rows, FigureGroup::kTable, "", tables, 0);
  const std::size_t sets = tables.front().charsets.size();
  for (std::size_t k = 0; k < sets; ++k) {
    const CharsetFigures& first = tables.front().charsets[k];
    // A heading carries one empty value per table, as wide as the rows below it. Its label is the
    // escaped name, while its key and the prefix keep the name as it is.
    rows.push_back(
        {SetNameText(first.name), first.name, std::vector<std::string>(tables.size()), true});
    const std::string prefix = "charsets." + first.name + ".";
    AddRows(rows, FigureGroup::kCharset, prefix, tables, k);
    if (first.frequency) AddRows(rows, FigureGroup::kFrequency, prefix + "frequency.", tables, k);
  }
  rows.push_back({"phrase codes", "", std::vector<std::string>(tables.size()), true});
  AddRows(rows, FigureGroup::kAfterSets, "", tables, 0);
  return rows;
}

}  // namespace mbgen
