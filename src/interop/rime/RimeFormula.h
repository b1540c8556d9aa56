#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "interop/phrases/FormationRule.h"

namespace mbgen {

// A rime encoder formula such as "AaAbBaBb": pairs of a capital letter, the character
// (A, B, C ... from the first, Z, Y, X ... from the last) and a small letter, the code
// unit of that character's code (a, b, c ... from the first, z, y, x ... from the last).
// A to T and a to t count from the start, U to Z and u to z from the end.
//
// The rule it makes for phrases of `length` characters (or more, with orMore), or the
// reason it cannot be a rule line: a unit counted from the end, a number past 8.
std::variant<FormationRule, std::string> RuleFromRimeFormula(std::string_view formula, int length,
                                                             bool orMore);

// The formula of a rule, or the reason rime cannot say it (a character counted from the
// end past the sixth, a zero).
std::variant<std::string, std::string> RimeFormulaFromRule(const FormationRule& rule);

}  // namespace mbgen
