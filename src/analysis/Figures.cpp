#include "analysis/Figures.h"

#include <stdexcept>

namespace mbgen {
namespace {

FigureValue Count(std::uint64_t n) {
  return {false, n, std::nullopt};
}

FigureValue Fraction(const std::optional<double>& value) {
  return {true, 0, value};
}

const FrequencyFigures& Weighed(const TableStatistics& t, std::size_t set) {
  return *t.charsets[set].frequency;
}

using G = FigureGroup;
using K = FigureKind;

}  // namespace

std::span<const Figure> Figures() {
  static constexpr Figure kFigures[] = {
      {"entries", "entries", "the entries of the table", "", G::kTable, K::kCount, false,
       [](const TableStatistics& t, std::size_t) { return Count(t.entries); }},
      {"characters", "characters", "distinct words of one character (punctuation too)", "",
       G::kTable, K::kCount, false,
       [](const TableStatistics& t, std::size_t) { return Count(t.characters); }},
      {"phrases", "phrases", "entries whose word has more than one character", "", G::kTable,
       K::kCount, false, [](const TableStatistics& t, std::size_t) { return Count(t.phrases); }},
      {"codes", "codes", "distinct codes", "", G::kTable, K::kCount, false,
       [](const TableStatistics& t, std::size_t) { return Count(t.codes); }},
      {"code length", "codeLengths", "the entries whose code has N keys", "", G::kTable,
       K::kPerCodeLength},

      {"size", "size", "the characters of the set", "", G::kCharset, K::kCount, false,
       [](const TableStatistics& t, std::size_t s) { return Count(t.charsets[s].size); }},
      {"covered", "covered", "characters of the set with a code", "", G::kCharset, K::kCount,
       false,
       [](const TableStatistics& t, std::size_t s) { return Count(t.charsets[s].covered); }},
      {"missing", "missing", "characters of the set without a code", "", G::kCharset, K::kCount,
       false,
       [](const TableStatistics& t, std::size_t s) { return Count(t.charsets[s].missing); }},
      {"duplicates", "duplicates",
       "covered characters whose full code is the full code of another covered character of "
       "the set",
       "", G::kCharset, K::kCount, false,
       [](const TableStatistics& t, std::size_t s) { return Count(t.charsets[s].duplicates); }},
      {"groups", "groups", "full codes of more than one covered character of the set", "",
       G::kCharset, K::kCount, false,
       [](const TableStatistics& t, std::size_t s) { return Count(t.charsets[s].groups); }},
      {"not first", "notFirst", "covered characters whose position at their full code is above 1",
       "", G::kCharset, K::kCount, false,
       [](const TableStatistics& t, std::size_t s) { return Count(t.charsets[s].notFirst); }},
      {"not first at best", "notFirstAtBest",
       "covered characters whose position at their best code is above 1", "", G::kCharset,
       K::kCount, false,
       [](const TableStatistics& t, std::size_t s) {
         return Count(t.charsets[s].notFirstAtBest);
       }},

      {"", "typed", "the counts of the covered characters, summed", "", G::kFrequency, K::kCount,
       true, [](const TableStatistics& t, std::size_t s) { return Count(Weighed(t, s).typed); }},
      {"selection rate", "selectionRate",
       "the share of typed characters whose position at their best code is above 1", "",
       G::kFrequency, K::kFraction, true,
       [](const TableStatistics& t, std::size_t s) {
         return Fraction(Weighed(t, s).selectionRate);
       }},
      {"keys per character", "keysPerCharacter",
       "the best code's length, plus 1 where its position is above 1", "", G::kFrequency,
       K::kFraction, true,
       [](const TableStatistics& t, std::size_t s) {
         return Fraction(Weighed(t, s).keysPerCharacter);
       }},
      {"", "keys", "every key of the table and its share of the keys of the best codes", "",
       G::kFrequency,
       K::kPerKey, true},
      {"hand alternation", "handAlternation",
       "the share of consecutive key pairs of a best code typed by different hands (left: "
       "`12345qwertasdfgzxcvb, of either case; right: the rest)",
       "", G::kFrequency, K::kFraction, true,
       [](const TableStatistics& t, std::size_t s) {
         return Fraction(Weighed(t, s).handAlternation);
       }},
      {"same key", "sameKey", "the share of consecutive key pairs of a best code that repeat one key",
       "", G::kFrequency, K::kFraction, true,
       [](const TableStatistics& t, std::size_t s) { return Fraction(Weighed(t, s).sameKey); }},

      {"phrase duplicates", "phraseDuplicates", "phrases whose code is the code of another phrase",
       "", G::kAfterSets, K::kCount, false,
       [](const TableStatistics& t, std::size_t) { return Count(t.phraseDuplicates); }},
      {"phrase groups", "phraseGroups", "codes of more than one phrase", "", G::kAfterSets,
       K::kCount, false,
       [](const TableStatistics& t, std::size_t) { return Count(t.phraseGroups); }},
      {"phrase selection rate", "phraseSelectionRate",
       "the share of typed phrases whose position at their best code is above 1",
       "a --freq list with words", G::kAfterSets, K::kFraction, true,
       [](const TableStatistics& t, std::size_t) { return Fraction(t.phraseSelectionRate); }},
      {"", "frequencyCharacters", "the characters of the frequency list", "", G::kAfterSets,
       K::kCount, true,
       [](const TableStatistics& t, std::size_t) { return Count(t.frequencyCharacters); }},
      {"frequency list lacking", "frequencyLacking",
       "the characters of the frequency list the table has no code for", "", G::kAfterSets,
       K::kCount, true,
       [](const TableStatistics& t, std::size_t) { return Count(t.lackingCharacters.size()); }},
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
