#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "analysis/TableStatistics.h"

namespace mbgen {

// Where a figure stands: of the whole table (before the sets), of each character set, of
// each set weighted by frequencies, or of the whole table after the sets (its phrase codes
// and the frequency list).
enum class FigureGroup { kTable, kCharset, kFrequency, kAfterSets };

// What a figure holds: one count; one number shown with four decimals (a rate, a share or
// a mean; none where it divides by nothing); one share shown as a percentage; a count per
// code length; a share per key; several named values (its parts), an object in --json;
// the largest group of characters at one full code, its size and its codes.
enum class FigureKind {
  kCount,
  kFraction,
  kPercentage,
  kPerCodeLength,
  kPerKey,
  kParts,
  kLargestGroup
};

// The value of a figure of one count or one fraction.
struct FigureValue {
  bool isFraction = false;
  std::uint64_t count = 0;
  std::optional<double> fraction;
  bool percent = false;  // a share the table of figures shows as a percentage
};

// One value of a figure of several: each is a row of the table of figures.
struct FigurePart {
  // Its name in the figure's object in --json; "curve.0" stands as "0" in an object
  // "curve".
  std::string_view json = {};
  // Its row's label, after the figure's.
  std::string_view label = {};
  FigureKind kind = FigureKind::kFraction;  // kCount, kFraction or kPercentage
  std::string_view definition = {};
  FigureValue (*value)(const TableStatistics& table, std::size_t set) = nullptr;
};

// One figure of stats: every place that shows, names or defines a figure (the table of
// figures in text and on the page, --json, the help, the JSON Schema) reads it here, in
// this order.
struct Figure {
  // Its name in --json, within its group's object.
  std::string_view json = {};
  // Its name in the table of figures; empty for a figure that --json alone holds.
  std::string_view label = {};
  FigureGroup group = FigureGroup::kTable;
  FigureKind kind = FigureKind::kCount;
  // Given only when the table was measured with frequencies.
  bool withFrequencies = false;
  // When it is given at all, as the help says it after the name; empty for always (or, in
  // the frequency group, whenever its group is given).
  std::string_view condition = {};
  // What it counts, in one line: the help's words and the schema's description.
  std::string_view definition = {};
  // Reads a count or a fraction off the statistics (of the set `set` for a set's figure);
  // null for the kinds of several values, which TableStatistics holds as they are shown.
  FigureValue (*value)(const TableStatistics& table, std::size_t set) = nullptr;
  // The values of a figure of kind kParts, in the order of its rows and of its object.
  std::span<const FigurePart> parts = {};
};

// Every figure, in the order of the table of figures and of --json.
std::span<const Figure> Figures();

// The figure of a JSON name; it must be one of Figures().
const Figure& FigureNamed(std::string_view json);

}  // namespace mbgen
