#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/phrases/FormationRule.h"

namespace mbgen {

// ibus-table's rules, "ce2:p11+p12+p21+p22;ce3:p11+p21+p31+p32;ca4:p11+p21+p31+p-11": a
// part pXY takes unit Y of character X, a minus counting from the end. A character from
// the end is our "n"; a unit from the end ("p1-1") no rule line can say: such a rule is
// reported by its text and left out.
std::vector<std::string> RuleLinesFromIbusRules(std::string_view rules, const Origin& where,
                                                ImportReport& report);

// The ibus-table rules of our rule lines; a line that is no rule is left out.
std::string IbusRulesFromRuleLines(const std::vector<std::u16string>& lines);

}  // namespace mbgen
