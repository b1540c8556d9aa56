/*
 * Counts words and characters from a word list or a running text. Words of several characters go
 * through an open-addressing table: a slot holds a word's number, the number leads to its record,
 * and the record to its run of characters. Words are never removed, so a probe may stop at the
 * first empty slot. List counts are added with a check against wrapping.
 */
#include "analysis/Frequencies.h"

#include <limits>
#include <stdexcept>

#include "analysis/Utf8Text.h"
#include "base/Error.h"
#include "base/SeededHash.h"
#include "base/TextLines.h"

namespace mbgen {

std::uint32_t PhraseCounts::HashOf(std::u32string_view word) {
  // Seeded, so that no list can be made to pile its words on one slot.
  const std::string_view bytes(reinterpret_cast<const char*>(word.data()),
                               word.size() * sizeof(char32_t));
  return static_cast<std::uint32_t>(
      FinishHash(MixText((HashSeed() ^ bytes.size()) * kHashMix, bytes)) >> 32);
}

std::uint32_t PhraseCounts::find(std::u32string_view word) const {
  // Before the first word there are no slots, and the mask below would wrap to the largest size.
  if (slots_.empty()) return kNone;
  const std::uint32_t hash = HashOf(word);
  const std::size_t mask = slots_.size() - 1;
  // Ends even for an absent word, because the table is at most half full and so has an empty slot.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint32_t number = slots_[at];
    if (number == kNone) return kNone;
    const Word& w = words_[number];
    if (w.hash == hash && wordAt(w) == word) return number;
  }
}

// Sizes run 1024, 2048, 4096 and so on: a power of two, which masking by size - 1 needs. Records
// keep their numbers and stored hashes, so no word is read or compared again.
void PhraseCounts::grow() {
  std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, kNone);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t number = 0; number < words_.size(); ++number) {
    std::size_t at = words_[number].hash & mask;
    while (slots[at] != kNone) at = (at + 1) & mask;
    slots[at] = number;
  }
  slots_ = std::move(slots);
}

// The reference points into words_, so adding another new word may invalidate it.
std::uint64_t& PhraseCounts::operator[](std::u32string_view word) {
  if (const std::uint32_t number = find(word); number != kNone) return words_[number].count;
  if (words_.size() >= kNone - 1 || word.size() > 0xFFFFFFFFu) {
    throw Error("the list holds more words than can be counted");
  }
  // Must come before the probe below, since growing changes the mask. With 1024 slots the 512th
  // word still fits (512 * 2 = 1024); the 513th doubles them.
  if ((words_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = HashOf(word);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != kNone) at = (at + 1) & mask;
  slots_[at] = static_cast<std::uint32_t>(words_.size());
  words_.push_back({characters_.size(), 0, static_cast<std::uint32_t>(word.size()), hash});
  characters_.insert(characters_.end(), word.begin(), word.end());
  return words_.back().count;
}

std::uint64_t PhraseCounts::at(std::u32string_view word) const {
  const std::uint32_t number = find(word);
  if (number == kNone) throw std::out_of_range("a word the list does not hold");
  return words_[number].count;
}

namespace {

// The count of a line: decimal digits, nothing else.
bool ParseCount(std::string_view text, std::uint64_t& count) {
  // Nineteen digits reach at most 10^19 - 1, below 2^64, so the sum below cannot wrap.
  if (text.empty() || text.size() > 19) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

void Add(std::uint64_t& sum, std::uint64_t count, std::size_t line,
         const char* what = "the counts add up to more than 2^64") {
  // Compares with the room left, as sum + count could itself wrap.
  if (sum > std::numeric_limits<std::uint64_t>::max() - count) throw LineError(line, what);
  sum += count;
}

}  // namespace

Frequencies FrequenciesFromList(std::string_view text, FrequencyCounts counts) {
  Frequencies result;
  // The figures sum the counts of the characters a set covers: they hold all of them.
  std::uint64_t characters = 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ForEachLine(text, 1, [&](std::string_view line, std::size_t lineNumber) {
    if (line.empty() || line.front() == '#') return true;
    const std::size_t tab = line.find('\t');
    std::uint64_t count = 0;
    std::string_view countText;
    if (tab != std::string_view::npos) {
      countText = line.substr(tab + 1);
      // Drops further columns: "12\tx" becomes "12"; with no second tab the whole rest stays.
      countText = countText.substr(0, countText.find('\t'));
    }
    if (tab == std::string_view::npos || tab == 0 || !ParseCount(countText, count)) {
      throw LineError(lineNumber, "a line of a frequency list is WORD, a tab and a count");
    }
    std::u32string word;
    ForEachCharacter(
        line.substr(0, tab), [&](char32_t c) { word += c; }, lineNumber);
    if (word.size() > 1) Add(result.phrases[word], count, lineNumber);
    // With kSplit, "ABA" counted 5 gives the phrase 5, A 10, B 5 and the total 15; with kSingle
    // only the phrase gets its 5.
    if (word.size() == 1 || counts == FrequencyCounts::kSplit) {
      for (const char32_t c : word) {
        Add(result.characters[c], count, lineNumber);
        Add(characters, count, lineNumber,
            "the counts of the characters add up to more than 2^64, more than the figures hold");
      }
    }
    return true;
  });
  return result;
}

Frequencies FrequenciesFromCorpus(std::string_view text) {
  Frequencies result;
  // Fills only characters; the text is not cut into words, so phrases stays empty.
  ForEachCharacter(text, [&](char32_t c) {
    if (!IsBlank(c)) ++result.characters[c];
  });
  return result;
}

}  // namespace mbgen
