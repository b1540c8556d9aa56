/*
 * Reads a vocabulary text into entries sorted by phrase, and turns weights into numbers on
 * request. Parse copies the bytes to the heap and cuts each line into views of that copy, then
 * sorts them and drops repeated phrases; weightOf relies on that order for its bisection. Weights
 * stay as written: Parse does not check them, and RimeNumber gives none for text that is no
 * number.
 */
#include "interop/rime/RimeVocabulary.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/Utf16.h"
#include "interop/ForeignText.h"

namespace mbgen {

std::optional<double> RimeNumber(std::string_view text) {
  // from_chars accepts no leading plus, so one is taken off: "+5" reads as 5, while "++5" and a
  // lone "+" give none.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  // Most weights are whole numbers of a few digits: read at once, the same value.
  if (text.size() <= 15 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Fifteen digits stay below 2^53, so the sum cannot overflow and the double holds it exactly.
    std::uint64_t whole = 0;
    for (char c : text) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    return static_cast<double>(whole);
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The number must reach the end of the text: "12abc" stops after 12 and gives none, as does
  // "1e999", which is out of range.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;  // "nan" and "inf" would order nothing
  }
  return value;
}

RimeVocabulary RimeVocabulary::Parse(std::string_view given) {
  RimeVocabulary vocabulary;
  vocabulary.bytes_ = std::make_unique<std::string>(given);
  const std::string_view bytes = *vocabulary.bytes_;
  std::vector<RimeVocabularyEntry>& entries = vocabulary.entries_;
  bool comments = true;
  ForEachLine(WithoutByteOrderMark(bytes), 1, [&](std::string_view line, std::size_t number) {
    // A tab at the end goes too, so a phrase followed by a tab alone gets the weight "0".
    const std::size_t last = line.find_last_not_of(" \t\r\v\f");
    line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
    if (line.empty()) return true;
    if (comments && line.front() == '#') {
      if (line == "# no comment") comments = false;
      return true;
    }
    if (!IsValidUtf8(line)) {
      ++vocabulary.skipped_;
      return true;
    }
    const std::size_t tab = line.find('\t');
    const std::string_view phrase = line.substr(0, tab);
    // A line that starts with a tab has no phrase; it is dropped without being counted as skipped.
    if (phrase.empty()) return true;
    std::string_view weight = "0";
    if (tab != std::string_view::npos) {
      const std::string_view rest = line.substr(tab + 1);
      weight = rest.substr(0, rest.find('\t'));
    }
    entries.push_back({phrase, weight, number});
    return true;
  });
  // By bytes, and of a phrase given twice the last line only.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RimeVocabularyEntry& a, const RimeVocabularyEntry& b) {
                     return a.phrase < b.phrase;
                   });
  std::vector<RimeVocabularyEntry> unique;
  unique.reserve(entries.size());
  for (RimeVocabularyEntry& e : entries) {
    // The stable sort left equal phrases in the order of their lines, so overwriting keeps the
    // last: weights 5 and then 8 leave 8, with the later line's number.
    if (!unique.empty() && unique.back().phrase == e.phrase) {
      unique.back() = e;
    } else {
      unique.push_back(e);
    }
  }
  entries = std::move(unique);
  entries.shrink_to_fit();
  return vocabulary;
}

const std::string_view* RimeVocabulary::weightOf(std::string_view phrase) const {
  const auto found = std::lower_bound(
      entries_.begin(), entries_.end(), phrase,
      [](const RimeVocabularyEntry& e, std::string_view p) { return e.phrase < p; });
  // lower_bound stops at the first phrase not less than the one sought, which may be a greater
  // one, hence the second test. The pointer leads into entries_.
  return found == entries_.end() || found->phrase != phrase ? nullptr : &found->weight;
}

}  // namespace mbgen
