#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mbgen {

// One phrase of a rime vocabulary (essay.txt): its text and weight as written ("0" when
// the line gives none), and the line it comes from.
// Both point into the vocabulary's own copy of its bytes.
struct RimeVocabularyEntry {
  std::string_view phrase;
  std::string_view weight;
  std::size_t line = 0;
};

// rime's preset vocabulary, a text of lines "PHRASE<TAB>WEIGHT": blank lines and lines
// beginning with # are skipped (until a line "# no comment"), blanks at a line's end do
// not count, a phrase given twice keeps its last weight. Lines that are no UTF-8 text
// are skipped and counted.
class RimeVocabulary {
 public:
  RimeVocabulary() = default;
  RimeVocabulary(RimeVocabulary&&) = default;
  RimeVocabulary& operator=(RimeVocabulary&&) = default;
  RimeVocabulary(const RimeVocabulary&) = delete;  // the entries point into its bytes
  RimeVocabulary& operator=(const RimeVocabulary&) = delete;

  static RimeVocabulary Parse(std::string_view bytes);

  // The phrases in the order rime walks them: by their bytes, each once.
  const std::vector<RimeVocabularyEntry>& entries() const { return entries_; }
  // The weight written for a phrase, or none when the vocabulary does not hold it.
  const std::string_view* weightOf(std::string_view phrase) const;
  std::size_t skippedLines() const { return skipped_; }

 private:
  std::unique_ptr<std::string> bytes_;        // where it stays when the vocabulary moves
  std::vector<RimeVocabularyEntry> entries_;  // by phrase: a phrase is found by bisection
  std::size_t skipped_ = 0;
};

// A number as rime reads a weight: the whole text, digits with an optional sign, point
// and exponent. None for any other text, and for a number too large to be finite.
std::optional<double> RimeNumber(std::string_view text);

}  // namespace mbgen
