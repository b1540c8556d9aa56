/*
 * Builds word counts either from a list of words with counts or by counting the characters of a
 * running text. The list is read line by line and each word goes to the characters or the phrases
 * by its length in code points; the corpus fills the characters only.
 */
#include "analysis/Frequencies.h"

#include <limits>

#include "analysis/Utf8Text.h"
#include "base/Error.h"

namespace mbgen {
namespace {

// The count of a line: decimal digits, nothing else.
bool ParseCount(std::string_view text, std::uint64_t& count) {
  // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the sum in the loop
  // cannot wrap.
  if (text.empty() || text.size() > 19) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// Tests against the room left before adding, because an unsigned sum would wrap silently.
void Add(std::uint64_t& sum, std::uint64_t count, std::size_t line) {
  if (sum > std::numeric_limits<std::uint64_t>::max() - count) {
    throw LineError(line, "the counts add up to more than 2^64");
  }
  sum += count;
}

}  // namespace

Frequencies FrequenciesFromList(std::string_view text) {
  Frequencies result;
  std::size_t lineNumber = 0;
  // A UTF-8 byte order mark is skipped, or it would become part of the first word.
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < text.size()) {
    ++lineNumber;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // For a last line without a line end this goes past the size, which ends the loop.
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    std::uint64_t count = 0;
    std::string_view countText;
    if (tab != std::string_view::npos) {
      countText = line.substr(tab + 1);
      // Without a second tab, find gives npos and substr keeps the whole rest.
      countText = countText.substr(0, countText.find('\t'));
    }
    if (tab == std::string_view::npos || tab == 0 || !ParseCount(countText, count)) {
      throw LineError(lineNumber, "a line of a frequency list is WORD, a tab and a count");
    }
    std::u32string word;
    ForEachCharacter(
        line.substr(0, tab), [&](char32_t c) { word += c; }, lineNumber);
    if (word.size() == 1) {
      Add(result.characters[word[0]], count, lineNumber);
    } else if (!word.empty()) {
      Add(result.phrases[word], count, lineNumber);
    }
  }
  return result;
}

Frequencies FrequenciesFromCorpus(std::string_view text) {
  Frequencies result;
  ForEachCharacter(text, [&](char32_t c) {
    if (!IsBlank(c)) ++result.characters[c];
  });
  return result;
}

}  // namespace mbgen
