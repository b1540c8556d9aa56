/*
 * Holds the one list that says which figures exist, in what order they are shown, what each means
 * and how its value is read from a TableStatistics. Each reader is a plain function of a table and
 * a set index, mostly instantiated from a template over a pointer to member, so that its address
 * can stand in a constexpr array. Figures with several values point to arrays of parts, which have
 * readers of their own. Callers walk the list with Figures() or pick one entry with FigureNamed(),
 * then call the reader. The readers of weighted figures open the set's optional frequency
 * unchecked, so they may be called only for sets that have it.
 */
#include "analysis/Figures.h"

#include <stdexcept>
#include <string>

namespace mbgen {
namespace {

// A count has no fraction, and isFraction tells the two apart, so a count of 0 is never taken for
// a missing value.
FigureValue Count(std::uint64_t n) {
  return {false, n, std::nullopt};
}

// An empty optional is passed on as it is: the value is still a fraction, one without a number,
// which the table of figures shows as "-". The count stays 0 and means nothing here.
FigureValue Fraction(const std::optional<double>& value) {
  return {true, 0, value};
}

// The readers of one field: of the table, of a set, of a set's weighted figures.
template <std::size_t TableStatistics::*Field>
FigureValue TableCount(const TableStatistics& t, std::size_t) {
  return Count(t.*Field);
}
// The type of the member pointer picks the kind of field: naming a count here, or an optional
// fraction in TableCount, does not compile.
template <std::optional<double> TableStatistics::*Field>
FigureValue TableFraction(const TableStatistics& t, std::size_t) {
  return Fraction(t.*Field);
}
// The set index is not checked; it must be below the size of t.charsets.
template <std::size_t CharsetFigures::*Field>
FigureValue SetCount(const TableStatistics& t, std::size_t set) {
  return Count(t.charsets[set].*Field);
}
template <std::uint64_t FrequencyFigures::*Field>
FigureValue WeighedCount(const TableStatistics& t, std::size_t set) {
  // Unary * binds tighter than .*, so the optional is opened first and the member is read from the
  // figures inside it.
  return Count(*t.charsets[set].frequency.*Field);
}
template <std::optional<double> FrequencyFigures::*Field>
FigureValue WeighedFraction(const TableStatistics& t, std::size_t set) {
  // Two optionals are at work: the outer one, the weighted figures, must be present, while the
  // inner one, the field, may be empty and then gives a fraction without a number.
  return Fraction(*t.charsets[set].frequency.*Field);
}

template <std::uint64_t FrequencyFigures::*Field>
FigureValue WeighedCountOf(const TableStatistics& t, std::size_t set) {
  // The parentheses only spell out the order that the operators have anyway.
  return Count((*t.charsets[set].frequency).*Field);
}
template <std::optional<double> FingeringShares::*Field>
FigureValue FingeringShare(const TableStatistics& t, std::size_t set) {
  // The arrow opens the optional and the dot reaches the fingering shares before .* reads the
  // field, so frequency must be present here as well.
  return Fraction(t.charsets[set].frequency->fingering.*Field);
}
template <std::size_t Keys>
FigureValue LengthShare(const TableStatistics& t, std::size_t set) {
  // The argument is a number of keys from 1, the array counts from 0: LengthShare<3> reads
  // lengthShares[2]. An argument of 0 would wrap around to an index far outside.
  return Fraction(t.charsets[set].frequency->lengthShares[Keys - 1]);
}
// Point is an index into the curve, not the N of the label: points 0 to 4 stand for N = 0, 100,
// 500, 1000 and all, so N = 500 is EfficiencyAt<2>. The order must match the one in which
// efficiency is filled.
template <std::size_t Point>
FigureValue EfficiencyAt(const TableStatistics& t, std::size_t set) {
  return Fraction(t.charsets[set].frequency->efficiency[Point]);
}

// Written out, not made from TableCount, because the figure is the size of a list and no field
// holds it.
FigureValue LackingCount(const TableStatistics& t, std::size_t) {
  return Count(t.lackingCharacters.size());
}

using G = FigureGroup;
using K = FigureKind;
using T = TableStatistics;
using S = CharsetFigures;
using F = FrequencyFigures;
using R = FingeringShares;

// These are means and not shares of a whole, so they are not marked kPercentage and show with four
// decimals, unlike the parts of the fingering and the hands.
constexpr FigurePart kEquivalence[] = {
    {.json = "full",
     .label = "full",
     .definition = "at the full codes",
     .value = WeighedFraction<&F::equivalenceFull>},
    {.json = "best",
     .label = "best",
     .definition = "at the best codes",
     .value = WeighedFraction<&F::equivalenceBest>},
};

// The marks overlap, so these shares do not add up to 100%. By the definitions the pair "aa"
// counts as same hand, as pinky and as same key, but not as same finger, which wants two different
// keys; a pair with the space counts for none.
constexpr FigurePart kFingering[] = {
    {.json = "sameHand",
     .label = "同手 same hand",
     .kind = K::kPercentage,
     .definition = "both keys of one hand, a repeat too",
     .value = FingeringShare<&R::sameHand>},
    {.json = "differentHands",
     .label = "异手 different hands",
     .kind = K::kPercentage,
     .definition = "one key of each hand",
     .value = FingeringShare<&R::differentHands>},
    {.json = "sameFinger",
     .label = "同指 same finger",
     .kind = K::kPercentage,
     .definition = "two different keys of one finger",
     .value = FingeringShare<&R::sameFinger>},
    {.json = "bigJump",
     .label = "同指大跨排 big jump",
     .kind = K::kPercentage,
     .definition = "one finger, rows two or more apart",
     .value = FingeringShare<&R::bigJump>},
    {.json = "smallJump",
     .label = "同指小跨排 small jump",
     .kind = K::kPercentage,
     .definition = "one finger, rows one apart, or one row and columns one apart",
     .value = FingeringShare<&R::smallJump>},
    {.json = "pinky",
     .label = "小指干扰 pinky",
     .kind = K::kPercentage,
     .definition = "one hand, one key the pinky's and the other the pinky's, ring finger's or "
                   "middle finger's (a repeat too)",
     .value = FingeringShare<&R::pinky>},
    {.json = "awkward",
     .label = "错手 awkward",
     .kind = K::kPercentage,
     .definition = "one hand, a middle- or ring-finger key two or more rows below the other",
     .value = FingeringShare<&R::awkward>},
    {.json = "triple",
     .label = "三连击 triple",
     .kind = K::kPercentage,
     .definition = "three equal keys in a row, one for each such triple",
     .value = FingeringShare<&R::triple>},
    {.json = "sameKey",
     .label = "同键 same key",
     .kind = K::kPercentage,
     .definition = "one key twice",
     .value = FingeringShare<&R::sameKey>},
};

// The bias is no share of the keystrokes but a signed balance that leaves the thumb out: with left
// 0.5 and right 0.3 it is 0.2 / 0.8 = 0.25, shown as 25.00%. It is negative where the right hand
// types more.
constexpr FigurePart kHands[] = {
    {.json = "left",
     .label = "左手 left",
     .kind = K::kPercentage,
     .definition = "the share of the keystrokes typed by the left hand",
     .value = WeighedFraction<&F::leftHand>},
    {.json = "right",
     .label = "右手 right",
     .kind = K::kPercentage,
     .definition = "the share of the keystrokes typed by the right hand",
     .value = WeighedFraction<&F::rightHand>},
    {.json = "bias",
     .label = "偏倚率 bias",
     .kind = K::kPercentage,
     .definition = "(left - right) / (left + right)",
     .value = WeighedFraction<&F::handBias>},
    {.json = "thumb",
     .label = "拇指 thumb",
     .kind = K::kPercentage,
     .definition = "the share of the keystrokes that are spaces",
     .value = WeighedFraction<&F::thumb>},
};

// At most one part fits a character, but the parts need not reach 100%: a best code of four keys
// with a full code of five is neither a short code of one to three keys nor the full code. The
// json names are digits because they end a key, as in "lengthShares.1".
constexpr FigurePart kLengthShares[] = {
    {.json = "1",
     .label = "一简 1 key",
     .kind = K::kPercentage,
     .definition = "the best code has one key and is shorter than the full code",
     .value = LengthShare<1>},
    {.json = "2",
     .label = "二简 2 keys",
     .kind = K::kPercentage,
     .definition = "the best code has two keys and is shorter than the full code",
     .value = LengthShare<2>},
    {.json = "3",
     .label = "三简 3 keys",
     .kind = K::kPercentage,
     .definition = "the best code has three keys and is shorter than the full code",
     .value = LengthShare<3>},
    {.json = "fullFirst",
     .label = "全码 full, first",
     .kind = K::kPercentage,
     .definition = "the best code is the full code, at position 1",
     .value = WeighedFraction<&F::fullFirst>},
    {.json = "fullNotFirst",
     .label = "全码 full, not first",
     .kind = K::kPercentage,
     .definition = "the best code is the full code, at a position above 1",
     .value = WeighedFraction<&F::fullNotFirst>},
};

// Take two characters that share a full code, typed 10 and 90 times, with the rarer one first in
// the table and nothing else at that code. In table order the 90 are not first, a share of 90%;
// ordered by their counts only the 10 are, a share of 10%.
constexpr FigurePart kFullSelection[] = {
    {.json = "tableOrder",
     .label = "table order",
     .kind = K::kPercentage,
     .definition = "the share of typed characters whose position at their full code is above 1",
     .value = WeighedFraction<&F::fullSelectionTableOrder>},
    {.json = "frequencyOrder",
     .label = "frequency order",
     .kind = K::kPercentage,
     .definition = "the same with the characters of each full code ordered by their counts: "
                   "all but the most often typed",
     .value = WeighedFraction<&F::fullSelectionFrequencyOrder>},
};

// The first part is a count among fractions, so it names its kind. The dots in the json names put
// the points one level deeper, as in "shortCodeEfficiency.curve.100". A new point needs a place in
// the efficiency array as well as a part here.
constexpr FigurePart kShortCodeEfficiency[] = {
    {.json = "eligible",
     .label = "eligible",
     .kind = K::kCount,
     .definition = "typed characters whose shortest code is typed in fewer keys than their "
                   "full code and than the longest code of the table",
     .value = WeighedCountOf<&F::eligible>},
    {.json = "curve.0",
     .label = "N = 0",
     .definition = "typed keys per character, none by its shortest code",
     .value = EfficiencyAt<0>},
    {.json = "curve.100",
     .label = "N = 100",
     .definition = "typed keys per character, the first 100 eligible by their shortest code",
     .value = EfficiencyAt<1>},
    {.json = "curve.500",
     .label = "N = 500",
     .definition = "typed keys per character, the first 500 eligible by their shortest code",
     .value = EfficiencyAt<2>},
    {.json = "curve.1000",
     .label = "N = 1000",
     .definition = "typed keys per character, the first 1000 eligible by their shortest code",
     .value = EfficiencyAt<3>},
    {.json = "curve.all",
     .label = "N = all",
     .definition = "typed keys per character, every eligible one by its shortest code",
     .value = EfficiencyAt<4>},
};

}  // namespace

// The span looks into a static array, so it and references to its elements stay valid for the
// whole run and may be kept. The order of the elements within a group is the order of the rows.
std::span<const Figure> Figures() {
  // Designated initialisers must follow the order in which Figure declares its members; those left
  // out keep their defaults. An entry without a label gives no row in the table of figures. One
  // with neither value nor parts, such as codeLengths, largestGroup or keys, must be handled by
  // its kind. Entries that need counts set withFrequencies even outside the frequency group, as
  // phraseSelectionRate does. Names can be close while the figures differ: a two-key code at
  // position 1 committed by a space adds 2 to keysPerCharacter but 3 to typedKeysPerCharacter.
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
      {.json = "largestGroup",
       .label = "最大重码组 largest group",
       .group = G::kCharset,
       .kind = K::kLargestGroup,
       .definition = "the most covered characters of the set that share one full code, and the "
                     "codes that many share (none where no two share one)"},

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
      {.json = "typedKeysPerCharacter",
       .label = "字均键数 typed keys per character",
       .group = G::kFrequency,
       .kind = K::kFraction,
       .withFrequencies = true,
       .definition = "the keys of the typed string at the best code: the code, and its commit "
                     "key (a space or a selection key) where it has one",
       .value = WeighedFraction<&F::typedKeysPerCharacter>},
      {.json = "equivalence",
       .label = "速度当量 equivalence",
       .group = G::kFrequency,
       .kind = K::kParts,
       .withFrequencies = true,
       .definition = "the mean speed equivalence of the consecutive key pairs of the typed "
                     "strings (data/pair_equivalence.txt; the smaller the quicker)",
       .parts = kEquivalence},
      {.json = "fingering",
       .label = "指法 fingering",
       .group = G::kFrequency,
       .kind = K::kParts,
       .withFrequencies = true,
       .definition = "the shares of the consecutive key pairs of the typed strings at the best "
                     "codes that each fingering marks (a pair with the space never)",
       .parts = kFingering},
      {.json = "hands",
       .label = "手 hands",
       .group = G::kFrequency,
       .kind = K::kParts,
       .withFrequencies = true,
       .definition = "the keystrokes of the typed strings at the best codes by hand",
       .parts = kHands},
      {.json = "keyLoadDeviation",
       .label = "用指分布偏差 key-load deviation",
       .group = G::kFrequency,
       .kind = K::kFraction,
       .withFrequencies = true,
       .definition = "each key's share of the keystrokes of the typed strings at the best codes "
                     "against its ideal share, each difference times its penalty, summed "
                     "(data/key_distribution.txt)",
       .value = WeighedFraction<&F::keyLoadDeviation>},
      {.json = "lengthShares",
       .label = "出简 code typed",
       .group = G::kFrequency,
       .kind = K::kParts,
       .withFrequencies = true,
       .definition = "the shares of typed characters by the best code they are typed by",
       .parts = kLengthShares},
      {.json = "fullCodeSelectionRate",
       .label = "全码动态选重率 full-code selection",
       .group = G::kFrequency,
       .kind = K::kParts,
       .withFrequencies = true,
       .definition = "the shares of typed characters not first at their full code",
       .parts = kFullSelection},
      {.json = "shortCodeEfficiency",
       .label = "简码效率 short-code efficiency",
       .group = G::kFrequency,
       .kind = K::kParts,
       .withFrequencies = true,
       .definition = "the typed keys per character when the N eligible characters of the largest "
                     "gains (count times keys saved; of equals, the lower code point) are typed "
                     "by their shortest code and all others by their full code",
       .parts = kShortCodeEfficiency},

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

// Compares the top-level names only, not those of parts: "sameKey" finds the figure over the pairs
// of best codes, not the part of fingering that counts typed strings. The first match wins, so a
// name must stay unique in the list.
const Figure& FigureNamed(std::string_view json) {
  for (const Figure& figure : Figures()) {
    if (figure.json == json) return figure;
  }
  // There is no empty result: an unknown name throws, so a returned reference is always to an
  // element of the list. The view is made a string first because a literal and a string_view
  // cannot be joined by +.
  throw std::logic_error("no figure is named " + std::string(json));
}

}  // namespace mbgen
