#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mbgen {

// Where a record of another framework's file stands, for messages: a line from 1, or 0
// when the record has no line; then `record` may name it ("phrases row 12").
struct Origin {
  Origin() = default;
  Origin(std::string file_, std::size_t line_ = 0, std::string record_ = {})
      : file(std::move(file_)), line(line_), record(std::move(record_)) {}

  std::string file;
  std::size_t line = 0;
  std::string record;
};

// One entry as another framework's file gives it, its texts UTF-8 as read.
struct ForeignEntry {
  std::string word;
  std::string code;
  double weight = 0;  // higher first within one code, where the framework orders by it
  Origin origin;
};

// The phrase-building code of one character (rime's stem, ibus's goucima).
struct ForeignStem {
  std::string character;
  std::string code;
  Origin origin;
};

// The code a framework's encoder builds phrases from for a character that has several
// codes and no explicit phrase-building code.
enum class ImplicitStem {
  None,         // the import gives none: the source's rule decides
  LongestCode,  // the longest, the first of the longest in the order of the file
};

// A table of another framework, read but not yet checked against our format. The rule
// lines are already ours ("ce2=p11+p12+p21+p22"): each reader turns its own rules into
// them and reports the ones that cannot be said.
struct ForeignTable {
  std::string name;
  bool orderByWeight = false;  // within one code, higher weight first; else file order
  std::vector<ForeignEntry> entries;
  std::vector<ForeignStem> stems;
  // For characters with several codes and no stem of their own: the code the framework's
  // encoder takes when it forms a phrase of them. The source writes it as the second
  // code of such a character where the table's stem is missing or cannot be kept.
  std::vector<ForeignStem> encoderStems;
  ImplicitStem implicitStem = ImplicitStem::None;  // for the characters encoderStems misses
  std::vector<std::string> ruleLines;
  std::vector<Origin> ruleOrigins;  // beside ruleLines
  std::string declaredKeys;         // the key set the file declares, UTF-8; may be empty
  Origin declaredKeysOrigin;
  // Entries whose syllables are separated by blanks ("shi jie") that would fit a source
  // with the blanks taken out (import --join-syllables).
  std::size_t joinable = 0;
};

}  // namespace mbgen
