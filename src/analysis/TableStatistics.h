#pragma once

#include <array>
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
#include "analysis/Typing.h"
#include "base/Jobs.h"

namespace mbgen {

// The shares of the key pairs of the typed strings at the best codes that each fingering
// flag marks (Typing.h's PairFlags), and of the triples of one key.
struct FingeringShares {
  std::optional<double> sameHand, differentHands, sameFinger, bigJump, smallJump, pinky, awkward,
      triple, sameKey;
};

// The points of the short-code efficiency curve: the first N eligible characters typed by
// their shortest code, N = 0, 100, 500, 1000 and all of them.
inline constexpr std::size_t kEfficiencyPoints = 5;

// The figures weighted by how often each character of a set is typed, over the covered
// characters of the set. A rate is empty where nothing it divides by was counted. The
// typed strings (Typing.h's TypedString) follow the commit rule of the statistics.
struct FrequencyFigures {
  std::uint64_t typed = 0;  // the counts of the covered characters, summed
  std::optional<double> selectionRate;
  std::optional<double> keysPerCharacter;
  std::vector<std::pair<char16_t, double>> keys;  // every key of the table, in key order
  std::optional<double> handAlternation;
  std::optional<double> sameKey;
  // 速度当量 of the typed strings at the full and at the best codes.
  std::optional<double> equivalenceFull, equivalenceBest;
  FingeringShares fingering;
  // The shares of the keystrokes at the best codes typed by each hand and by the thumb
  // (the space), and (left - right) / (left + right).
  std::optional<double> leftHand, rightHand, handBias, thumb;
  std::optional<double> keyLoadDeviation;
  std::optional<double> typedKeysPerCharacter;
  // The shares of typed characters whose best code has 1, 2, 3 keys and is shorter than
  // the full code; whose best code is the full code, first there and not first.
  std::array<std::optional<double>, 3> lengthShares;
  std::optional<double> fullFirst, fullNotFirst;
  // The share of typed characters not first at their full code, in the table's order and
  // with each full code's characters ordered by their counts.
  std::optional<double> fullSelectionTableOrder, fullSelectionFrequencyOrder;
  std::uint64_t eligible = 0;  // characters a short code types in fewer keys
  std::array<std::optional<double>, kEfficiencyPoints> efficiency;
};

// A full code of several covered characters of a set: they stand most often typed first
// (with frequencies; of equal counts, and without frequencies, in the table's order), each
// with its count.
struct DuplicateGroup {
  std::u16string code;
  std::vector<std::pair<char32_t, std::uint64_t>> characters;
};

// A covered character not first at its full code, with its full and best codes and its
// positions there.
struct NotFirstCharacter {
  char32_t character = 0;
  std::u16string fullCode, bestCode;
  std::uint32_t fullPosition = 0, bestPosition = 0;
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
  // The most covered characters that share one full code, and those codes in code order
  // (none where no two share one).
  std::size_t largestGroup = 0;
  std::vector<std::u16string> largestGroupCodes;
  std::vector<DuplicateGroup> duplicateGroups;        // in code order
  std::vector<NotFirstCharacter> notFirstCharacters;  // in the set's order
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
  CommitRule commitRule = CommitRule::kMaxLength;
  std::size_t frequencyCharacters = 0;
  std::vector<char32_t> lackingCharacters;
};

// Every figure of a table against the sets, weighted by `frequencies` when given. See
// the README for the definitions; each is computed here as written there. On
// jobs.threadsFor(the number of entries) threads, at most kMostCodeShares; each figure is
// the same, bit for bit, for any number: the threads count, and the sums of floating
// figures are made in the order of one thread.
TableStatistics ComputeStatistics(const AnalysedTable& table, const std::vector<Charset>& sets,
                                  const Frequencies* frequencies,
                                  CommitRule commitRule = CommitRule::kMaxLength,
                                  const Jobs& jobs = {});

// Which hand types a key on a QWERTY keyboard: left for `12345qwertasdfgzxcvb (a letter
// of either case), right for every other key.
bool IsLeftHandKey(char16_t key);

}  // namespace mbgen
