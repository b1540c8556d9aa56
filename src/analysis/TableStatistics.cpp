#include "analysis/TableStatistics.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/CodePositions.h"

namespace mbgen {

bool IsLeftHandKey(char16_t key) {
  if (key >= u'A' && key <= u'Z') key = static_cast<char16_t>(key - u'A' + u'a');
  return std::u16string_view(u"`12345qwertasdfgzxcvb").find(key) != std::u16string_view::npos;
}

namespace {

// What the figures need of one character or one phrase word: its full code, its best
// code and its shortest code (of equals, the first in the table's order), each with the
// entry that gives it and the position there.
struct CodeChoice {
  std::uint32_t fullEntry = 0;
  std::uint32_t bestEntry = 0;
  std::uint32_t fullPosition = 0;
  std::uint32_t bestPosition = 0;
  std::uint32_t shortEntry = 0;
  std::uint32_t shortPosition = 0;
};

// Picks the full and the best code among the entries of one word (in file order).
class ChoiceMaker {
 public:
  ChoiceMaker(const AnalysedTable& table, const CodePositions& positions)
      : table_(table), positions_(positions) {}

  void add(CodeChoice& choice, bool first, std::uint32_t entry) const {
    const std::size_t length = table_.content.entries[entry].code.size();
    const std::uint32_t position = positions_.position[entry];
    if (first) {
      choice = {entry, entry, position, position, entry, position};
      return;
    }
    const std::size_t shortLength = table_.content.entries[choice.shortEntry].code.size();
    if (length < shortLength ||
        (length == shortLength && ComesBefore(table_, entry, choice.shortEntry))) {
      choice.shortEntry = entry;
      choice.shortPosition = position;
    }
    const std::size_t fullLength = table_.content.entries[choice.fullEntry].code.size();
    if (GivesFullCode(length, fullLength,
                      [&] { return ComesBefore(table_, entry, choice.fullEntry); })) {
      choice.fullEntry = entry;
      choice.fullPosition = position;
    }
    if (position == 1) {
      // The best entry is a first place once one is seen; until then it stands for none.
      const std::size_t bestLength = table_.content.entries[choice.bestEntry].code.size();
      if (choice.bestPosition != 1 || length < bestLength ||
          (length == bestLength && ComesBefore(table_, entry, choice.bestEntry))) {
        choice.bestEntry = entry;
        choice.bestPosition = 1;
      }
    }
  }

  // Once every entry is added: without a first place the best code is the full code.
  void finish(CodeChoice& choice) const {
    if (choice.bestPosition != 1) {
      choice.bestEntry = choice.fullEntry;
      choice.bestPosition = choice.fullPosition;
    }
  }

