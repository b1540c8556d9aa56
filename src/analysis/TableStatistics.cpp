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

// What the figures need of one character or one phrase word: its full code and its best
// code, each with the entry that gives it and the position there.
struct CodeChoice {
  std::uint32_t fullEntry = 0;
  std::uint32_t bestEntry = 0;
  std::uint32_t fullPosition = 0;
  std::uint32_t bestPosition = 0;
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
      choice = {entry, entry, position, position};
      return;
    }
    const std::size_t fullLength = table_.content.entries[choice.fullEntry].code.size();
    if (length > fullLength ||
        (length == fullLength && ComesBefore(table_, entry, choice.fullEntry))) {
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
template <typename Counts>
std::pair<std::size_t, std::size_t> Shared(const Counts& counts) {
  std::size_t duplicates = 0, groups = 0;
  for (const auto& [key, count] : counts) {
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
  const std::vector<ContentEntry>& entries = table.content.entries;
  s.entries = entries.size();
  s.codes = positions.entriesAt.size();
  CharacterChoices characters;
  characters.reserve(entries.size());
  std::unordered_map<std::uint32_t, std::uint32_t> phrasesAtCode;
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
  const std::vector<ContentEntry>& entries = table.content.entries;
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

// The figures of one set, weighted too when `frequencies` are given.
CharsetFigures MeasureSet(const AnalysedTable& table, const Charset& set,
                          const CharacterChoices& characters, const Frequencies* frequencies) {
  const std::vector<ContentEntry>& entries = table.content.entries;
  CharsetFigures f;
  f.name = set.name;
  f.size = set.characters.size();
  std::unordered_map<std::u16string_view, std::uint32_t> atFullCode;
  std::vector<std::pair<char32_t, const CodeChoice*>> covered;
  for (const char32_t c : set.characters) {
    const auto found = characters.find(c);
    if (found == characters.end()) {
      f.missingCharacters.push_back(c);
      continue;
    }
    covered.emplace_back(c, &found->second);
    ++atFullCode[entries[found->second.fullEntry].code];
    if (found->second.fullPosition > 1) ++f.notFirst;
    if (found->second.bestPosition > 1) ++f.notFirstAtBest;
  }
  f.covered = covered.size();
  f.missing = f.missingCharacters.size();
  std::tie(f.duplicates, f.groups) = Shared(atFullCode);
  if (frequencies) f.frequency = WeighSet(table, covered, *frequencies);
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
  const std::vector<ContentEntry>& entries = table.content.entries;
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
                                  const Frequencies* frequencies) {
  const CodePositions positions = ComputeCodePositions(table);
  const ChoiceMaker choices(table, positions);
  TableStatistics s;
  const CharacterChoices characters = CountEntries(table, positions, choices, s);
  for (const Charset& set : sets) {
    s.charsets.push_back(MeasureSet(table, set, characters, frequencies));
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
