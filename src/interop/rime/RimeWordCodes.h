#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/FirstSeenNumbers.h"
#include "interop/ForeignTable.h"

namespace mbgen {

// The words rime's encoder forms phrases of, each with its one-syllable codes: the
// entries of the table that give them, in byte order of the code once the rows are
// collected. A table of millions of rows asks for a word at every row, so the words are
// numbered by an open-addressed table of their hashes (FirstSeenNumbers), each slot
// holding the word's ShortKey beside: a word of at most 7 bytes is told apart without
// reading its text, and a longer one mostly too. A code is held as the entry that
// gives it with the first eight bytes of it beside: most codes are compared without
// reading their text.
class RimeWordCodes {
 public:
  static constexpr std::uint32_t kNone = kNoNumber;  // FirstSeenNumbers' free slot

  // One code of a word.
  struct Code {
    std::uint64_t prefix;  // its first eight bytes, the first the highest, padded with 0
    std::uint32_t entry;   // the entry of the table that gives it
    std::uint32_t size;    // its length in bytes
  };

  // The codes are read from `table`, whose entries are added as the words are given them.
  explicit RimeWordCodes(const ForeignTable& table);

  // The word's number; kNone when it has none yet.
  std::uint32_t find(std::string_view text) const;
  // The word's number, given one when it is first asked for.
  std::uint32_t numberOf(std::string_view text);

  // Records `code` as the word's, given by `entry` with `weight`. Once the codes are
  // sorted, unless the word has it already: then false. While the rows are collected
  // every code is taken; `entry` may be added to the table only after this.
  bool add(std::uint32_t word, std::string_view code, std::uint32_t entry, double weight);
  // Once the rows are collected: each word's codes in byte order, each once, its first
  // entry kept. Returns the entries that gave a code of their word again, in the order of
  // the table. From then on `add` puts each new code in its place.
  std::vector<std::uint32_t> sortCodes();

  std::uint32_t size() const { return static_cast<std::uint32_t>(words_.size()); }
  std::string_view text(std::uint32_t word) const { return words_[word].text; }
  // Its codes, in the order added; in byte order once sorted.
  std::span<const Code> codes(std::uint32_t word) const { return words_[word].codes; }
  double total(std::uint32_t word) const { return words_[word].total; }  // of its weights
  std::string_view codeText(const Code& code) const {
    return table_.code(table_.entries[code.entry]);
  }

 private:
  struct Word {
    std::string text;
    std::vector<Code> codes;
    double total = 0;
  };
  struct WordSlot {
    std::uint64_t key = 0;  // ShortKey of its text
    std::uint32_t hash = 0;
    std::uint32_t number = kNone;  // the word's
  };

  static Code Made(std::string_view code, std::uint32_t entry);
  bool holds(const WordSlot& slot, std::string_view text, std::uint64_t key) const;
  int compare(const Code& known, const Code& other, std::string_view text) const;
  int compare(const Code& a, const Code& b) const;
  std::uint32_t hashOf(std::string_view text) const;

  const ForeignTable& table_;
  std::uint64_t seed_;
  std::vector<Word> words_;
  FirstSeenNumbers<WordSlot> numbers_;
  bool sorted_ = false;
};

}  // namespace mbgen
