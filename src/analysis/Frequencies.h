#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mbgen {

// The words of several characters of a list, each with its count: their characters in
// one run and a record of each word, found by open addressing, rather than a node of its
// own for each (a list of ten million lines holds millions of words).
class PhraseCounts {
 public:
  // The count of `word`, 0 for a word added now.
  std::uint64_t& operator[](std::u32string_view word);
  bool contains(std::u32string_view word) const { return find(word) != kNone; }
  // The count of a word held; std::out_of_range for any other.
  std::uint64_t at(std::u32string_view word) const;
  bool empty() const { return words_.empty(); }
  std::size_t size() const { return words_.size(); }
  // The number of a word held, from 0 in the order the words were first given; kNone for
  // any other. Safe from several threads at once, as every const member is.
  std::uint32_t numberOf(std::u32string_view word) const { return find(word); }
  std::uint64_t countOf(std::uint32_t number) const { return words_[number].count; }

  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

 private:
  struct Word {
    std::uint64_t begin = 0;  // in characters_
    std::uint64_t count = 0;
    std::uint32_t length = 0;
    std::uint32_t hash = 0;
  };
  static std::uint32_t HashOf(std::u32string_view word);
  std::u32string_view wordAt(const Word& w) const {
    return {characters_.data() + w.begin, w.length};
  }
  std::uint32_t find(std::u32string_view word) const;
  void grow();

  std::vector<char32_t> characters_;
  std::vector<Word> words_;
  std::vector<std::uint32_t> slots_;  // a word's number, kNone where empty; at most half full
};

// How often each word is typed: from a list of words with counts, or counted in a text.
struct Frequencies {
  std::unordered_map<char32_t, std::uint64_t> characters;  // words of one character
  PhraseCounts phrases;                                    // words of more
};

// How the counts of a list's words of several characters count for the characters:
// kSplit adds a word's count to each character it holds, once per occurrence (a list of
// words holds most of the characters typed inside its words); kSingle counts only the
// words of one character.
enum class FrequencyCounts { kSplit, kSingle };

// A list of UTF-8 lines WORD<TAB>COUNT (a line end CR LF or LF; empty lines and lines
// that begin with '#' are skipped; a word given twice adds its counts). Further columns
// after the count are ignored. The words of several characters stay in `phrases` in
// either way of counting. Throws LineError for a line that is none of these, and where the
// counts of one word, or of all the characters, would pass 2^64 - 1.
Frequencies FrequenciesFromList(std::string_view text, FrequencyCounts counts);

// The characters of a UTF-8 text, each counted where it stands; blanks and line ends are
// not counted. Throws LineError where the text is no UTF-8.
Frequencies FrequenciesFromCorpus(std::string_view text);

}  // namespace mbgen
