#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"

namespace mbgen {

// Which field of a body line holds what; -1 when none does.
struct RimeColumns {
  int text = 0;
  int code = 1;
  int weight = 2;
  int stem = -1;
};

// One rule of rime's encoder as the head states it: phrases of minLength to maxLength
// characters get the code the formula picks ("AaAzBaBbBz").
struct RimeEncoderRule {
  int minLength = 0;
  int maxLength = 0;
  std::string formula;
};

// The YAML head of a rime dictionary, as far as a code table needs it.
struct RimeHead {
  std::string name;
  bool sortByWeight = true;  // rime's default; "sort: original" keeps the file's order
  RimeColumns columns;
  std::vector<std::string> importTables;
  std::vector<std::string> ruleLines;  // the encoder rules that a rule line can say

  // The preset vocabulary: weights of entries that give none or a share ("5%"), and the
  // phrases rime adds. Used with use_preset_vocabulary: true, or when `vocabulary` names
  // one (the file NAME.txt; essay by default).
  bool usePresetVocabulary = false;
  std::string vocabulary = "essay";
  int maxPhraseLength = 0;                    // 0: no limit of the vocabulary's phrases
  double minPhraseWeight = 0;                 // 0: no limit
  bool ruleBasedEncoder = false;              // encoder/rules is a list: phrases are coded by rules
  std::vector<RimeEncoderRule> encoderRules;  // every rule rime reads, also those counting
                                              // code units from the end
  std::vector<std::string> excludePatterns;   // codes of a character the encoder skips
  std::string tailAnchor;
};

// Reads the head (the YAML text before the line "..."); `firstLine` is its first line in
// the file, for messages. Unknown columns and rules that a rule line cannot say are
// reported and left out. Throws Error, with the line, for a head that is no YAML mapping.
RimeHead ReadRimeHead(std::string_view yaml, const Origin& where, ImportReport& report);

}  // namespace mbgen
