#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ImportReport.h"

namespace re2 {
class RE2;
}

namespace mbgen {

// A rime speller's algebra (speller/algebra of a schema): the rules that turn each
// syllable of a dictionary into the spellings a user types, applied as librime's
// projection applies them, each rule to every spelling the ones before it left:
//  - xform/PATTERN/REPLACEMENT/ replaces every match, and the spelling with the result;
//  - derive/PATTERN/REPLACEMENT/ adds the result and keeps the spelling;
//  - erase/PATTERN/ takes away a spelling the pattern matches whole;
//  - xlit/FROM/TO/ puts each character of FROM by the one at its place in TO.
// The first character that is no small letter after the verb separates the parts. A
// replacement says $1 (${1}, $&, $$) as rime's regular expressions (Perl's) do.
// Abbreviations and fuzzy spellings (abbrev, fuzz, derive with a tag) are what rime
// offers beside the codes, ranked lower: they are not applied, and are counted and named.
// The rules are the file's own, so they are matched by RE2 (linear time, bounded memory):
// a rule RE2 does not take (a backreference, a lookaround) is named and not applied. A
// rule rime cannot read at all (an unknown verb, parts missing) makes rime apply none of
// the algebra, and so it is here. The work is bounded: at most kMostSpellings spellings a
// syllable (derived ones past that are dropped, counted), spellings of at most
// kLongestSpelling bytes, and kMostSteps steps of the rules' programs in all (past that
// spelling stops with an Error).
class RimeAlgebra {
 public:
  static constexpr std::size_t kMostRules = 512;
  static constexpr std::size_t kLongestRule = 2000;        // bytes
  static constexpr std::int64_t kMemoryPerRule = 1 << 20;  // bytes, for RE2's program and cache
  static constexpr std::size_t kMostSpellings = 64;        // a syllable
  static constexpr std::size_t kLongestSpelling = 256;     // bytes, as rime's xlit
  static constexpr std::uint64_t kMostSteps = std::uint64_t{1} << 32;

  // `where` names the algebra in messages ("speller/algebra of double_pinyin").
  RimeAlgebra(const std::vector<std::string>& rules, const std::string& where,
              ImportReport& report);
  ~RimeAlgebra();
  RimeAlgebra(const RimeAlgebra&) = delete;
  RimeAlgebra& operator=(const RimeAlgebra&) = delete;

  // Whether some rule is applied.
  bool empty() const { return rules_.empty(); }
  // The spellings of one syllable, in the order made (the first is the one the
  // syllable's own spelling became); none when the algebra erases it all. Throws Error
  // when the steps in all are spent.
  std::vector<std::string> spell(std::string_view syllable);

  // What was not applied, for the summary: the rules rime ranks lower, and those RE2
  // does not take.
  std::size_t lowerRanked() const { return lowerRanked_; }
  std::size_t notTaken() const { return notTaken_; }
  // Spellings dropped because a syllable had kMostSpellings, or a spelling grew past
  // kLongestSpelling.
  std::size_t spellingsDropped() const { return spellingsDropped_; }

 private:
  struct Rule;
  bool apply(const Rule& rule, std::string& spelling);
  void charge(const Rule& rule, std::size_t length);

  std::vector<std::unique_ptr<Rule>> rules_;
  std::uint64_t stepsLeft_ = kMostSteps;
  std::size_t lowerRanked_ = 0;
  std::size_t notTaken_ = 0;
  std::size_t spellingsDropped_ = 0;
};

}  // namespace mbgen
