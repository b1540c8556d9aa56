/*
 * Computes the figures of a table in passes over its entries. The first pass counts code lengths,
 * separates single characters from phrases and settles a full and a best code for each character.
 * The sets are then measured against those choices, which must be finished by then, and weighted
 * by typing counts when frequencies are given. A last pass makes the same choice for the phrases
 * that the frequencies count.
 */
#include "analysis/TableStatistics.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "analysis/CodePositions.h"

namespace mbgen {

// Capitals are folded first, so A and a are both left; a key outside the string, such as 6, is
// right.
bool IsLeftHandKey(char16_t key) {
  if (key >= u'A' && key <= u'Z') key = static_cast<char16_t>(key - u'A' + u'a');
  return std::u16string_view(u"`12345qwertasdfgzxcvb").find(key) != std::u16string_view::npos;
}

namespace {

// What the figures need of one character or one phrase word: its full code and its best
// code, each with the entry that gives it and the position there.
struct CodeChoice {
  // Both entries are indexes into the table's entries, and position 1 is the first place at a
  // code. Before finish() has run, a bestPosition other than 1 means only that no first place has
  // been seen.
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

  // Call it once for each entry of a word, with `first` true on the first call. Given code a at
  // place 2, ab at place 1 and abcd at place 3, the full code ends as abcd with position 3 and the
  // best as ab with position 1.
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
  // Held by reference, so the table and the positions must outlive this object.
  const AnalysedTable& table_;
  const CodePositions& positions_;
};

}  // namespace

TableStatistics ComputeStatistics(const AnalysedTable& table, const std::vector<Charset>& sets,
                                  const Frequencies* frequencies) {
  const std::vector<ContentEntry>& entries = table.content.entries;
  const CodePositions positions = ComputeCodePositions(table);
  const ChoiceMaker choices(table, positions);
  TableStatistics s;
  s.entries = entries.size();
  s.codes = positions.entriesAt.size();

  // Characters and their choices; phrases grouped by code.
  std::unordered_map<char32_t, CodeChoice> characters;
  characters.reserve(entries.size());
  std::unordered_map<std::uint32_t, std::uint32_t> phrasesAtCode;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ContentEntry& e = entries[i];
    ++s.codeLengths[e.code.size()];
    const char32_t c = SingleCharacter(e.word);
    if (c != 0) {
      // A character not seen before gets an empty choice, and `added` tells add() to start from
      // this entry instead of comparing with the zeros.
      const auto [at, added] = characters.try_emplace(c);
      choices.add(at->second, added, static_cast<std::uint32_t>(i));
    } else {
      ++s.phrases;
      ++phrasesAtCode[positions.codeOf[i]];
    }
  }
  for (auto& [c, choice] : characters) choices.finish(choice);
  s.characters = characters.size();
  // Codes with 1, 2 and 3 phrases give 5 duplicates in 2 groups: a phrase alone at its code counts
  // in neither.
  for (const auto& [code, count] : phrasesAtCode) {
    if (count < 2) continue;
    s.phraseDuplicates += count;
    ++s.phraseGroups;
  }

  for (const Charset& set : sets) {
    CharsetFigures f;
    f.name = set.name;
    f.size = set.characters.size();
    std::unordered_map<std::u16string_view, std::uint32_t> atFullCode;
    // The pointers stay valid because `characters` gains no element after the first pass.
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
    for (const auto& [code, count] : atFullCode) {
      if (count < 2) continue;
      f.duplicates += count;
      ++f.groups;
    }
    if (frequencies) {
      FrequencyFigures q;
      double typed = 0, selected = 0, keystrokes = 0, pairs = 0, alternating = 0, repeated = 0;
      std::unordered_map<char16_t, double> keyCounts;
      for (const auto& [c, choice] : covered) {
        const auto counted = frequencies->characters.find(c);
        // A character without a count is skipped, so that its keys do not enter keyCounts with a
        // zero.
        if (counted == frequencies->characters.end() || counted->second == 0) continue;
        const double n = static_cast<double>(counted->second);
        q.typed += counted->second;
        const std::u16string_view code = entries[choice->bestEntry].code;
        typed += n;
        const bool selects = choice->bestPosition > 1;
        if (selects) selected += n;
        // A place after the first costs one more key, whichever place it is: code abc at place 4,
        // typed 10 times, adds 10 * (3 + 1) = 40.
        keystrokes += n * static_cast<double>(code.size() + (selects ? 1 : 0));
        for (std::size_t k = 0; k < code.size(); ++k) {
          keyCounts[code[k]] += n;
          // The first key has none before it, so a one-key code adds no pair. Code add typed 10
          // times adds 20 to pairs, 10 to repeated for dd and nothing to alternating, as a and d
          // are both left.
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
      // Starting from the table's own keys lists a key that was never typed, with share 0; keys
      // found only in codes are joined to them. The shares leave out the extra selecting key.
      std::u16string keys = table.content.keys;
      for (const auto& [key, n] : keyCounts) {
        if (keys.find(key) == std::u16string::npos) keys += key;
      }
      std::sort(keys.begin(), keys.end());
      for (const char16_t key : keys) {
        const auto n = keyCounts.find(key);
        q.keys.emplace_back(key, n == keyCounts.end() || allKeys == 0 ? 0.0 : n->second / allKeys);
      }
      f.frequency = q;
    }
    s.charsets.push_back(std::move(f));
  }

  if (frequencies) {
    s.withFrequencies = true;
    s.frequencyCharacters = frequencies->characters.size();
    std::vector<std::pair<std::uint64_t, char32_t>> lacking;
    for (const auto& [c, n] : frequencies->characters) {
      if (!characters.contains(c)) lacking.emplace_back(n, c);
    }
    // The map has no fixed order, so equal counts are ordered by character: 5 for b, 9 for z and 5
    // for a come out as z, a, b.
    std::sort(lacking.begin(), lacking.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& [n, c] : lacking) s.lackingCharacters.push_back(c);

    if (!frequencies->phrases.empty()) {
      std::unordered_map<std::u32string, CodeChoice> phrases;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (SingleCharacter(entries[i].word) != 0) continue;
        std::u32string word = CharactersOf(entries[i].word);
        // This must come before the word is moved into the map. The at() below relies on it too,
        // since at() throws for a word without a count.
        if (!frequencies->phrases.contains(word)) continue;
        const auto [at, added] = phrases.try_emplace(std::move(word));
        choices.add(at->second, added, static_cast<std::uint32_t>(i));
      }
      double typed = 0, selected = 0;
      for (auto& [word, choice] : phrases) {
        choices.finish(choice);
        const double n = static_cast<double>(frequencies->phrases.at(word));
        typed += n;
        if (choice.bestPosition > 1) selected += n;
      }
      if (typed > 0) s.phraseSelectionRate = selected / typed;
    }
  }
  return s;
}

}  // namespace mbgen