 private:
  const AnalysedTable& table_;
  const CodePositions& positions_;
};

// The full and best code of each character of the table.
using CharacterChoices = std::unordered_map<char32_t, CodeChoice>;

// How many of `counts` stand at a key shared with another: the entries of the shared keys
// and the number of such keys (the duplicates and groups of a set or of the phrases).
std::pair<std::size_t, std::size_t> Shared(const std::vector<std::uint32_t>& counts) {
  std::size_t duplicates = 0, groups = 0;
  for (const std::uint32_t count : counts) {
    if (count < 2) continue;
    duplicates += count;
    ++groups;
  }
  return {duplicates, groups};
}

// The figures of the entries: entries, codes, code lengths, characters, phrases and the
// phrases' shared codes. Returns the choices of each character.
CharacterChoices CountEntries(const AnalysedTable& table, const CodePositions& positions,
                              const ChoiceMaker& choices, TableStatistics& s) {
  const ContentEntries& entries = table.content.entries;
  s.entries = entries.size();
  s.codes = positions.entriesAt.size();
  CharacterChoices characters;
  // No more characters than code points, whatever the number of entries.
  characters.reserve(std::min<std::size_t>(entries.size(), 0x110000));
  // The phrases at each code, by its number: four bytes a code rather than a node each.
  std::vector<std::uint32_t> phrasesAtCode(positions.entriesAt.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ContentEntry& e = entries[i];
    ++s.codeLengths[e.code.size()];
    const char32_t c = SingleCharacter(e.word);
    if (c != 0) {
      const auto [at, added] = characters.try_emplace(c);
      choices.add(at->second, added, static_cast<std::uint32_t>(i));
    } else {
      ++s.phrases;
      ++phrasesAtCode[positions.codeOf[i]];
    }
  }
  for (auto& [c, choice] : characters) choices.finish(choice);
  s.characters = characters.size();
  std::tie(s.phraseDuplicates, s.phraseGroups) = Shared(phrasesAtCode);
  return characters;
}

// The figures of a set weighted by how often its covered characters are typed.
FrequencyFigures WeighSet(const AnalysedTable& table,
                          const std::vector<std::pair<char32_t, const CodeChoice*>>& covered,
                          const Frequencies& frequencies) {
  const ContentEntries& entries = table.content.entries;
  FrequencyFigures q;
  double typed = 0, selected = 0, keystrokes = 0, pairs = 0, alternating = 0, repeated = 0;
  std::unordered_map<char16_t, double> keyCounts;
  for (const auto& [c, choice] : covered) {
    const auto counted = frequencies.characters.find(c);
    if (counted == frequencies.characters.end() || counted->second == 0) continue;
    const double n = static_cast<double>(counted->second);
    q.typed += counted->second;
    const std::u16string_view code = entries[choice->bestEntry].code;
    typed += n;
    const bool selects = choice->bestPosition > 1;
    if (selects) selected += n;
    keystrokes += n * static_cast<double>(code.size() + (selects ? 1 : 0));
    for (std::size_t k = 0; k < code.size(); ++k) {
      keyCounts[code[k]] += n;
      if (k == 0) continue;
      pairs += n;
      if (IsLeftHandKey(code[k - 1]) != IsLeftHandKey(code[k])) alternating += n;
      if (code[k - 1] == code[k]) repeated += n;
    }
  }
  if (typed > 0) {
    q.selectionRate = selected / typed;
    q.keysPerCharacter = keystrokes / typed;
  }
  if (pairs > 0) {
    q.handAlternation = alternating / pairs;
    q.sameKey = repeated / pairs;
  }
  double allKeys = 0;
  for (const auto& [key, n] : keyCounts) allKeys += n;
  std::u16string keys = table.content.keys;
  for (const auto& [key, n] : keyCounts) {
    if (keys.find(key) == std::u16string::npos) keys += key;
  }
  std::sort(keys.begin(), keys.end());
  for (const char16_t key : keys) {
    const auto n = keyCounts.find(key);
    q.keys.emplace_back(key, n == keyCounts.end() || allKeys == 0 ? 0.0 : n->second / allKeys);
  }
  return q;
}

// How the characters of a table are typed under a commit rule: the typed string of an
// entry at the position a character has there.
class Typist {
 public:
  Typist(const AnalysedTable& table, const CodePositions& positions, CommitRule rule)
      : table_(table), positions_(positions), rule_(rule) {
    for (const ContentEntry& e : table.content.entries)
      longest_ = std::max(longest_, e.code.size());
  }

  std::u16string typed(std::uint32_t entry, std::uint32_t position) const {
    const std::u16string_view code = table_.content.entries[entry].code;
    bool commits = false;
    switch (rule_) {
      case CommitRule::kMaxLength:
        commits = code.size() == longest_;
        break;
      case CommitRule::kUnique:
        commits = code.size() == longest_ && positions_.entriesAt[positions_.codeOf[entry]] == 1;
        break;
      case CommitRule::kNone:
        break;
      case CommitRule::kAll:
        commits = true;
        break;
    }
    return TypedString(code, position, commits);
  }
  std::size_t longest() const { return longest_; }

