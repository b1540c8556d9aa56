#include "analysis/TableStatistics.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/CodePositions.h"
#include "base/ParallelFor.h"
#include "base/Utf16.h"

namespace mbgen {

// Capitals are folded first, so A and a are both left; a key outside the string, such as 6, is
// right.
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
  // Held by reference, so the table and the positions must outlive this object.
  const AnalysedTable& table_;
  const CodePositions& positions_;
};

// The full and best code of each character of the table, in shares by code point (one
// thread each).
class CharacterChoices {
 public:
  explicit CharacterChoices(std::size_t shares) : shares_(shares) {}
  std::size_t shareOf(char32_t c) const { return c % shares_.size(); }
  std::unordered_map<char32_t, CodeChoice>& share(std::size_t k) { return shares_[k]; }
  const CodeChoice* find(char32_t c) const {
    const auto& held = shares_[shareOf(c)];
    const auto found = held.find(c);
    return found == held.end() ? nullptr : &found->second;
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& held : shares_) n += held.size();
    return n;
  }

 private:
  std::vector<std::unordered_map<char32_t, CodeChoice>> shares_;
};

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

// What one range of the entries counts: code lengths, phrases and the longest code.
struct EntryCounts {
  std::map<std::size_t, std::size_t> codeLengths;
  std::size_t phrases = 0;
  std::size_t longest = 0;
};

