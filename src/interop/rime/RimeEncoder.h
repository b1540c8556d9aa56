#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interop/ImportReport.h"
#include "interop/rime/ExcludePatterns.h"
#include "interop/rime/RimeHead.h"

namespace mbgen {

// What the encoder asks of the collector that drives it (librime's PhraseCollector).
class RimePhraseCollector {
 public:
  // The codes a word lends to the phrases it is part of; false when it is no word of the
  // table. The views stay valid while entries are created.
  virtual bool translateWord(std::string_view word, std::vector<std::string_view>& codes) = 0;
  // An entry of `phrase` with a code the encoder made.
  virtual void createEntry(std::string_view phrase, std::string_view code) = 0;

 protected:
  RimePhraseCollector() = default;
  RimePhraseCollector(const RimePhraseCollector&) = default;
  RimePhraseCollector& operator=(const RimePhraseCollector&) = default;
  ~RimePhraseCollector() = default;
};

// rime's two encoders, which code the rows without a code and the vocabulary's phrases:
// by the head's rules (a formula for each range of phrase lengths, over the codes of
// single characters) when it states any, otherwise by joining with blanks the codes of
// the words the phrase can be cut into.
class RimeEncoder {
 public:
  RimeEncoder(const RimeHead& head, ImportReport& report);

  // Gives `collector` each code made of `phrase`; false when none is made.
  bool encode(std::string_view phrase, RimePhraseCollector& collector);
  // Whether the rules leave a character's code out of the phrases (exclude_patterns).
  bool excluded(std::string_view code);

 private:
  // One coordinate of a formula: a character (from 0, or from -1 for the last) and a code
  // unit of its code (the same).
  struct Coords {
    int character = 0;
    int unit = 0;
  };
  struct Rule {
    int minLength = 0;
    int maxLength = 0;
    std::vector<Coords> coords;
  };
  // The state of one phrase's search.
  struct Search {
    std::string_view phrase;
    RimePhraseCollector& collector;
    std::vector<std::string> code;  // the codes of the characters or words so far
    int limit;                      // codings left
    std::size_t steps = 0;          // of the encoder that joins
  };

  bool byRules(Search& search, const std::vector<std::string_view>& characters, std::size_t at);
  bool byJoining(Search& search, std::size_t at);
  int unitIndex(const std::string& code, int index, int start) const;
  bool applyRules(const std::vector<std::string>& code, std::string& result) const;

  const RimeHead& head_;
  std::vector<Rule> rules_;
  int maxRuleLength_ = 0;
  ExcludePatterns excludes_;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, bool, Hash, std::equal_to<>> excludedCodes_;
};

}  // namespace mbgen
