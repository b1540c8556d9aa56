#pragma once

#include <optional>
#include <string>
#include <vector>

#include "source/Description.h"

namespace mbgen {

// Checks the rule lines in order and encodes each into record i of the rule table,
// writing only the words its checks pass. The first failing line ends the parse and
// is returned; the lines after it are not looked at.
std::optional<FailedCheck> ParseRules(const std::vector<std::u16string>& ruleLines,
                                      std::array<RuleRecord, layout::kMaxRuleCount>& ruleTable);

}  // namespace mbgen