// The figures of the entries: entries, codes, code lengths, characters, phrases and the
// phrases' shared codes, on `threads` threads, each a range of the entries (and then a
// share of the characters); every figure is a count, the same for any number. Returns
// the choices of each character and the longest code.
CharacterChoices CountEntries(const AnalysedTable& table, const CodePositions& positions,
                              const ChoiceMaker& choices, std::size_t threads, TableStatistics& s,
                              std::size_t& longest) {
  const ContentEntries& entries = table.content.entries;
  s.entries = entries.size();
  s.codes = positions.codes();
  CharacterChoices characters(threads);
  std::vector<EntryCounts> counts(threads);
  // The entries of one character of each range, by the share of their character.
  std::vector<std::vector<std::vector<std::uint32_t>>> characterEntries(threads);
  ParallelFor(threads, threads, [&](std::size_t r) {
    const auto [first, end] = ShareOf(r, threads, entries.size());
    // The range's own until it is done: the threads never write beside one another.
    EntryCounts c;
    std::vector<std::vector<std::uint32_t>> ofShare(threads);
    // Most codes are short: their lengths are counted in an array, the others in the map.
    std::array<std::size_t, 16> shortLengths{};
    for (std::size_t i = first; i < end; ++i) {
      const ContentEntry& e = entries[i];
      const std::size_t length = e.code.size();
      if (length < shortLengths.size()) {
        ++shortLengths[length];
      } else {
        ++c.codeLengths[length];
      }
      c.longest = std::max(c.longest, length);
      const char32_t character = SingleCharacter(e.word);
      if (character == 0) {
        ++c.phrases;
      } else {
        ofShare[characters.shareOf(character)].push_back(static_cast<std::uint32_t>(i));
      }
    }
    for (std::size_t length = 0; length < shortLengths.size(); ++length) {
      if (shortLengths[length] != 0) c.codeLengths[length] += shortLengths[length];
    }
    counts[r] = std::move(c);
    characterEntries[r] = std::move(ofShare);
  });
  longest = 0;
  for (const EntryCounts& c : counts) {
    for (const auto& [length, n] : c.codeLengths) s.codeLengths[length] += n;
    s.phrases += c.phrases;
    longest = std::max(longest, c.longest);
  }
  // Each thread folds the entries of its characters in file order, as one thread would.
  ParallelFor(threads, threads, [&](std::size_t t) {
    std::unordered_map<char32_t, CodeChoice> held;
    for (std::size_t r = 0; r < threads; ++r) {
      for (const std::uint32_t i : characterEntries[r][t]) {
        const auto [at, added] = held.try_emplace(SingleCharacter(entries[i].word));
        choices.add(at->second, added, i);
      }
      std::vector<std::uint32_t>().swap(characterEntries[r][t]);
    }
    for (auto& [c, choice] : held) choices.finish(choice);
    characters.share(t) = std::move(held);
  });
  s.characters = characters.size();
  for (const CodePositions::Share& share : positions.shares) {
    const auto [duplicates, groups] = Shared(share.markedAt);
    s.phraseDuplicates += duplicates;
    s.phraseGroups += groups;
  }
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
  Typist(const AnalysedTable& table, const CodePositions& positions, CommitRule rule,
         std::size_t longest)
      : table_(table), positions_(positions), rule_(rule), longest_(longest) {}

  std::u16string typed(std::uint32_t entry, std::uint32_t position) const {
    const std::u16string_view code = table_.content.entries[entry].code;
    bool commits = false;
    switch (rule_) {
      case CommitRule::kMaxLength:
        commits = code.size() == longest_;
        break;
      case CommitRule::kUnique:
        commits = code.size() == longest_ && positions_.entriesAt(code) == 1;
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
  std::size_t longest_;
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
    const CodeChoice* found = characters.find(c);
    if (found == nullptr) {
      f.missingCharacters.push_back(c);
      continue;
    }
    const CodeChoice& choice = *found;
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
    if (characters.find(c) == nullptr) lacking.emplace_back(n, c);
  }
  std::sort(lacking.begin(), lacking.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<char32_t> result;
  result.reserve(lacking.size());
  for (const auto& [n, c] : lacking) result.push_back(c);
  return result;
}

// A sum of counts that never wraps: of at most 2^32 counts of at most 2^64 - 1 each.
class CountSum {
 public:
  void add(std::uint64_t n) {
    low_ += n;
    if (low_ < n) ++high_;
  }
  void add(const CountSum& other) {
    add(other.low_);
    high_ += other.high_;
  }
  bool positive() const { return low_ != 0 || high_ != 0; }
  double value() const { return static_cast<double>(high_) * 0x1p64 + static_cast<double>(low_); }

 private:
  std::uint64_t low_ = 0, high_ = 0;
};

// The share of the typed phrases of the list whose best code is no first place; none when
// the list types no phrase of the table. On `threads` threads: each finds the listed
// phrases of a range of the entries, then folds the entries of a share of the words in
// file order; the counts are summed as integers, the same for any number.
std::optional<double> PhraseSelectionRate(const AnalysedTable& table, const ChoiceMaker& choices,
                                          const Frequencies& frequencies, std::size_t threads) {
  if (frequencies.phrases.empty()) return std::nullopt;
  const ContentEntries& entries = table.content.entries;
  // Each range's entries of a listed phrase, by the share of the word's number in the list.
  std::vector<std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>> listed(threads);
  ParallelFor(threads, threads, [&](std::size_t r) {
    const auto [first, end] = ShareOf(r, threads, entries.size());
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> ofShare(threads);
    std::u32string word;
    for (std::size_t i = first; i < end; ++i) {
      const std::u16string_view units = entries[i].word;
      if (SingleCharacter(units) != 0) continue;
      word.clear();
      for (std::size_t k = 0; k < units.size();) {
        const Utf16Character c = DecodeUtf16(units, k);
        word += c.value;
        k += c.length;
      }
      const std::uint32_t number = frequencies.phrases.numberOf(word);
      if (number != PhraseCounts::kNone) {
        ofShare[number % threads].emplace_back(number, static_cast<std::uint32_t>(i));
      }
    }
    listed[r] = std::move(ofShare);
  });
  std::vector<CountSum> typed(threads), selected(threads);
  ParallelFor(threads, threads, [&](std::size_t t) {
    std::unordered_map<std::uint32_t, CodeChoice> phrases;
    for (auto& range : listed) {
      for (const auto& [number, entry] : range[t]) {
        const auto [at, added] = phrases.try_emplace(number);
        choices.add(at->second, added, entry);
      }
      std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(range[t]);
    }
    CountSum typedHere, selectedHere;
    for (auto& [number, choice] : phrases) {
      choices.finish(choice);
      const std::uint64_t n = frequencies.phrases.countOf(number);
      typedHere.add(n);
      if (choice.bestPosition > 1) selectedHere.add(n);
    }
    typed[t] = typedHere;
    selected[t] = selectedHere;
  });
  CountSum allTyped, allSelected;
  for (std::size_t t = 0; t < threads; ++t) {
    allTyped.add(typed[t]);
    allSelected.add(selected[t]);
  }
  if (allTyped.positive()) return allSelected.value() / allTyped.value();
  return std::nullopt;
}

}  // namespace

TableStatistics ComputeStatistics(const AnalysedTable& table, const std::vector<Charset>& sets,
                                  const Frequencies* frequencies, CommitRule commitRule,
                                  const Jobs& jobs) {
  const ContentEntries& entries = table.content.entries;
  const std::size_t threads = std::min(jobs.threadsFor(entries.size()), kMostCodeShares);
  const CodePositions positions = CodePositionsOf(
      entries.size(), [&entries](std::size_t i) -> std::u16string_view { return entries[i].code; },
      [&entries](std::size_t i) { return SingleCharacter(entries[i].word) == 0; },
      [&entries](std::size_t i) { entries.prefetch(i); }, jobs);
  // Each thread's heap keeps what its share's tables outgrew: given back before the next
  // steps take their room, so that the peak is no higher for the threads.
  if (threads > 1) GiveBackFreedHeap();
  const ChoiceMaker choices(table, positions);
  TableStatistics s;
  s.commitRule = commitRule;
  std::size_t longest = 0;
  const CharacterChoices characters = CountEntries(table, positions, choices, threads, s, longest);
  const Typist typist(table, positions, commitRule, longest);
  // Each set on a thread of its own: a set's figures are its own, summed in its order.
  s.charsets.resize(sets.size());
  ParallelFor(std::min(threads, sets.size()), sets.size(), [&](std::size_t k) {
    s.charsets[k] = MeasureSet(table, typist, sets[k], characters, frequencies);
  });
  if (frequencies) {
    s.withFrequencies = true;
    s.frequencyCharacters = frequencies->characters.size();
    s.lackingCharacters = LackingCharacters(*frequencies, characters);
    s.phraseSelectionRate = PhraseSelectionRate(table, choices, *frequencies, threads);
  }
  return s;
}

}  // namespace mbgen