 private:
  const AnalysedTable& table_;
  const CodePositions& positions_;
  CommitRule rule_;
  std::size_t longest_ = 0;
};

std::optional<double> Share(double part, double whole) {
  if (whole > 0) return part / whole;
  return std::nullopt;
}

// The numbers of efficiency's points; the last, all eligible characters, stands for any.
constexpr std::size_t kEfficiencyAt[kEfficiencyPoints] = {0, 100, 500, 1000, SIZE_MAX};

// The figures of the typed strings of a set's typed characters (FrequencyFigures from
// equivalenceFull on), each a sum over the characters weighted by their counts.
void WeighTyping(const AnalysedTable& table, const Typist& typist,
                 const std::vector<std::pair<char32_t, const CodeChoice*>>& covered,
                 const Frequencies& frequencies, FrequencyFigures& q) {
  const ContentEntries& entries = table.content.entries;
  double typed = 0, equivalenceFull = 0, pairsFull = 0, equivalenceBest = 0, pairs = 0;
  double sameHand = 0, differentHands = 0, sameFinger = 0, bigJump = 0, smallJump = 0, pinky = 0,
         awkward = 0, triple = 0, sameKey = 0;
  double keystrokes = 0, left = 0, right = 0, thumb = 0;
  std::array<double, 128> perKey{};  // a letter folded to its small form
  std::array<double, 3> byLength{};
  double fullFirst = 0, fullNotFirst = 0, fullNotFirstTable = 0, atFullBase = 0;
  // Each full code's typed weight and its largest count, for the order by counts.
  std::unordered_map<std::u16string_view, std::pair<double, double>> atFull;
  // The gain of each eligible character and the keys all of them take at their full codes.
  std::vector<std::pair<double, char32_t>> gains;
  for (const auto& [c, choice] : covered) {
    const auto counted = frequencies.characters.find(c);
    if (counted == frequencies.characters.end() || counted->second == 0) continue;
    const double n = static_cast<double>(counted->second);
    typed += n;
    const std::u16string atFullTyped = typist.typed(choice->fullEntry, choice->fullPosition);
    const std::u16string best = typist.typed(choice->bestEntry, choice->bestPosition);
    const std::u16string shortest = typist.typed(choice->shortEntry, choice->shortPosition);
    for (std::size_t k = 1; k < atFullTyped.size(); ++k) {
      equivalenceFull += n * PairEquivalence(atFullTyped[k - 1], atFullTyped[k]);
    }
    // A typed string is never empty but under `all` for an empty code, which has no pair.
    pairsFull += n * static_cast<double>(std::max<std::size_t>(atFullTyped.size(), 1) - 1);
    for (std::size_t k = 0; k < best.size(); ++k) {
      const char16_t key = best[k];
      keystrokes += n;
      const KeyPlace place = PlaceOfKey(key);
      if (place.hand == Hand::kLeft) left += n;
      if (place.hand == Hand::kRight) right += n;
      if (key == kTypedSpace) thumb += n;
      const char16_t folded =
          key >= u'A' && key <= u'Z' ? static_cast<char16_t>(key - u'A' + u'a') : key;
      if (folded < perKey.size()) perKey[folded] += n;
      if (k == 0) continue;
      pairs += n;
      equivalenceBest += n * PairEquivalence(best[k - 1], key);
      const PairFlags flags = FlagsOfPair(best[k - 1], key);
      if (flags.sameHand) sameHand += n;
      if (flags.differentHands) differentHands += n;
      if (flags.sameFinger) sameFinger += n;
      if (flags.bigJump) bigJump += n;
      if (flags.smallJump) smallJump += n;
      if (flags.pinky) pinky += n;
      if (flags.awkward) awkward += n;
      if (flags.sameKey) sameKey += n;
      if (k >= 2 && flags.sameKey && FlagsOfPair(best[k - 2], best[k - 1]).sameKey) triple += n;
    }
    const std::u16string_view fullCode = entries[choice->fullEntry].code;
    const std::u16string_view bestCode = entries[choice->bestEntry].code;
    if (bestCode != fullCode) {
      if (!bestCode.empty() && bestCode.size() <= 3 && bestCode.size() < fullCode.size()) {
        byLength[bestCode.size() - 1] += n;
      }
    } else if (choice->bestPosition == 1) {
      fullFirst += n;
    } else {
      fullNotFirst += n;
    }
    if (choice->fullPosition > 1) fullNotFirstTable += n;
    auto& [weight, largest] = atFull[fullCode];
    weight += n;
    largest = std::max(largest, n);
    const std::size_t s = shortest.size(), f = atFullTyped.size();
    atFullBase += n * static_cast<double>(f);
    if (s < f && s < typist.longest()) {
      gains.emplace_back(n * static_cast<double>(f - s), c);
    }
  }
  q.equivalenceFull = Share(equivalenceFull, pairsFull);
  q.equivalenceBest = Share(equivalenceBest, pairs);
  q.fingering = {Share(sameHand, pairs), Share(differentHands, pairs), Share(sameFinger, pairs),
                 Share(bigJump, pairs),  Share(smallJump, pairs),      Share(pinky, pairs),
                 Share(awkward, pairs),  Share(triple, pairs),         Share(sameKey, pairs)};
  q.leftHand = Share(left, keystrokes);
  q.rightHand = Share(right, keystrokes);
  q.thumb = Share(thumb, keystrokes);
  q.handBias = Share(left - right, left + right);
  if (keystrokes > 0) {
    double deviation = 0;
    for (const char16_t key : KeyLoadKeys()) {
      const KeyLoad load = KeyLoadOf(key);
      const double p = key < perKey.size() ? perKey[key] / keystrokes : 0;
      deviation += p > load.ideal ? load.above * (p - load.ideal) : load.below * (load.ideal - p);
    }
    q.keyLoadDeviation = deviation;
  }
  q.typedKeysPerCharacter = Share(keystrokes, typed);
  for (std::size_t k = 0; k < byLength.size(); ++k) q.lengthShares[k] = Share(byLength[k], typed);
  q.fullFirst = Share(fullFirst, typed);
  q.fullNotFirst = Share(fullNotFirst, typed);
  q.fullSelectionTableOrder = Share(fullNotFirstTable, typed);
  double fullNotFirstByCount = 0;
  for (const auto& [code, weights] : atFull) fullNotFirstByCount += weights.first - weights.second;
  q.fullSelectionFrequencyOrder = Share(fullNotFirstByCount, typed);
  // The largest gains first, of equals the lower code point; only the first 1000 are ever
  // taken one by one.
  q.eligible = gains.size();
  const auto larger = [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  const std::size_t ranked = std::min<std::size_t>(gains.size(), kEfficiencyAt[3]);
  std::partial_sort(gains.begin(), gains.begin() + static_cast<std::ptrdiff_t>(ranked), gains.end(),
                    larger);
  double allGains = 0;
  for (const auto& [gain, c] : gains) allGains += gain;
  for (std::size_t point = 0; point < kEfficiencyPoints; ++point) {
    double gained = 0;
    if (kEfficiencyAt[point] >= gains.size()) {
      gained = allGains;
    } else {
      for (std::size_t k = 0; k < kEfficiencyAt[point]; ++k) gained += gains[k].first;
    }
    q.efficiency[point] = Share(atFullBase - gained, typed);
  }
}

// The full codes of several covered characters of a set, in code order, each with its
// characters most often typed first (of equal counts, in the table's order); the largest
// of them.
void GroupByFullCode(const AnalysedTable& table,
                     const std::vector<std::pair<char32_t, const CodeChoice*>>& covered,
                     const Frequencies* frequencies, CharsetFigures& f) {
  const ContentEntries& entries = table.content.entries;
  std::unordered_map<std::u16string_view, std::vector<std::pair<char32_t, const CodeChoice*>>>
      atFullCode;
  for (const auto& character : covered) {
    atFullCode[entries[character.second->fullEntry].code].push_back(character);
  }
  f.largestGroup = covered.empty() ? 0 : 1;
  for (const auto& [code, held] : atFullCode) {
    if (held.size() < 2) continue;
    f.duplicates += held.size();
    ++f.groups;
    f.largestGroup = std::max(f.largestGroup, held.size());
    DuplicateGroup group{std::u16string(code), {}};
    std::vector<std::tuple<std::uint64_t, std::uint32_t, char32_t>> ranked;
    for (const auto& [c, choice] : held) {
      std::uint64_t n = 0;
      if (frequencies) {
        const auto counted = frequencies->characters.find(c);
        if (counted != frequencies->characters.end()) n = counted->second;
      }
      ranked.emplace_back(n, choice->fullPosition, c);
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b)
                                              : std::get<1>(a) < std::get<1>(b);
    });
    for (const auto& [n, position, c] : ranked) group.characters.emplace_back(c, n);
    f.duplicateGroups.push_back(std::move(group));
  }
  std::sort(f.duplicateGroups.begin(), f.duplicateGroups.end(),
            [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.code < b.code; });
  for (const DuplicateGroup& group : f.duplicateGroups) {
    if (group.characters.size() == f.largestGroup) f.largestGroupCodes.push_back(group.code);
  }
}

// The figures of one set, weighted too when `frequencies` are given.
CharsetFigures MeasureSet(const AnalysedTable& table, const Typist& typist, const Charset& set,
                          const CharacterChoices& characters, const Frequencies* frequencies) {
  const ContentEntries& entries = table.content.entries;
  CharsetFigures f;
  f.name = set.name;
  f.size = set.characters.size();
  std::vector<std::pair<char32_t, const CodeChoice*>> covered;
  for (const char32_t c : set.characters) {
    const auto found = characters.find(c);
    if (found == characters.end()) {
      f.missingCharacters.push_back(c);
      continue;
    }
    const CodeChoice& choice = found->second;
    covered.emplace_back(c, &choice);
    if (choice.fullPosition > 1) {
      ++f.notFirst;
      f.notFirstCharacters.push_back({c, std::u16string(entries[choice.fullEntry].code),
                                      std::u16string(entries[choice.bestEntry].code),
                                      choice.fullPosition, choice.bestPosition});
    }
    if (choice.bestPosition > 1) ++f.notFirstAtBest;
  }
  f.covered = covered.size();
  f.missing = f.missingCharacters.size();
  GroupByFullCode(table, covered, frequencies, f);
  if (frequencies) {
    f.frequency = WeighSet(table, covered, *frequencies);
    WeighTyping(table, typist, covered, *frequencies, *f.frequency);
  }
  return f;
}

// The characters of the list the table has no code for, the most often typed first.
std::vector<char32_t> LackingCharacters(const Frequencies& frequencies,
                                        const CharacterChoices& characters) {
  std::vector<std::pair<std::uint64_t, char32_t>> lacking;
  for (const auto& [c, n] : frequencies.characters) {
    if (!characters.contains(c)) lacking.emplace_back(n, c);
  }
  std::sort(lacking.begin(), lacking.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<char32_t> result;
  result.reserve(lacking.size());
  for (const auto& [n, c] : lacking) result.push_back(c);
  return result;
}

// The share of the typed phrases of the list whose best code is no first place; none when
// the list types no phrase of the table.
std::optional<double> PhraseSelectionRate(const AnalysedTable& table, const ChoiceMaker& choices,
                                          const Frequencies& frequencies) {
  if (frequencies.phrases.empty()) return std::nullopt;
  const ContentEntries& entries = table.content.entries;
  std::unordered_map<std::u32string, CodeChoice> phrases;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (SingleCharacter(entries[i].word) != 0) continue;
    std::u32string word = CodePointsOf(entries[i].word);
    if (!frequencies.phrases.contains(word)) continue;
    const auto [at, added] = phrases.try_emplace(std::move(word));
    choices.add(at->second, added, static_cast<std::uint32_t>(i));
  }
  double typed = 0, selected = 0;
  for (auto& [word, choice] : phrases) {
    choices.finish(choice);
    const double n = static_cast<double>(frequencies.phrases.at(word));
    typed += n;
    if (choice.bestPosition > 1) selected += n;
  }
  if (typed > 0) return selected / typed;
  return std::nullopt;
}

}  // namespace

TableStatistics ComputeStatistics(const AnalysedTable& table, const std::vector<Charset>& sets,
                                  const Frequencies* frequencies, CommitRule commitRule) {
  const CodePositions positions = ComputeCodePositions(table);
  const ChoiceMaker choices(table, positions);
  const Typist typist(table, positions, commitRule);
  TableStatistics s;
  s.commitRule = commitRule;
  const CharacterChoices characters = CountEntries(table, positions, choices, s);
  for (const Charset& set : sets) {
    s.charsets.push_back(MeasureSet(table, typist, set, characters, frequencies));
  }
  if (frequencies) {
    s.withFrequencies = true;
    s.frequencyCharacters = frequencies->characters.size();
    s.lackingCharacters = LackingCharacters(*frequencies, characters);
    s.phraseSelectionRate = PhraseSelectionRate(table, choices, *frequencies);
  }
  return s;
}

}  // namespace mbgen
