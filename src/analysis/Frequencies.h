#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mbgen {

// How often each word is typed: from a list of words with counts, or counted in a text.
struct Frequencies {
  std::unordered_map<char32_t, std::uint64_t> characters;     // words of one character
  std::unordered_map<std::u32string, std::uint64_t> phrases;  // words of more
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
