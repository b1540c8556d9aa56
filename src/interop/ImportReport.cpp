/*
 * Keeps the messages and counts of one import and words them for the user. Records left out are
 * counted by kind while only the first few are kept as notes; warnings are limited in the same way
 * for each place that gives them. When the import is done, the notes list what was named and the
 * summary gives the totals.
 */
#include "interop/ImportReport.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "base/Counted.h"
#include "format/Limits.h"
#include "source/EntryLines.h"

namespace mbgen {
namespace {

struct LossWords {
  std::string one;
  std::string many;
};

// The words of each kind, in the order of Loss; the limits they name are those of the
// format.
std::span<const LossWords, kLossKinds> Words() {
  static const std::string shortLimit = std::to_string(kShortLimit);
  static const std::string longestCode = std::to_string(layout::kMaxMaxCodes);
  // Indexed by the value of Loss, so a new kind needs its row at the same position. The assertion
  // below checks only the number of rows, not their order. The array is static because the span
  // returned points into it.
  static const LossWords kWords[] = {
      {"line that is no record", "lines that are no record"},
      {"record without a word", "records without a word"},
      {"record without a code", "records without a code"},
      {"word holding a unit from ' to { or a blank", "words holding a unit from ' to { or a blank"},
      {"word longer than " + shortLimit + " units", "words longer than " + shortLimit + " units"},
      {"code with a character that is no key", "codes with a character that is no key"},
      {"code longer than " + longestCode, "codes longer than " + longestCode},
      {"repeated entry", "repeated entries"},
      {"phrase-building code that is no code of keys",
       "phrase-building codes that are no codes of keys"},
      {"phrase-building code of a character that keeps none",
       "phrase-building codes of characters that keep none"},
      {"phrase-building code of a character without an entry",
       "phrase-building codes of characters without an entry"},
      {"second phrase-building code of a character", "second phrase-building codes of characters"},
      {"entry of another kind (pinyin, prompt)", "entries of another kind (pinyin, prompt)"},
      {"word holding a control character", "words holding a control character"},
      {"entry the framework would not keep", "entries the framework would not keep"},
      {"phrase-building code the framework would not keep",
       "phrase-building codes the framework would not keep"},
  };
  static_assert(std::size(kWords) == kLossKinds, "every kind of loss has its words");
  return kWords;
}

}  // namespace

void ImportReport::leaveOut(Loss kind, const Origin& where, const std::string& text,
                            std::string_view word, std::string_view code) {
  // The text exists already, so the maker only copies it, and only when the record is named or
  // listed.
  leaveOutWith(
      kind, where, [&] { return text; }, word, code);
}

void ImportReport::warn(const Origin& where, const std::string& text, ImportFix fix,
                        const char* siteFile, unsigned siteLine) {
  // Each warning must pass through count, named or not, as that is where the surplus is tallied.
  // The site is the caller's by default argument, so a function that wraps this one has to pass
  // its own caller's site on, or its warnings all share one limit.
  if (warnings_.count({siteFile, siteLine}, text)) notes_.push_back({where, text, fix});
}

std::vector<ImportNote> ImportReport::notes() const {
  std::vector<ImportNote> all = notes_;
  // These closing lines stand for many places at once and so have an empty origin. They are added
  // to a copy, and the report can go on collecting.
  for (std::string& line : warnings_.unnamed()) all.push_back({{}, std::move(line)});
  return all;
}

// Takes in the records that were only counted; warnings are not part of it.
std::size_t ImportReport::leftOut() const {
  std::size_t all = 0;
  for (std::size_t c : counts_) all += c;
  return all;
}

std::string ImportReport::summary(std::size_t entriesWritten) const {
  std::string text = Counted(entriesWritten, "entry", "entries") + " written";
  if (leftOut() == 0) return text + ", nothing left out";
  text += "; left out:";
  // The first kind follows the colon after a blank, the later ones after a comma.
  const char* separator = " ";
  for (std::size_t k = 0; k < kLossKinds; ++k) {
    const std::size_t n = counts_[k];
    if (n == 0) continue;
    text += separator;
    text += Counted(n, Words()[k].one.c_str(), Words()[k].many.c_str());
    // Said only when some went unnamed: with a limit of 2, three losses of a kind add "(the first
    // 2 named)" and two add nothing.
    if (n > namedPerKind_) text += " (the first " + std::to_string(namedPerKind_) + " named)";
    separator = ", ";
  }
  return text;
}

}  // namespace mbgen
