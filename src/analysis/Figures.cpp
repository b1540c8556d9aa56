#include "analysis/Figures.h"

#include <stdexcept>
#include <string>

namespace mbgen {
namespace {

FigureValue Count(std::uint64_t n) {
  return {false, n, std::nullopt};
}

FigureValue Fraction(const std::optional<double>& value) {
  return {true, 0, value};
}

// The readers of one field: of the table, of a set, of a set's weighted figures.
template <std::size_t TableStatistics::*Field>
FigureValue TableCount(const TableStatistics& t, std::size_t) {
  return Count(t.*Field);
}
template <std::optional<double> TableStatistics::*Field>
FigureValue TableFraction(const TableStatistics& t, std::size_t) {
  return Fraction(t.*Field);
}
template <std::size_t CharsetFigures::*Field>
FigureValue SetCount(const TableStatistics& t, std::size_t set) {
  return Count(t.charsets[set].*Field);
}
template <std::uint64_t FrequencyFigures::*Field>
FigureValue WeighedCount(const TableStatistics& t, std::size_t set) {
  return Count(*t.charsets[set].frequency.*Field);
}
template <std::optional<double> FrequencyFigures::*Field>
FigureValue WeighedFraction(const TableStatistics& t, std::size_t set) {
  return Fraction(*t.charsets[set].frequency.*Field);
}

FigureValue LackingCount(const TableStatistics& t, std::size_t) {
  return Count(t.lackingCharacters.size());
}

using G = FigureGroup;
using K = FigureKind;
using T = TableStatistics;
using S = CharsetFigures;
using F = FrequencyFigures;

}  // namespace

std::span<const Figure> Figures() {
  static constexpr Figure kFigures[] = {
      {.json = "entries",
       .label = "entries",
       .definition = "the entries of the table",
       .value = TableCount<&T::entries>},
      {.json = "characters",
       .label = "characters",
       .definition = "distinct words of one character (punctuation too)",
       .value = TableCount<&T::characters>},
      {.json = "phrases",
       .label = "phrases",
       .definition = "entries whose word has more than one character",
       .value = TableCount<&T::phrases>},
      {.json = "codes",
       .label = "codes",
       .definition = "distinct codes",
       .value = TableCount<&T::codes>},
      {.json = "codeLengths",
       .label = "code length",
       .kind = K::kPerCodeLength,
       .definition = "the entries whose code has N keys"},

      {.json = "size",
       .label = "size",
       .group = G::kCharset,
       .definition = "the characters of the set",
       .value = SetCount<&S::size>},
      {.json = "covered",
       .label = "covered",
       .group = G::kCharset,
       .definition = "characters of the set with a code",
       .value = SetCount<&S::covered>},
      {.json = "missing",
       .label = "missing",
       .group = G::kCharset,
       .definition = "characters of the set without a code",
       .value = SetCount<&S::missing>},
      {.json = "duplicates",
       .label = "duplicates",
       .group = G::kCharset,
       .definition = "covered characters whose full code is the full code of another covered "
                     "character of the set",
       .value = SetCount<&S::duplicates>},
      {.json = "groups",
       .label = "groups",
       .group = G::kCharset,
       .definition = "full codes of more than one covered character of the set",
       .value = SetCount<&S::groups>},
      {.json = "notFirst",
       .label = "not first",
       .group = G::kCharset,
       .definition = "covered characters whose position at their full code is above 1",
       .value = SetCount<&S::notFirst>},
      {.json = "notFirstAtBest",
       .label = "not first at best",
       .group = G::kCharset,
       .definition = "covered characters whose position at their best code is above 1",
       .value = SetCount<&S::notFirstAtBest>},

      {.json = "typed",
       .group = G::kFrequency,
       .withFrequencies = true,
       .definition = "the counts of the covered characters, summed",
       .value = WeighedCount<&F::typed>},
      {.json = "selectionRate",
       .label = "selection rate",
       .group = G::kFrequency,
       .kind = K::kFraction,
       .withFrequencies = true,
       .definition = "the share of typed characters whose position at their best code is above 1",
       .value = WeighedFraction<&F::selectionRate>},
      {.json = "keysPerCharacter",
       .label = "keys per character",
       .group = G::kFrequency,
       .kind = K::kFraction,
       .withFrequencies = true,
       .definition = "the best code's length, plus 1 where its position is above 1",
       .value = WeighedFraction<&F::keysPerCharacter>},
      {.json = "keys",
       .group = G::kFrequency,
       .kind = K::kPerKey,
       .withFrequencies = true,
       .definition = "every key of the table and its share of the keys of the best codes"},
      {.json = "handAlternation",
       .label = "hand alternation",
       .group = G::kFrequency,
       .kind = K::kFraction,
       .withFrequencies = true,
       .definition = "the share of consecutive key pairs of a best code typed by different hands "
                     "(left: `12345qwertasdfgzxcvb, of either case; right: the rest)",
       .value = WeighedFraction<&F::handAlternation>},
      {.json = "sameKey",
       .label = "same key",
       .group = G::kFrequency,
       .kind = K::kFraction,
       .withFrequencies = true,
       .definition = "the share of consecutive key pairs of a best code that repeat one key",
       .value = WeighedFraction<&F::sameKey>},

      {.json = "phraseDuplicates",
       .label = "phrase duplicates",
       .group = G::kAfterSets,
       .definition = "phrases whose code is the code of another phrase",
       .value = TableCount<&T::phraseDuplicates>},
      {.json = "phraseGroups",
       .label = "phrase groups",
       .group = G::kAfterSets,
       .definition = "codes of more than one phrase",
       .value = TableCount<&T::phraseGroups>},
      {.json = "phraseSelectionRate",
       .label = "phrase selection rate",
       .group = G::kAfterSets,
       .kind = K::kFraction,
       .withFrequencies = true,
       .condition = "a --freq list with words",
       .definition = "the share of typed phrases whose position at their best code is above 1",
       .value = TableFraction<&T::phraseSelectionRate>},
      {.json = "frequencyCharacters",
       .group = G::kAfterSets,
       .withFrequencies = true,
       .definition = "the characters of the frequency list",
       .value = TableCount<&T::frequencyCharacters>},
      {.json = "frequencyLacking",
       .label = "frequency list lacking",
       .group = G::kAfterSets,
       .withFrequencies = true,
       .definition = "the characters of the frequency list the table has no code for",
       .value = LackingCount},
  };
  return kFigures;
}

const Figure& FigureNamed(std::string_view json) {
  for (const Figure& figure : Figures()) {
    if (figure.json == json) return figure;
  }
  throw std::logic_error("no figure is named " + std::string(json));
}

}  // namespace mbgen
