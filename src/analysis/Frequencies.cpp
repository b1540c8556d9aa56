#include "analysis/Frequencies.h"

#include <limits>

#include "analysis/Utf8Text.h"
#include "base/Error.h"
#include "base/TextLines.h"

namespace mbgen {
namespace {

// The count of a line: decimal digits, nothing else.
bool ParseCount(std::string_view text, std::uint64_t& count) {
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
      countText = countText.substr(0, countText.find('\t'));
    }
    if (tab == std::string_view::npos || tab == 0 || !ParseCount(countText, count)) {
      throw LineError(lineNumber, "a line of a frequency list is WORD, a tab and a count");
    }
    std::u32string word;
    ForEachCharacter(
        line.substr(0, tab), [&](char32_t c) { word += c; }, lineNumber);
    if (word.size() > 1) Add(result.phrases[word], count, lineNumber);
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
  ForEachCharacter(text, [&](char32_t c) {
    if (!IsBlank(c)) ++result.characters[c];
  });
  return result;
}

}  // namespace mbgen
