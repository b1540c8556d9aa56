#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "analysis/Charsets.h"
#include "analysis/Frequencies.h"

namespace mbgen {

// The figures weighted by how often each character of a set is typed, over the covered
// characters of the set. A rate is empty where nothing it divides by was counted.
struct FrequencyFigures {
  std::uint64_t typed = 0;  // the counts of the covered characters, summed
  std::optional<double> selectionRate;
  std::optional<double> keysPerCharacter;
  std::vector<std::pair<char16_t, double>> keys;  // every key of the table, in key order
  std::optional<double> handAlternation;
  std::optional<double> sameKey;
};

struct CharsetFigures {
  std::string name;
  std::size_t size = 0;
  std::size_t covered = 0;
  std::size_t missing = 0;
  std::vector<char32_t> missingCharacters;  // ascending
  std::size_t duplicates = 0;
  std::size_t groups = 0;
  std::size_t notFirst = 0;
  std::size_t notFirstAtBest = 0;
  std::optional<FrequencyFigures> frequency;
};

struct TableStatistics {
  std::size_t entries = 0;
  std::size_t characters = 0;
  std::size_t phrases = 0;
  std::size_t codes = 0;
  std::map<std::size_t, std::size_t> codeLengths;  // code length -> entries
  std::vector<CharsetFigures> charsets;
  std::size_t phraseDuplicates = 0;
  std::size_t phraseGroups = 0;
  std::optional<double> phraseSelectionRate;  // with frequencies that hold phrases
  // With frequencies: the characters of the list the table has no code for, the most
  // often typed first.
  bool withFrequencies = false;
  std::size_t frequencyCharacters = 0;
  std::vector<char32_t> lackingCharacters;
};

// Every figure of a table against the sets, weighted by `frequencies` when given. See
// the README for the definitions; each is computed here as written there.
TableStatistics ComputeStatistics(const AnalysedTable& table, const std::vector<Charset>& sets,
                                  const Frequencies* frequencies);

// Which hand types a key on a QWERTY keyboard: left for `12345qwertasdfgzxcvb (a letter
// of either case), right for every other key.
bool IsLeftHandKey(char16_t key);

}  // namespace mbgen
